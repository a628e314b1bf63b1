// A full download through the emulated logger with the line paced at 115 200 baud 8N1:
// the time from the request to the decoded data set, against the least the wire allows
// (the reply's bytes at 10 bits each, plus the 800 ms of silence that ends a reply).
// Prints the ratio; exits with 1 when it is above the target of 1.03.
#include "SimProcess.h"
#include "uExchangeDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

class TimingHost : public IExchangeHost
{
public:
    QElapsedTimer *clock = nullptr;
    qint64 doneAtMs = -1;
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
        doneAtMs = clock->elapsed();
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

    TSimProcess sim;
    if (!sim.Start({"--model", "B", "--samples", QString::number(samples)})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.ErrorText()));
        return 2;
    }
    QTemporaryDir dir;
    TimingHost host;
    QElapsedTimer clock;
    host.clock = &clock;
    TExchangeDriver driver(
        &host, std::make_unique<BridgeLibrary>(dir.filePath("no-sysfs"), "/dev", QStringList{sim.LinkPath()}));
    driver.actConnExecute();
    if (!QTest::qWaitFor([&] { return driver.Linked && driver.Cmd.PendingKind == pkReadInfo && driver.Ready; },
                         30000)) {
        std::fprintf(stderr, "the emulated logger did not answer Connect\n");
        return 2;
    }
    QTest::qWait(100);

    clock.start();
    driver.actDownLoadExecute();
    const qint64 replyBytes = 8 + 12LL * samples + 2;
    const double wireMs = replyBytes * 10 * 1000.0 / 115200 + 800;
    if (!QTest::qWaitFor([&] { return host.doneAtMs >= 0; }, static_cast<int>(wireMs * 2 + 10000))) {
        std::fprintf(stderr, "no data set after %.0f ms\n", wireMs * 2 + 10000);
        return 2;
    }
    const double ratio = host.doneAtMs / wireMs;
    std::printf("download of %d samples (%lld bytes): %lld ms; wire time + 800 ms silence: %.0f ms; ratio %.4f "
                "(target <= 1.03)\n",
                samples, replyBytes, host.doneAtMs, wireMs, ratio);
    return host.samples == static_cast<size_t>(samples) && ratio <= 1.03 ? 0 : 1;
}
