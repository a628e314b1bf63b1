// The trip report of the largest data set a logger holds (65 535 samples, a minute apart) as
// a PDF file: without the sample table (one page: statistics, digest, chart) and with it
// (about a thousand pages). Targets: at most 300 ms and at most 10 s. Pages per second is what
// the progress bar advances by.
#include "uTripReport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include "TripBenchData.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ReportPdf(benchmark::State &state)
{
    const TAnalyRec rec = TripBenchData();
    QTemporaryDir dir;
    TReportOptions options;
    options.Trip.Limits = {25.0, 15.0, 70.0, 40.0};
    options.IncludeSamples = state.range(0) != 0;
    options.Company = QStringLiteral("Bench");
    int pages = 0;
    for (auto _ : state) {
        const TReportStatus status =
            WriteTripReportPdf(dir.filePath(QStringLiteral("report.pdf")), rec, options, [&pages](int done, int) {
                pages = done;
                return true;
            });
        if (!status.Ok())
            state.SkipWithError(qPrintable(status.Detail));
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * pages); // pages per second
}
BENCHMARK(BM_ReportPdf)->Arg(0)->ArgName("table")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdf)->Arg(1)->ArgName("table")->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Fonts need the GUI application (offscreen unless a platform is given).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
