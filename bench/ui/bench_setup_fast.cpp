// The window's Setup against a paced emulated logger: from the moment the setup dialog shows to
// the moment its device page is filled (the ReadInfo it sends as it opens, answered and shown),
// with fast replies on, beside the same with the silence rule (about 800 ms more).
//
// Each opening is printed; the figure is the best of the runs (the one a busy machine disturbed
// least) with the median beside it. Target: at most 100 ms with fast replies; exits with 1 above.
//
//     bench_setup_fast [runs=5]
#include "SimProcess.h"
#include "uDeviceSetup.h"
#include "uMain.h"
#include "uMessageHint.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kTargetMs = 100;
constexpr int kWaitMs = 60000;

// Catches the setup dialog's showing and the filling of its device page.
class SetupWatcher : public QObject
{
public:
    QElapsedTimer Clock;
    qint64 ShownNs = -1, FilledNs = -1;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && ShownNs < 0) {
            if (auto *dialog = qobject_cast<TDeviceSetupFrm *>(object)) {
                ShownNs = Clock.nsecsElapsed();
                QObject::connect(dialog->edtLogCount, &QLineEdit::textChanged, dialog, [this, dialog] {
                    if (FilledNs >= 0)
                        return;
                    FilledNs = Clock.nsecsElapsed();
                    QTimer::singleShot(0, dialog, &QDialog::reject);
                });
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir program;
    QDir().mkpath(program.filePath("SystemIni/lang"));
    QFile::copy(QStringLiteral(ZR907_LANG_DIR "/1033.ini"), program.filePath("SystemIni/lang/1033.ini"));
    QFile sys(program.filePath("SystemIni/sys.ini"));
    if (!sys.open(QIODevice::WriteOnly))
        return 2;
    sys.write("[sys]\nLangCode=1033\nInterFaceCode=2\n");
    sys.close();

    TSimProcess sim; // paced: 115 200 baud as a real logger sends
    if (!sim.Start({"--model", "C", "--name", "Bench", "--samples", "100"})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.ErrorText()));
        return 2;
    }
    auto window = std::make_unique<TMainFrm>(program.filePath("ZR907ABC"),
                                             std::make_unique<BridgeLibrary>(program.filePath("no-sysfs"),
                                                                             program.filePath("no-dev"),
                                                                             QStringList{sim.LinkPath()}));
    InstallSetupWindows(*window);
    window->show();
    window->actConn->trigger();
    if (!QTest::qWaitFor([&] { return window->actSetup->isEnabled(); }, kWaitMs)) {
        std::fprintf(stderr, "the emulated logger did not connect\n");
        return 2;
    }

    SetupWatcher watcher;
    app.installEventFilter(&watcher);
    watcher.Clock.start();
    std::vector<double> times[2]; // strict, fast
    for (int run = 0; run < runs; ++run) {
        for (const bool fast : {false, true}) {
            window->actFastReplies->setChecked(fast);
            watcher.ShownNs = watcher.FilledNs = -1;
            window->actSetup->trigger(); // returns once the dialog has been rejected
            if (watcher.ShownNs < 0 || watcher.FilledNs < 0) {
                std::fprintf(stderr, "the device page was not filled\n");
                return 2;
            }
            times[fast].push_back((watcher.FilledNs - watcher.ShownNs) / 1e6);
            QTest::qWait(200); // the dialog gone and the line quiet
        }
        std::printf("run %d: device page filled %.1f ms after the dialog showed with fast replies, %.1f ms with "
                    "the silence rule\n",
                    run + 1, times[1].back(), times[0].back());
    }
    auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("Setup to a filled device page: fast replies best %.1f ms, median %.1f ms (target <= %.0f ms); "
                "silence rule best %.1f ms, median %.1f ms\n",
                best(times[1]), median(times[1]), kTargetMs, best(times[0]), median(times[0]));
    window.reset();
    FreeMessageHintFrm();
    return best(times[1]) <= kTargetMs ? 0 : 1;
}
