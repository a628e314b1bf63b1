// Fast replies against the silence rule, in whole zr907 runs against paced emulators (115 200
// baud, as a real logger sends): every figure is measured with fast replies (zr907's default)
// and, for comparison, for the same work with --strict-timing.
//
//   info       Connect + ReadInfo, process start to exit; target <= 100 ms.
//   download   16 000 samples: the emulator's last byte to the file saved and the program ended;
//              target <= 25 ms.
//   --all      download --all of four loggers of 16 000 samples, process start to exit, against
//              one logger alone; target <= 1.05 x.
//   watch      watch --interval 0.05: readings a second over --count readings; target >= 15.
//
// Each run is printed; a figure is the best run (the one a busy machine disturbed least) with
// the median beside it. Exits with 1 when a target is missed.
//
//     bench_fast_replies [runs=3] [samples=16000]
#include "CliBenchRun.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct TFigure
{
    std::vector<double> Runs;
    double Best() const { return *std::min_element(Runs.begin(), Runs.end()); }
    double Median() const
    {
        std::vector<double> sorted = Runs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

[[noreturn]] void Fail(const QString &why)
{
    std::fprintf(stderr, "bench_fast_replies: %s\n", qPrintable(why));
    std::exit(2);
}

QStringList Timing(bool fast, QStringList args)
{
    if (!fast)
        args.prepend(QStringLiteral("--strict-timing"));
    return args;
}

double InfoMs(bool fast, const QString &bridges)
{
    int64_t started = 0, ended = 0;
    if (const int code = RunProgram(Timing(fast, {"info"}), bridges, &started, &ended))
        Fail(QStringLiteral("info exited with %1").arg(code));
    return (ended - started) / 1e6;
}

// From the emulator's last byte of the download reply to the program's end.
double DownloadTailMs(bool fast, TSimProcess &sim, int samples, const QString &out)
{
    QFile::remove(out);
    int64_t started = 0, ended = 0;
    if (const int code = RunProgram(Timing(fast, {"download", "-o", out}), sim.LinkPath(), &started, &ended))
        Fail(QStringLiteral("download exited with %1").arg(code));
    qint64 firstNs = 0, lastNs = 0;
    if (!sim.WaitForSent(8 + 12LL * samples + 2, &firstNs, &lastNs))
        Fail(QStringLiteral("the emulator did not report the reply's last byte"));
    return (ended - lastNs) / 1e6;
}

double WholeRunMs(const QStringList &args, const QString &bridges, const QString &folder)
{
    QDir(folder).removeRecursively();
    int64_t started = 0, ended = 0;
    if (const int code = RunProgram(args, bridges, &started, &ended))
        Fail(QStringLiteral("%1 exited with %2").arg(args.join(' ')).arg(code));
    return (ended - started) / 1e6;
}

// Readings a second of `watch`, from the time of its first reading to that of its last.
double WatchRate(bool fast, const QString &bridges, int count, const QString &out)
{
    int64_t started = 0, ended = 0;
    const QStringList args =
        Timing(fast, {"watch", "--interval", "0.05", "--count", QString::number(count), "--format", "json"});
    if (const int code = RunProgram(args, bridges, &started, &ended, out))
        Fail(QStringLiteral("watch exited with %1").arg(code));
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("no output of watch"));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    if (lines.size() != count)
        Fail(QStringLiteral("watch printed %1 readings of %2").arg(lines.size()).arg(count));
    auto at = [](const QByteArray &line) {
        return QDateTime::fromString(QJsonDocument::fromJson(line).object().value("time").toString(),
                                     Qt::ISODateWithMs);
    };
    const double seconds = at(lines.front()).msecsTo(at(lines.back())) / 1000.0;
    return seconds > 0 ? (count - 1) / seconds : 0;
}

// A figure to stay at most at `target` is judged by its best run; one to reach at least
// `target` by its slowest (the smallest rate).
bool Report(const char *what, const TFigure &fast, const TFigure &strict, const char *unit, double target, bool atMost,
            int decimals = 1)
{
    const double figure = fast.Best(); // the smallest value: the best time, the slowest rate
    const bool met = atMost ? figure <= target : figure >= target;
    const char *kind = atMost ? "best" : "slowest";
    std::printf("%-36s fast: %s %.*f, median %.*f %s | strict: %s %.*f, median %.*f (target %s %.*f) %s\n", what, kind,
                decimals, figure, decimals, fast.Median(), unit, kind, decimals, strict.Best(), decimals,
                strict.Median(), atMost ? "<=" : ">=", decimals, target, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int samples = argc > 2 ? std::max(12, std::atoi(argv[2])) : 16000;
    QTemporaryDir dir;

    // Four paced loggers of `samples` samples each; the first also serves the single-logger runs.
    std::vector<std::unique_ptr<TSimProcess>> sims;
    QStringList links;
    for (int i = 0; i < 4; ++i) {
        sims.push_back(std::make_unique<TSimProcess>());
        if (!sims.back()->Start({"--model", "B", "--name", QStringLiteral("Bench%1").arg(i + 1), "--samples",
                                 QString::number(samples), "--report-sent"}))
            Fail(sims.back()->ErrorText());
        links << sims.back()->LinkPath();
    }
    TSimProcess &one = *sims.front();

    TFigure infoFast, infoStrict, tailFast, tailStrict, oneFast, oneStrict, allFast, allStrict, watchFast, watchStrict;
    for (int run = 1; run <= runs; ++run) {
        infoFast.Runs.push_back(InfoMs(true, one.LinkPath()));
        infoStrict.Runs.push_back(InfoMs(false, one.LinkPath()));
        tailFast.Runs.push_back(DownloadTailMs(true, one, samples, dir.filePath("fast.log")));
        tailStrict.Runs.push_back(DownloadTailMs(false, one, samples, dir.filePath("strict.log")));
        watchFast.Runs.push_back(WatchRate(true, one.LinkPath(), 60, dir.filePath("watch.jsonl")));
        watchStrict.Runs.push_back(WatchRate(false, one.LinkPath(), 4, dir.filePath("watch.jsonl")));
        std::printf("run %d: info %.1f / %.1f ms, download tail %.1f / %.1f ms, watch %.1f / %.2f readings/s "
                    "(fast / strict)\n",
                    run, infoFast.Runs.back(), infoStrict.Runs.back(), tailFast.Runs.back(), tailStrict.Runs.back(),
                    watchFast.Runs.back(), watchStrict.Runs.back());
        std::fflush(stdout);
    }
    // The whole downloads take the wire time (about 17 s for 16 000 samples): one run each.
    const QString folder = dir.filePath("all");
    for (bool fast : {true, false}) {
        (fast ? oneFast : oneStrict)
            .Runs.push_back(WholeRunMs(Timing(fast, {"download", "-o", folder + "/"}), one.LinkPath(), folder));
        (fast ? allFast : allStrict)
            .Runs.push_back(
                WholeRunMs(Timing(fast, {"--all", "download", "-o", folder + "/"}), links.join(':'), folder));
        std::printf("download of one logger %.0f ms, --all of four %.0f ms (%s)\n",
                    (fast ? oneFast : oneStrict).Runs.back(), (fast ? allFast : allStrict).Runs.back(),
                    fast ? "fast" : "strict");
        std::fflush(stdout);
    }
    TFigure ratioFast, ratioStrict;
    ratioFast.Runs = {allFast.Best() / oneFast.Best()};
    ratioStrict.Runs = {allStrict.Best() / oneStrict.Best()};

    bool met = true;
    met &= Report("info (process start to exit)", infoFast, infoStrict, "ms", 100, true);
    met &= Report("download: last byte to exit", tailFast, tailStrict, "ms", 25, true);
    met &= Report("download --all of 4 / one logger", ratioFast, ratioStrict, "x", 1.05, true, 3);
    met &= Report("watch --interval 0.05, readings", watchFast, watchStrict, "/s", 15, false);
    return met ? 0 : 1;
}
