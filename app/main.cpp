#include "uCommandLine.h"
#include "uDesktopIdentity.h"
#include "uDeviceSetup.h"
#include "uFastOffset.h"
#include "uMain.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"
#include "uQtTranslations.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

// Ctrl+C in the terminal, or the session ending, leaves the program the way its Quit does
// without the question: the window is destroyed normally, so sys.ini keeps the chosen language
// and style and the port is closed.
void EndOnStopSignals(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace
#endif

int main(int argc, char **argv)
{
    const QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    // --help and --version answer before Qt looks for a display, so they work over ssh too.
    const TCommandLine early = ParseCommandLine(ArgumentList(argc, argv));
    if (early.Action == TCommandLine::TAction::Help || early.Action == TCommandLine::TAction::Version) {
        const QString text =
            early.Action == TCommandLine::TAction::Help ? CommandLineUsage(program) : CommandLineVersion(program);
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 74;
    }

    QApplication app(argc, argv);
    ApplyDesktopIdentity();
    // Qt has taken its own options (-platform, -style, ...) out by now: the rest is ours.
    const TCommandLine line = ParseCommandLine(QApplication::arguments());
    if (line.Action == TCommandLine::TAction::UsageError) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", qPrintable(program),
                     qPrintable(line.Error), qPrintable(program));
        return 64;
    }
#ifdef Q_OS_UNIX
    EndOnStopSignals(app);
#endif

    int result = 1;
    {
        TMainFrm mainFrm;
        InstallSetupWindows(mainFrm);
        InstallFastOffsetFrm(mainFrm);
        // The changes made to loggers go into the archive's audit trail.
        mainFrm.InstallArchiveRecorder();
        if (!mainFrm.StartFailed()) {
            // Qt's own dialogs (Save As, Open) speak the language the window was made in.
            if (PubShareInfo)
                InstallQtTranslations(&app, PubShareInfo->LangCode);
            // The window opens filling the work area; restored, it has its own 1100 x 700.
            mainFrm.showMaximized();
            // Data files handed over by the desktop (a double-clicked *.log) open once the
            // window is up, each as Open would.
            const QStringList files = line.Files;
            if (!files.isEmpty()) {
                QTimer::singleShot(0, &mainFrm, [&mainFrm, files] {
                    for (const QString &file : files)
                        mainFrm.OpenDataFile(file);
                });
            }
            result = QApplication::exec();
        }
    }
    // The status window has no owner; it must go while the application object still exists.
    FreeMessageHintFrm();
    return result;
}
