// Build tool: pictures of the program's real windows for the manuals, in each language.
//
//   zr907-screenshots <language files folder> <output folder>
//
// For every language it starts the program's main window from a temporary program folder,
// connects it to an emulated ZR907B logger (zr907-sim on a pseudo-terminal), downloads a day of
// samples and photographs the windows a user sees: <output>/<manual>/main.png, datalist.png,
// query.png, about.png, setup.png. Because the pictures
// come from the windows themselves, the manuals never show an outdated window.
#include "SimProcess.h"
#include "uAppPaths.h"
#include "uBridgeLibrary.h"
#include "uDeviceSetup.h"
#include "uFastOffset.h"
#include "uMain.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"
#include "uSaveBytes.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kWaitMs = 60000; // the build machine may be busy

bool Fail(const QString &text)
{
    std::fprintf(stderr, "zr907-screenshots: %s\n", qPrintable(text));
    return false;
}

bool SavePng(const QPixmap &picture, const QString &file)
{
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QString reason = QStringLiteral("no picture");
    if (picture.isNull() || !picture.save(&png, "PNG") || !SaveBytes(file, png.data(), &reason))
        return Fail(QStringLiteral("cannot write %1: %2").arg(file, reason));
    return true;
}

// Runs start, which opens a modal dialog, photographs the dialog once it is laid out and
// closes it with Cancel. Message boxes that come first (none are expected) are answered OK.
// False when no dialog came.
bool GrabModal(const std::function<void()> &start, const QString &file, int settleMs = 300)
{
    bool grabbed = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<TMessageHintFrm *>(modal)) {
            std::fprintf(stderr, "zr907-screenshots: unexpected message: %s\n", qPrintable(box->Message));
            box->btn1->click();
            return;
        }
        poll.stop();
        QTest::qWait(settleMs); // let it finish its first layout and paint (and its reading)
        grabbed = SavePng(modal->grab(), file);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll.start();
    start();
    poll.stop();
    return grabbed;
}

// Answers every message box OK while the program connects and downloads.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<TMessageHintFrm *>(QApplication::activeModalWidget()))
                box->btn1->click();
        });
        m_timer.start(50);
    }

private:
    QTimer m_timer;
};

bool ShootLanguage(int langCode, const QString &langDir, const QString &outDir)
{
    QTemporaryDir program;
    if (!program.isValid() || !QDir().mkpath(program.filePath(QStringLiteral("SystemIni/lang"))))
        return Fail(QStringLiteral("no temporary program folder"));
    const QDir shipped(langDir);
    for (const QString &name : shipped.entryList({QStringLiteral("*.ini")}, QDir::Files))
        QFile::copy(shipped.filePath(name), program.filePath(QStringLiteral("SystemIni/lang/") + name));
    {
        QFile sys(program.filePath(QStringLiteral("SystemIni/sys.ini")));
        if (!sys.open(QIODevice::WriteOnly))
            return Fail(QStringLiteral("cannot write sys.ini"));
        sys.write(QStringLiteral("[sys]\nLangCode=%1\nInterFaceCode=2\n").arg(langCode).toUtf8());
    }

    TSimProcess sim;
    if (!sim.Start({QStringLiteral("--model"), QStringLiteral("B"), QStringLiteral("--name"), QStringLiteral("Lab1"),
                    QStringLiteral("--interval"), QStringLiteral("60"), QStringLiteral("--samples"),
                    QStringLiteral("1440"), QStringLiteral("--no-pacing")}))
        return Fail(sim.ErrorText());

    BoxAnswerer answerer;
    auto bridges =
        std::make_unique<BridgeLibrary>(program.filePath(QStringLiteral("no-sysfs")),
                                        program.filePath(QStringLiteral("no-dev")), QStringList{sim.LinkPath()});
    auto window = std::make_unique<TMainFrm>(program.filePath(QStringLiteral("ZR907ABC")), std::move(bridges));
    InstallSetupWindows(*window); // as the program does
    InstallFastOffsetFrm(*window);
    window->resize(1100, 700);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return Fail(QStringLiteral("the main window did not show"));

    window->actConn->trigger();
    if (!QTest::qWaitFor([&] { return window->actDownLoad->isEnabled(); }, kWaitMs))
        return Fail(QStringLiteral("the emulated logger did not connect"));
    window->actDownLoad->trigger();
    if (!QTest::qWaitFor([&] { return !window->ActionsSuspended() && window->ChartView; }, kWaitMs))
        return Fail(QStringLiteral("the download did not finish"));
    QTest::qWait(500);

    const QString dir = outDir + u'/' + QFileInfo(TAppPaths::ManualFileName(langCode)).completeBaseName();
    if (!QDir().mkpath(dir))
        return Fail(QStringLiteral("cannot create %1").arg(dir));
    bool ok = SavePng(window->grab(), dir + QStringLiteral("/main.png"));
    window->actDataList->trigger();
    QTest::qWait(300);
    ok = SavePng(window->grab(), dir + QStringLiteral("/datalist.png")) && ok;
    window->actFileList->trigger();
    ok = GrabModal([&] { window->actQuery->trigger(); }, dir + QStringLiteral("/query.png")) && ok;
    ok = GrabModal([&] { window->actAbout->trigger(); }, dir + QStringLiteral("/about.png")) && ok;
    // The setup dialog reads the logger as it opens: photograph it once the reply is in.
    ok = GrabModal([&] { window->actSetup->trigger(); }, dir + QStringLiteral("/setup.png"), 2000) && ok;

    // The factory line's calibration window, against the downloaded data set (its texts are
    // Simplified Chinese in every language, so one picture serves all manuals).
    if (langCode == LangSimplifiedChinese) {
        window->actFastOffSet->trigger();
        QTest::qWait(500);
        if (window->FastOffsetFrm)
            ok = SavePng(window->FastOffsetFrm->grab(), outDir + QStringLiteral("/calibration.png")) && ok;
        else
            ok = Fail(QStringLiteral("the calibration window did not open"));
    }

    window.reset();
    FreeMessageHintFrm();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        Fail(QStringLiteral("usage: zr907-screenshots <language files folder> <output folder>"));
        return 1;
    }
    for (const int langCode : {LangEnglish, LangSimplifiedChinese, LangTraditionalChinese})
        if (!ShootLanguage(langCode, args[1], args[2]))
            return 1;
    return 0;
}
