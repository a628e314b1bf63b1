// Failures the main window tells the user plainly: a path that is not a file (refused at once,
// a named pipe never freezes the window), a disk filling up during Save, Export or Picture (the
// system's reason, not "Unknown error"), a setting that cannot be kept (said once), a language
// file that cannot be read (English texts and which file), a port another program holds.
#include "MainTestUtil.h"
#include "SmallTmpfs.h"
#include "SampleDataSet.h"
#include "SimProcess.h"

#include "IniFile.h"
#include "uDataChart.h"
#include "uReportDlg.h"
#include "uTextFormat.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QSerialPort>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class FailuresToldTest : public MainWindowTest
{
protected:
    void Start(int lang = 1033)
    {
        WriteSysIni(lang);
        OpenWindow();
        window->ChooseSaveFile = [this](const QString &, const QString &) { return chosen; };
        window->ChooseOpenFile = [this](const QString &) { return chosen; };
        window->ChooseExportFile = [this](const QStringList &, const QString &, const QString &, int *filter) {
            *filter = 0;
            return chosen;
        };
    }

    QString chosen;
};

} // namespace

TEST_F(FailuresToldTest, OpenRefusesWhatIsNotAFileAtOnce)
{
    Start();
    const QString fifo = ProgramDir() + "pipe.log";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = ProgramDir() + "folder.log";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &path : {fifo, folder}) {
        SCOPED_TRACE(path.toStdString());
        // Should the open wait for a writer, this one comes after five seconds, so a failing
        // test ends instead of hanging.
        std::atomic<bool> done = false;
        std::thread release([&] {
            for (int i = 0; i < 50 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done) {
                const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
        });
        ModalAnswerer answerer;
        QElapsedTimer clock;
        clock.start();
        chosen = path;
        window->actOpen->trigger();
        done = true;
        release.join();
        EXPECT_LT(clock.elapsed(), 4000) << "the window waited on the file";
        EXPECT_EQ(answerer.texts, QStringList{path + " is not a file."});
        EXPECT_EQ(window->ChartView->CurrentDataSet(), nullptr);
    }
}

TEST_F(FailuresToldTest, ADiskFillingUpIsNamedBySaveExportAndPicture)
{
    SmallTmpfs disk;
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(disk.LeaveFree(8 * 1024));
    Start();
    window->ShowDataView(0);
    window->ChartView->AddDataSet(MakeDataSet(600), QString());
    struct Case
    {
        const char *name;
        QAction *action;
    };
    for (const Case &c :
         {Case{"a.log", window->actSave}, Case{"b.csv", window->actExport}, Case{"c.bmp", window->actExpBMP}}) {
        SCOPED_TRACE(c.name);
        ModalAnswerer answerer;
        chosen = disk.FilePath(c.name);
        c.action->trigger();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(answerer.texts[0], "Cannot save " + chosen + ":\n" + SmallTmpfs::NoSpaceText());
        EXPECT_TRUE(disk.Files().isEmpty()) << disk.Files().join(' ').toStdString();
    }
}

// sys.ini on a full disk: the style still changes at once, and the user hears once, with the
// reason, that it will not be kept; further changes and the end of the program say no more.
TEST_F(FailuresToldTest, ASettingThatCannotBeKeptIsToldOnce)
{
    SmallTmpfs disk;
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why().toStdString();
    // The settings folder on the small disk, with the English language file.
    const QString settings = ProgramDir() + "SystemIni";
    ASSERT_TRUE(QDir().mkpath(disk.FilePath("lang")));
    ASSERT_TRUE(QFile::copy(settings + "/lang/1033.ini", disk.FilePath("lang/1033.ini")));
    ASSERT_TRUE(QDir(settings).removeRecursively());
    ASSERT_TRUE(QFile::link(disk.Path(), settings));
    Start();
    ASSERT_TRUE(disk.LeaveFree(0));

    ModalAnswerer answerer;
    window->mFlat_Style->trigger();
    EXPECT_TRUE(window->mFlat_Style->isChecked()) << "the style applies all the same";
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts[0],
              LangIniObj->settingNotKept + "\n" + settings + "/sys.ini: " + SmallTmpfs::NoSpaceText());
    window->mOffice_Style->trigger();
    window->memLangcn->trigger();
    EXPECT_EQ(answerer.texts.size(), 2) << "only the language's own message came";
    window->close();
    EXPECT_EQ(answerer.texts.size(), 3) << "only the closing question came";
    CloseWindow();
    EXPECT_EQ(IniFile(settings + "/sys.ini").ReadInteger("sys", "InterFaceCode", -1), 2) << "as it was";
}

// report.ini a folder: the report is saved, and the user hears the limits were not kept.
TEST_F(FailuresToldTest, ReportLimitsThatCannotBeKeptAreTold)
{
    Start(2052);
    window->ShowDataView(0);
    window->ChartView->AddDataSet(MakeDataSet(30), QString());
    const QString kept = ReportSettingsFile(ProgramDir() + "SystemIni");
    ASSERT_TRUE(QDir().mkpath(kept));
    const auto savedChooser = ChooseReportFile;
    const QString pdf = ProgramDir() + "trip.pdf";
    ChooseReportFile = [&](QWidget *, const QString &, const QString &) { return pdf; };
    ModalAnswerer answerer;
    answerer.other = [](QWidget *modal) { return qobject_cast<TReportDlg *>(modal) != nullptr; };
    AnswerModal([](QWidget *modal) {
        if (auto *dialog = qobject_cast<TReportDlg *>(modal))
            dialog->btnSave->click();
    });
    window->actReport->trigger();
    ChooseReportFile = savedChooser;
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].startsWith(QString::fromUtf8("无法保存此设置，下次将不再保留：\n") + kept + ": "))
        << answerer.texts[0].toStdString();
}

// A language code without a file: the built-in English texts instead of empty menus, and the
// user is told which file could not be read; sys.ini keeps the choice.
TEST_F(FailuresToldTest, ALanguageWithoutItsFileShowsEnglishAndSaysWhichFile)
{
    ModalAnswerer answerer;
    Start(1041);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 5000));
    const QString file = ProgramDir() + "SystemIni/lang/1041.ini";
    EXPECT_EQ(answerer.texts,
              QStringList{"The language file could not be read, so the program shows its built-in English texts:\n" +
                          file + ": " + QString::fromLocal8Bit(std::strerror(ENOENT))});
    const IniFile english(TLangIniObj::BuiltInLangFile());
    EXPECT_EQ(window->actOpen->text(), english.ReadString("act", "actOpen", "?"));
    EXPECT_EQ(window->menuFile->title(), english.ReadString("menu", "mFile", "?"));
    EXPECT_EQ(window->actFastOffSet->text(), "Fast Calibration") << "the code's own texts are English too";
    CloseWindow();
    EXPECT_EQ(IniFile(ProgramDir() + "SystemIni/sys.ini").ReadInteger("sys", "LangCode", 0), 1041);
}

// Another program holding the logger's port: the classic words, then that it is in use.
TEST_F(FailuresToldTest, APortInUseIsSaidToBeSo)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--samples", "10", "--no-pacing"})) << sim.ErrorText().toStdString();
    QSerialPort other;
    other.setPortName(sim.DevicePath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    WriteSysIni(1033);
    OpenWindow({sim.LinkPath()});
    ModalAnswerer answerer;
    window->actConn->trigger();
    ASSERT_EQ(answerer.texts.size(), 1);
    const QStringList lines = answerer.texts[0].split('\n');
    ASSERT_GE(lines.size(), 3) << answerer.texts[0].toStdString();
    EXPECT_EQ(lines[0], "Open Com port Error!");
    EXPECT_EQ(lines[1], LangIniObj->portInUse);
    EXPECT_FALSE(window->Linked());

    // Once the other program lets go, Connect works.
    other.close();
    answerer.texts.clear();
    window->actConn->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Linked(); }, 10000)) << answerer.texts.join('|').toStdString();
}

// The new messages in each language, kept as pictures with ZR907_UI_SNAPSHOT=<folder> for a
// look: the texts come from the language file of the run, and a language file that cannot be
// read is reported in the language chosen while the window falls back to English.
class FailureMessagesTest : public FailuresToldTest, public ::testing::WithParamInterface<int>
{
protected:
    void Keep(ModalAnswerer &answerer, const char *name)
    {
        const QString folder = qEnvironmentVariable("ZR907_UI_SNAPSHOT");
        if (folder.isEmpty())
            return;
        answerer.seen = [folder, name, lang = GetParam()](TMessageHintFrm *box) {
            box->grab().save(QStringLiteral("%1/failure_%2_%3.png").arg(folder).arg(lang).arg(QLatin1String(name)));
        };
    }
};

TEST_P(FailureMessagesTest, ComeInTheLanguageOfTheRun)
{
    const int lang = GetParam();
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--samples", "10", "--no-pacing"})) << sim.ErrorText().toStdString();
    WriteSysIni(lang);
    OpenWindow({sim.LinkPath()});
    window->ChooseOpenFile = [this](const QString &) { return chosen; };
    const IniFile texts(ProgramDir() + QStringLiteral("SystemIni/lang/%1.ini").arg(lang));
    const auto text = [&](const char *key) { return texts.ReadString("message", key, "?"); };
    {
        ModalAnswerer answerer;
        Keep(answerer, "notafile");
        chosen = ProgramDir() + "folder.log";
        ASSERT_TRUE(QDir().mkpath(chosen));
        window->actOpen->trigger();
        EXPECT_EQ(answerer.texts, QStringList{FormatText(text("notAFile"), {chosen})});
    }
    {
        ModalAnswerer answerer;
        Keep(answerer, "settingnotkept");
        ASSERT_TRUE(QFile::remove(ProgramDir() + "SystemIni/sys.ini"));
        ASSERT_TRUE(QDir().mkpath(ProgramDir() + "SystemIni/sys.ini"));
        window->mFlat_Style->trigger();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts[0].startsWith(text("settingNotKept") + "\n" + ProgramDir() + "SystemIni/sys.ini: "))
            << answerer.texts[0].toStdString();
    }
    {
        QSerialPort other;
        other.setPortName(sim.DevicePath());
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        ModalAnswerer answerer;
        Keep(answerer, "portinuse");
        window->actConn->trigger();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts[0].startsWith("Open Com port Error!\n" + text("portInUse") + "\n("))
            << answerer.texts[0].toStdString();
    }
    CloseWindow();

    // The language file itself unreadable (a folder in its place): told in the language chosen,
    // every other text English.
    const QString file = ProgramDir() + QStringLiteral("SystemIni/lang/%1.ini").arg(lang);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    ASSERT_TRUE(QDir(ProgramDir() + "SystemIni/sys.ini").removeRecursively());
    WriteSysIni(lang);
    ModalAnswerer answerer;
    Keep(answerer, "languagefile");
    OpenWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 5000));
    const char *lead[] = {"The language file could not be read", "无法读取语言文件", "無法讀取語言檔"};
    EXPECT_TRUE(answerer.texts[0].startsWith(QString::fromUtf8(lead[lang == 1033   ? 0
                                                                    : lang == 2052 ? 1
                                                                                   : 2])))
        << answerer.texts[0].toStdString();
    EXPECT_TRUE(answerer.texts[0].endsWith(file + ": not a file")) << answerer.texts[0].toStdString();
    EXPECT_EQ(window->actOpen->text(), IniFile(TLangIniObj::BuiltInLangFile()).ReadString("act", "actOpen", "?"));
}

INSTANTIATE_TEST_SUITE_P(Languages, FailureMessagesTest, ::testing::Values(1033, 2052, 1028),
                         [](const auto &info) { return std::to_string(info.param); });
