#include "uDataStatistics.h"

#include "uSysFunc.h"

#include <cmath>
#include <limits>

int TruncTenths(double value)
{
    const double tenths = std::trunc(10.0 * value);
    if (std::isnan(tenths))
        return 0;
    if (tenths <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (tenths >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(tenths);
}

void TPlotArrays::Clear()
{
    for (auto *values : {&TempCValues, &HumidityValues, &DewPointValues, &PressureValues, &TempFValues})
        values->clear();
    TimeValues.clear();
}

void TPlotArrays::Reserve(size_t count)
{
    for (auto *values : {&TempCValues, &HumidityValues, &DewPointValues, &PressureValues, &TempFValues})
        values->reserve(count);
    TimeValues.reserve(count);
}

void TPlotArrays::Append(const TAnalyValueRec &sample)
{
    TempCValues.push_back(TruncTenths(sample.TempC));
    HumidityValues.push_back(TruncTenths(sample.Humidity));
    DewPointValues.push_back(TruncTenths(sample.DewPoint));
    PressureValues.push_back(TruncTenths(sample.Pressure));
    TempFValues.push_back(TruncTenths(sample.TempF));
    TimeValues.push_back(sample.Time);
}

TPlotArrays BuildPlotArrays(const TAnalyRec &dataSet, const std::optional<TTimeRange> &range)
{
    TPlotArrays arrays;
    arrays.Reserve(range ? 0 : dataSet.Values.size());
    for (const TAnalyValueRec &sample : dataSet.Values)
        if (IsSampleShown(sample, range))
            arrays.Append(sample);
    return arrays;
}

namespace {

struct Extremes
{
    double Max, Min, Avg;
};

Extremes Summarise(const std::vector<int> &tenths, int count)
{
    return {MaxOf(tenths) / 10.0, MinOf(tenths) / 10.0, static_cast<double>(SumOf(tenths)) / 10.0 / count};
}

} // namespace

void ComputeStatistics(TAnalyRec &dataSet, const TPlotArrays &plotted)
{
    TAnalyRec &d = dataSet;
    d.MaxC = d.MinC = d.AvgC = d.MaxRH = d.MinRH = d.AvgRH = d.MaxP = d.MinP = d.AvgP = 0;
    d.MaxDP = d.MinDP = d.AvgDP = d.MaxF = d.MinF = d.AvgF = 0;
    d.Count = 0;
    if (plotted.TimeValues.empty())
        return;
    d.StartTime = plotted.TimeValues.front();
    d.EndTime = plotted.TimeValues.back();
    d.Count = static_cast<int32_t>(plotted.TimeValues.size());

    const auto put = [&](const std::vector<int> &tenths, double &max, double &min, double &avg) {
        const Extremes e = Summarise(tenths, d.Count);
        max = e.Max;
        min = e.Min;
        avg = e.Avg;
    };
    put(plotted.TempCValues, d.MaxC, d.MinC, d.AvgC);
    put(plotted.HumidityValues, d.MaxRH, d.MinRH, d.AvgRH);
    put(plotted.PressureValues, d.MaxP, d.MinP, d.AvgP);
    put(plotted.DewPointValues, d.MaxDP, d.MinDP, d.AvgDP);
    put(plotted.TempFValues, d.MaxF, d.MinF, d.AvgF);
}

void ComputeStatistics(TAnalyRec &dataSet, const std::optional<TTimeRange> &range)
{
    ComputeStatistics(dataSet, BuildPlotArrays(dataSet, range));
}
