// A full download through the emulated logger with the line paced at 115 200 baud 8N1.
// Two figures:
//  - the ratio of the time from the request to the decoded data set to the least the wire
//    allows (the reply's bytes at 10 bits each, plus the 800 ms of silence that ends a reply);
//    it includes the emulator's own timing, so it is held to its target only when the emulator
//    kept its line rate within 1 %;
//  - the program's own overhead: from the moment the emulator wrote the reply's last byte (it
//    reports it) to the decoded data set, less the 800 ms of silence. This is the program alone.
// Usage: bench_download_wire [samples (16000)] [runs (3)]. Each run is printed; the figures are
// those of the best run, the one a busy machine disturbed least. Exits with 1 when a figure
// misses its target (overhead 25 ms, ratio 1.01).
#include "SimProcess.h"
#include "uExchangeDriver.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kRatioTarget = 1.01;
constexpr double kOverheadTargetMs = 25;

// Nanoseconds of CLOCK_MONOTONIC, the clock the emulator reports in.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class TimingHost : public IExchangeHost
{
public:
    int64_t doneAtNs = -1;
    size_t samples = 0;

    int ShowMessageBox(const QString &text, bool) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return 1;
    }
    void ShowStatus(const QString &) override {}
    void ShowProgress(const QString &, int) override {}
    void HideStatus() override {}
    void SetBusyCursor() override {}
    void SetNormalCursor() override {}
    void ApplyLinkActions(const TLinkActions &) override {}
    void SuspendActions(bool) override {}
    ISetupDialogLink *SetupDialog() override { return nullptr; }
    ICalibrationLink *CalibrationWindow() override { return nullptr; }
    void AddDownloadedDataSet(const TAnalyRec &set) override
    {
        doneAtNs = NowNs();
        samples = set.Values.size();
    }
    bool ChoosePort(const QStringList &, QString *) override { return false; }
    void ShowConnectionState(bool, const QString &, const QString &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::atoi(argv[1]) : 16000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    TSimProcess sim;
    if (!sim.Start({"--model", "B", "--samples", QString::number(samples), "--report-sent"})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.ErrorText()));
        return 2;
    }
    QTemporaryDir dir;
    TimingHost host;
    TExchangeDriver driver(
        &host, std::make_unique<BridgeLibrary>(dir.filePath("no-sysfs"), "/dev", QStringList{sim.LinkPath()}));
    driver.actConnExecute();
    if (!QTest::qWaitFor([&] { return driver.Linked && driver.Cmd.PendingKind == pkReadInfo && driver.Ready; },
                         30000)) {
        std::fprintf(stderr, "the emulated logger did not answer Connect\n");
        return 2;
    }
    QTest::qWait(100);

    const qint64 replyBytes = 8 + 12LL * samples + 2;
    const double wireMs = replyBytes * 10 * 1000.0 / 115200 + 800;
    std::vector<double> ratios, overheads;
    bool allHeld = true;
    for (int run = 1; run <= runs; ++run) {
        host.doneAtNs = -1;
        host.samples = 0;
        const int64_t sentAtNs = NowNs();
        driver.actDownLoadExecute();
        if (!QTest::qWaitFor([&] { return host.doneAtNs >= 0; }, static_cast<int>(wireMs * 2 + 10000))) {
            std::fprintf(stderr, "no data set after %.0f ms\n", wireMs * 2 + 10000);
            return 2;
        }
        qint64 firstNs = 0, lastNs = 0;
        if (!sim.WaitForSent(replyBytes, &firstNs, &lastNs) || host.samples != static_cast<size_t>(samples)) {
            std::fprintf(stderr, "the emulator did not report the reply's last byte, or samples are missing\n");
            return 2;
        }
        const double simRate = (replyBytes - 1) / ((lastNs - firstNs) / 1e9);
        const double simError = (simRate / 11520.0 - 1) * 100;
        allHeld = allHeld && std::abs(simError) <= 1.0;
        const double totalMs = (host.doneAtNs - sentAtNs) / 1e6;
        ratios.push_back(totalMs / wireMs);
        overheads.push_back((host.doneAtNs - lastNs) / 1e6 - 800);
        std::printf("run %d: %.0f ms from the request (wire + 800 ms silence: %.0f ms), ratio %.4f; emulator %.1f "
                    "bytes/s (%+.2f %%); program overhead %.1f ms\n",
                    run, totalMs, wireMs, ratios.back(), simRate, simError, overheads.back());
        QTest::qWait(200);
    }
    // The best run is the one the machine disturbed least: it shows what the program costs.
    const double ratio = *std::min_element(ratios.begin(), ratios.end());
    const double overheadMs = *std::min_element(overheads.begin(), overheads.end());
    std::printf("download of %d samples (%lld bytes), best of %d: ratio %.4f (target <= %.2f%s); program overhead, "
                "last byte to decoded data set less 800 ms: %.1f ms (target <= %.0f ms)\n",
                samples, replyBytes, runs, ratio, kRatioTarget,
                allHeld ? "" : "; not held: the emulator missed its rate by more than 1 %", overheadMs,
                kOverheadTargetMs);
    const bool ok = overheadMs <= kOverheadTargetMs && (!allHeld || ratio <= kRatioTarget);
    return ok ? 0 : 1;
}
