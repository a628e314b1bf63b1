// Saving and opening the largest data set a logger can hold (65 535 samples, 3.1 MB), in
// memory and through real files, and its statistics.
#include "uDataStatistics.h"
#include "uLogFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSamples = 65535;

TAnalyRec LargestDataSet()
{
    TAnalyRec rec;
    rec.Model = ModelZR907B;
    rec.DeviceName = "Bench";
    rec.SetName = "largest.log";
    const TDateTime start = *EncodeDateTime(2024, 1, 1, 0, 0, 0);
    rec.Values.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const double t = (150 + i % 200) / 10.0;
        const double rh = (300 + i % 500) / 10.0;
        rec.Values.push_back({start + i / 1440.0, t, rh, 0, Round1(t - 8), Round1(t * 9 / 5 + 32)});
    }
    rec.Count = kSamples;
    return rec;
}

void BM_EncodeLogFile(benchmark::State &state)
{
    const TAnalyRec rec = LargestDataSet();
    for (auto _ : state) {
        QByteArray bytes = EncodeLogFile(rec);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * (196 + 48 * int64_t{kSamples}));
}
BENCHMARK(BM_EncodeLogFile)->Unit(benchmark::kMillisecond);

void BM_ReadLogData(benchmark::State &state)
{
    const QByteArray bytes = EncodeLogFile(LargestDataSet());
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TLogFileContents read = ReadLogData(buffer);
        if (!read.Ok() || read.DataSet.Values.size() != kSamples)
            state.SkipWithError("the data set did not read back");
        benchmark::DoNotOptimize(read.DataSet.Values.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadLogData)->Unit(benchmark::kMillisecond);

// The whole save: encoding, the temporary file, writing, flushing to disk, taking the name and
// the SHA-256 of the bytes (the report's fingerprint; about 20 ms of CPU of this 3.1 MB file).
void BM_SaveLogFile(benchmark::State &state)
{
    const TAnalyRec rec = LargestDataSet();
    QTemporaryDir dir;
    const QString path = dir.filePath("largest.log");
    for (auto _ : state) {
        if (!SaveLogFile(path, rec).Ok())
            state.SkipWithError("save failed");
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveLogFile)->Unit(benchmark::kMillisecond);

// Reading and checking the file, and the SHA-256 of its bytes for the report's fingerprint.
void BM_OpenLogFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("largest.log");
    if (!SaveLogFile(path, LargestDataSet()).Ok()) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        TLogFileContents opened = OpenLogFile(path);
        if (!opened.Ok())
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened.DataSet.Values.data());
    }
}
BENCHMARK(BM_OpenLogFile)->Unit(benchmark::kMillisecond);

void BM_ComputeStatistics(benchmark::State &state)
{
    TAnalyRec rec = LargestDataSet();
    const std::optional<TTimeRange> range =
        state.range(0) ? std::optional(TTimeRange{rec.Values[1000].Time, rec.Values[60000].Time}) : std::nullopt;
    for (auto _ : state) {
        ComputeStatistics(rec, range);
        benchmark::DoNotOptimize(rec.AvgC);
    }
}
BENCHMARK(BM_ComputeStatistics)->Arg(0)->Arg(1)->ArgName("query")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
