// Exporting the data list of the largest data set a logger can hold (65 535 samples) as CSV and
// as fixed-width text: the user waits for this under the hourglass. Target: each whole export
// (texts, encoding, the temporary file, flushing to disk and the rename) at most 60 ms.
//
// BM_WriteBytes writes bytes of the same size that are already made, through the same file
// path: what is left of an export's time beyond it is the program's own formatting.
#include "uDataExport.h"
#include "uDataRows.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSamples = 65535;

const QStringList kCaptions{QStringLiteral("  NO."), QStringLiteral("Date and time"), QStringLiteral("℃"),
                            QStringLiteral("%RH"),   QStringLiteral("hPa"),           QStringLiteral("Dew point"),
                            QStringLiteral("℉")};

// Readings that vary from sample to sample, with negative temperatures and dew points among them.
const TAnalyRec &LargestDataSet()
{
    static const TAnalyRec rec = [] {
        TAnalyRec r;
        r.Model = ModelZR907C;
        r.DeviceName = "Bench";
        const TDateTime start = *EncodeDateTime(2024, 1, 1, 0, 0, 0);
        r.Values.reserve(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            const double t = (i % 700 - 200) / 10.0;
            const double rh = (50 + i % 950) / 10.0;
            r.Values.push_back(
                {start + i / 1440.0, t, rh, (9500 + i % 900) / 10.0, Round1(t - 8), CelsiusToFahrenheit(t)});
        }
        r.Count = kSamples;
        return r;
    }();
    return rec;
}

void BM_Encode(benchmark::State &state)
{
    const TDataRows rows(kCaptions, LargestDataSet(), std::nullopt);
    const auto format = static_cast<TExportFormat>(state.range(0));
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = EncodeExport(rows, format);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_Encode)
    ->Arg(int(TExportFormat::Csv))
    ->Arg(int(TExportFormat::Text))
    ->ArgName("text")
    ->Unit(benchmark::kMillisecond);

void BM_WriteExportFile(benchmark::State &state)
{
    const TDataRows rows(kCaptions, LargestDataSet(), std::nullopt);
    const auto format = static_cast<TExportFormat>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largest.out"));
    for (auto _ : state)
        if (!WriteExportFile(path, rows, format).Ok)
            state.SkipWithError("export failed");
}
BENCHMARK(BM_WriteExportFile)
    ->Arg(int(TExportFormat::Csv))
    ->Arg(int(TExportFormat::Text))
    ->ArgName("text")
    ->Unit(benchmark::kMillisecond);

void BM_WriteBytes(benchmark::State &state)
{
    const QByteArray bytes =
        EncodeExport(TDataRows(kCaptions, LargestDataSet(), std::nullopt), static_cast<TExportFormat>(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largest.out"));
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteBytes)
    ->Arg(int(TExportFormat::Csv))
    ->Arg(int(TExportFormat::Text))
    ->ArgName("text")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
