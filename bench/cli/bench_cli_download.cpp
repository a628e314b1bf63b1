// `zr907 --strict-timing download` of a paced 16 000-sample log: the program's own overhead,
// from the moment the emulator wrote the reply's last byte (it reports it, on CLOCK_MONOTONIC) to
// the moment the program has ended (the .log saved, everything freed), less the 800 ms of silence
// that ends every reply under the silence rule. The download bench of the window measures the
// same to its decoded data set; bench_fast_replies the same with fast replies, with no silence.
//
// Each run is printed; the figure is that of the best run, the one a busy machine disturbed
// least, with the median beside it. Target: at most 25 ms; exits with 1 above it.
//
//     bench_cli_download [samples=16000] [runs=3]
#include "CliBenchRun.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kOverheadTargetMs = 25;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::atoi(argv[1]) : 16000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const qint64 replyBytes = 8 + 12LL * samples + 2;

    TSimProcess sim;
    if (!sim.Start({"--model", "B", "--name", "Bench", "--samples", QString::number(samples), "--report-sent"})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.ErrorText()));
        return 2;
    }
    QTemporaryDir dir;
    std::vector<double> overheads;
    for (int run = 1; run <= runs; ++run) {
        const QString out = dir.filePath(QStringLiteral("run%1.log").arg(run));
        int64_t startedNs = 0, endedNs = 0;
        // The silence rule: with fast replies there is no silence to take off (bench_fast_replies).
        const int code = RunProgram({"--strict-timing", "download", "-o", out}, sim.LinkPath(), &startedNs, &endedNs);
        const qint64 size = QFileInfo(out).size();
        if (code != 0 || size != 196 + 48LL * samples) {
            std::fprintf(stderr, "run %d: exit %d, file of %lld bytes\n", run, code, size);
            return 2;
        }
        qint64 firstNs = 0, lastNs = 0;
        if (!sim.WaitForSent(replyBytes, &firstNs, &lastNs)) {
            std::fprintf(stderr, "the emulator did not report the reply's last byte\n");
            return 2;
        }
        overheads.push_back((endedNs - lastNs) / 1e6 - 800);
        std::printf("run %d: ended %.1f ms after the last byte + 800 ms silence\n", run, overheads.back());
    }
    std::vector<double> sorted = overheads;
    std::sort(sorted.begin(), sorted.end());
    std::printf("zr907 download of %d samples: overhead over the emulator's last byte + 800 ms silence: best %.1f ms, "
                "median %.1f ms (target <= %.0f ms)\n",
                samples, sorted.front(), sorted[sorted.size() / 2], kOverheadTargetMs);
    return sorted.front() <= kOverheadTargetMs ? 0 : 1;
}
