// The trip report's statistics of the largest data set a logger holds (65 535 samples), with
// all four alarm limits on, next to the chart's statistics of the same samples: the report's
// figures should cost a small multiple of what every load of a data set already pays.
// Target: at most 3 ms for the trip statistics.
#include "uDataStatistics.h"
#include "uTripStatistics.h"

#include "TripBenchData.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TripStatistics(benchmark::State &state)
{
    const TAnalyRec rec = TripBenchData();
    TTripOptions options;
    options.Limits = {25.0, 15.0, 70.0, 40.0};
    if (state.range(0))
        options.Range = TTimeRange{rec.Values[1000].Time, rec.Values[60000].Time};
    for (auto _ : state) {
        const TTripStatistics s = ComputeTripStatistics(rec, options);
        benchmark::DoNotOptimize(s.MeanKineticTemp);
        if (s.Alarm(TAlarmKind::TempHigh).Excursions == 0)
            state.SkipWithError("the limits were never broken: the alarm path was not measured");
    }
}
BENCHMARK(BM_TripStatistics)->Arg(0)->Arg(1)->ArgName("query")->Unit(benchmark::kMillisecond);

// The reference: the statistics the chart computes for every data set it shows.
void BM_ChartStatistics(benchmark::State &state)
{
    TAnalyRec rec = TripBenchData();
    for (auto _ : state) {
        ComputeStatistics(rec);
        benchmark::DoNotOptimize(rec.AvgC);
    }
}
BENCHMARK(BM_ChartStatistics)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
