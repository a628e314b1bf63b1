// The main window without a logger: start-up, texts by language, styles, help, shutdown, and
// the Save and Open actions.
#include "MainTestUtil.h"

#include "IniFile.h"
#include "uDataChart.h"
#include "uLangIniObj.h"
#include "uLogFile.h"
#include "uPubShareInfo.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Builds a data set of count samples, one minute (1/1440 of a day) apart, starting at 2024-03-01
// 08:00. For example, i = 60 lands at 09:00.
TAnalyRec SampleDataSet(int count, int model, const char *device)
{
    TAnalyRec set;
    set.Model = model;
    set.DeviceName = device;
    const TDateTime start = *EncodeDateTime(2024, 3, 1, 8, 0, 0);
    for (int i = 0; i < count; ++i) {
        TAnalyValueRec v;
        v.Time = start + i / 1440.0;
        // Cycles over 17 steps from 20.0 to 21.6 ℃, so the values are not all alike.
        v.TempC = 20.0 + 0.1 * (i % 17);
        v.TempF = CelsiusToFahrenheit(v.TempC);
        // Humidity and dew point are only filled in when model is not 0. For model 0 they keep the
        // record's defaults.
        if (model != 0) {
            v.Humidity = 40.0 + 0.5 * (i % 9);
            // Humidity cycles from 40.0 to 44.0 in steps of 0.5. When DewPoint gives no value, 0.0
            // is stored.
            v.DewPoint = DewPoint(v.TempC, v.Humidity).value_or(0.0);
        }
        set.Values.push_back(v);
    }
    // Count is set to the number of samples pushed.
    set.Count = count;
    return set;
}

// Reads an integer from the sys section of sys.ini, returning -1 when the key is absent.
int SysIniValue(const QString &programDir, const char *key)
{
    const IniFile ini(programDir + "SystemIni/sys.ini");
    return ini.ReadInteger("sys", key, -1);
}

} // namespace

TEST_F(MainWindowTest, TextsAndLanguageRulesFollowTheLanguageOfTheRun)
{
    struct Case
    {
        int lang;
        const char *pressed; // language button, or none
        const char *helpFile;
        const char *openCaption;
        const char *closeQuestion; // null: none is asked
        const char *langMessage;
        const char *connState;
    };
    // Code 1031 has no language file. It expects no pressed button, no help file, no close
    // question and no language message, and its captions are empty.
    const Case cases[] = {
        {1033, "memLangEng", "Zr907EN.PDF", "Open", "Are you sure exit program ?",
         "The language switching,the next time you start after effect", "DisConn"},
        {2052, "memLangcn", "Zr907CN.PDF", "打开", "确定要退出程序吗 ?", "语言切换,下次启动后生效!", "断开"},
        {1028, "memLangTw", "Zr907TW.PDF", "開啟", "確定要退出程式嗎 ?", "語言切換,下次啟動後生效!", "斷開"},
        {1031, nullptr, nullptr, "", nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        WriteSysIni(c.lang);
        OpenWindow();
        ASSERT_FALSE(window->StartFailed());

        QStringList pressed;
        // Collects the checked language buttons, so the test can show that at most the one for the
        // running language is pressed.
        for (QAction *button : {window->memLangcn, window->memLangTw, window->memLangEng})
            if (button->isChecked())
                pressed << button->objectName();
        EXPECT_EQ(pressed, c.pressed ? QStringList{c.pressed} : QStringList{});
        // The help path is built from the language, and code 1031 has none.
        EXPECT_EQ(window->HelpFile, c.helpFile ? ProgramDir() + "Help/" + c.helpFile : QString());
        EXPECT_EQ(window->actOpen->text(), QString::fromUtf8(c.openCaption));
        EXPECT_EQ(window->windowTitle(), LangIniObj->SoftCaption);
        EXPECT_EQ(window->staConnHint->text(), QString::fromUtf8(c.connState));
        if (c.lang == 1031) {
            // No language file: every text of the file is empty.
            EXPECT_EQ(window->windowTitle(), "");
            EXPECT_EQ(window->menuFile->title(), "");
        } else {
            EXPECT_FALSE(window->windowTitle().isEmpty());
            EXPECT_EQ(window->stahelpHint->text(), LangIniObj->HelpHint);
            EXPECT_EQ(window->staCompanyHint->text(), LangIniObj->ZRCopyright);
        }

        // The language menu: the choice is kept for the next start, the message says so, and
        // the button of the language in use stays pressed.
        {
            ModalAnswerer answerer;
            // The English button is chosen in every case, including 1031. This is why each case
            // ends with LangCode 1033 in sys.ini.
            window->memLangEng->trigger();
            QTest::qWait(100);
            EXPECT_EQ(PubShareInfo->NextLangCode, 1033);
            EXPECT_EQ(answerer.texts, c.langMessage ? QStringList{QString::fromUtf8(c.langMessage)} : QStringList{});
            // The pressed button follows the language of this run, not the one chosen for the next
            // start.
            EXPECT_EQ(window->memLangEng->isChecked(), c.lang == 1033);
            // The texts stay those of the running language until the next start.
            EXPECT_EQ(window->actOpen->text(), QString::fromUtf8(c.openCaption));
        }

        // Closing: the question (cancelled keeps the window open), or none at all.
        {
            ModalAnswerer answerer;
            // The first question is answered with 2, which leaves the window open, as the check
            // below shows.
            answerer.answers = {2};
            window->close();
            QTest::qWait(50);
            if (c.closeQuestion) {
                EXPECT_EQ(answerer.texts, QStringList{QString::fromUtf8(c.closeQuestion)});
                EXPECT_TRUE(window->isVisible());
                answerer.texts.clear();
                // Answering with 1 lets the close go through. Exactly one more question is asked.
                answerer.answers = {1};
                window->close();
                QTest::qWait(50);
                EXPECT_EQ(answerer.texts.size(), 1);
            } else {
                EXPECT_TRUE(answerer.texts.isEmpty());
            }
            EXPECT_FALSE(window->isVisible());
        }
        CloseWindow();
        // CloseWindow writes NextLangCode to sys.ini at exit.
        EXPECT_EQ(SysIniValue(ProgramDir(), "LangCode"), 1033) << "the next language is written at exit";
    }
}

TEST_F(MainWindowTest, CaptionsAndHintsComeFromTheLanguageFile)
{
    // A file with a few keys: the others take their defaults; an empty hint gives the caption.
    QFile file(ProgramDir() + "SystemIni/lang/1033.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // actSetupHint is present but empty, so Setup's tooltip is its caption. Keys that are absent,
    // such as actDownLoad's, keep their defaults. The key actOrigianl sets actOriginal's caption,
    // and the hint then follows the caption.
    file.write("[act]\nactSave=Keep\nactSetupHint=\nactOrigianl=Whole chart\n[menu]\nmExPort=Data as text\n"
               "[sys]\nSoftCaption=Logger Desk\n");
    file.close();
    WriteSysIni(1033);
    OpenWindow();

    struct Case
    {
        QAction *action;
        const char *caption, *hint;
    };
    for (const Case &c :
         {Case{window->actSave, "Keep", "Save"}, Case{window->actSetup, "Setup", "Setup"},
          Case{window->actDownLoad, "DownLoad", "DownLoad Device Records"},
          Case{window->actOriginal, "Whole chart", "Whole chart"}, Case{window->memExport, "Data as text", nullptr},
          Case{window->memBMP, "Save picture as Bmp", nullptr}}) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        EXPECT_EQ(c.action->text(), c.caption);
        if (c.hint) {
            EXPECT_EQ(c.action->toolTip(), c.hint);
        }
    }
    EXPECT_EQ(window->menuFile->title(), "File(&F)");
    // The title is SoftCaption followed by the program version in parentheses.
    EXPECT_EQ(window->windowTitle(), "Logger Desk(" + ProgramVersionText() + ")");
    // The export entries of the File menu follow their actions' states.
    window->actExport->setEnabled(false);
    // The File menu's export entry follows the action at once when the action is disabled.
    EXPECT_FALSE(window->memExport->isEnabled());
    window->UpdateActions();
    // UpdateActions enables actExport again in this state, and the menu entry follows.
    EXPECT_TRUE(window->memExport->isEnabled());
}

TEST_F(MainWindowTest, AStyleAppliesAtOnceAndSurvivesARestart)
{
    // Style code 2 selects mXp_Style.
    WriteSysIni(1033, 2);
    OpenWindow();
    EXPECT_TRUE(window->mXp_Style->isChecked());
    const QString xp = window->styleSheet();
    QStringList sheets{xp};
    // Each style button stores its code in data(). Each style gives a different style sheet,
    // collected in sheets in trigger order: xp, class, flat, office.
    for (QAction *button : {window->mClass_tyle, window->mFlat_Style, window->mOffice_Style}) {
        button->trigger();
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(PubShareInfo->InterFaceCode, button->data().toInt());
        EXPECT_FALSE(sheets.contains(window->styleSheet())) << button->objectName().toStdString();
        sheets << window->styleSheet();
    }
    // An unknown code leaves both the checked button and the sheet unchanged.
    window->ApplyBarStyle(7); // no such style: nothing changes
    EXPECT_TRUE(window->mOffice_Style->isChecked());
    EXPECT_EQ(window->styleSheet(), sheets.back());

    window->mFlat_Style->trigger();
    CloseWindow();
    // The flat style is stored as 1 and restored on the next start.
    EXPECT_EQ(SysIniValue(ProgramDir(), "InterFaceCode"), 1);
    OpenWindow();
    EXPECT_TRUE(window->mFlat_Style->isChecked());
    // sheets[2] is the flat style's sheet, the third entry.
    EXPECT_EQ(window->styleSheet(), sheets[2]);
}

TEST_F(MainWindowTest, F1OpensTheHelpDocumentWhenThereIsOne)
{
    WriteSysIni(2052);
    OpenWindow();
    QList<QUrl> opened;
    // Stubs the desktop: a viewer counts as registered, and every open is recorded and reported as
    // successful.
    window->PdfViewerKnown = [] { return true; };
    window->OpenUrl = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    // The help file does not exist yet, so F1 opens nothing.
    EXPECT_TRUE(opened.isEmpty()) << "no document, nothing opened";

    ASSERT_TRUE(QDir().mkpath(ProgramDir() + "Help"));
    // An empty file at HelpFile is enough for F1 to hand it to the desktop.
    QFile pdf(window->HelpFile);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    // F1 pressed in the chart view's tree reaches the main window's help as well.
    window->ShowDataView(0); // from inside the data views as well
    window->ChartView->tv1->setFocus();
    QTest::keyClick(static_cast<QWidget *>(window->ChartView->tv1), Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(ProgramDir() + "Help/Zr907CN.PDF"));
}

TEST_F(MainWindowTest, ProgramNameDecidesFactoryModeAndFactoryBuild)
{
    struct Case
    {
        const char *exe;
        bool factoryMode, factoryBuild;
    };
    // From these five cases: both exact-case names with the suffix and the name "Logger" turn on
    // factory mode. Only "ZR907ABC_Factory" also gives a factory build. Both spellings of
    // "ZR907ABC" alone give neither.
    for (const Case &c :
         {Case{"ZR907ABC", false, false}, Case{"zr907abc", false, false}, Case{"ZR907ABC_Factory", true, true},
          Case{"zr907abc_factory", true, false}, Case{"Logger", true, false}}) {
        SCOPED_TRACE(c.exe);
        WriteSysIni(1033);
        OpenWindow({}, QString::fromLatin1(c.exe));
        EXPECT_EQ(PubShareInfo->FactoryMode, c.factoryMode);
        EXPECT_EQ(window->actFastOffSet->isVisible(), c.factoryMode);
        EXPECT_EQ(window->Driver()->FactoryBuild, c.factoryBuild);
        // The action can be visible but stays disabled until a logger is linked.
        EXPECT_FALSE(window->actFastOffSet->isEnabled()) << "not linked";
    }
}

TEST_F(MainWindowTest, StartFailsWhenTheSharedObjectsAreTaken)
{
    WriteSysIni(1033);
    // The shared object already exists, created for another folder, before the window opens. This
    // makes the window's start fail.
    PubShareInfo = new TPubShareInfo(m_dir.filePath("Other"));
    {
        ModalAnswerer answerer;
        OpenWindow();
        EXPECT_TRUE(window->StartFailed());
        EXPECT_EQ(answerer.texts, QStringList{"Hint message not exist"});
        // The objects of the other owner are left alone, and the window closes without asking.
        EXPECT_NE(PubShareInfo, nullptr);
        EXPECT_EQ(LangIniObj, nullptr);
        window->close();
        QTest::qWait(50);
        // No close question is added: only the start message was shown.
        EXPECT_EQ(answerer.texts.size(), 1);
        CloseWindow();
    }
    EXPECT_NE(PubShareInfo, nullptr);
    // The window left the other owner's object in place, so the test frees it itself.
    delete PubShareInfo;
    PubShareInfo = nullptr;
}

TEST_F(MainWindowTest, PortActionsReportAVanishedPort)
{
    WriteSysIni(1033);
    OpenWindow();
    ModalAnswerer answerer;
    // With no serial port open, the setup action reports the port error. It opens no other dialog.
    window->actSetupExecute();
    QTest::qWait(100);
    EXPECT_EQ(answerer.texts, QStringList{"The serial port communication error, serial port does not support hot "
                                          "swappable, please restart the software!"});
    EXPECT_TRUE(answerer.otherDialogs.isEmpty());
}

TEST_F(MainWindowTest, TheChartsCloseButtonAsksThenDropsTheViewAndItsDataSets)
{
    WriteSysIni(1028);
    OpenWindow();
    window->ShowDataView(0);
    window->ChartView->AddDataSet(SampleDataSet(20, 1, "Lab1"), QString());
    QPointer<TDataChartFrm> view = window->ChartView;

    ModalAnswerer answerer;
    // The first close question is answered with 2, which keeps the view. The second is answered
    // with 1, which closes it.
    answerer.answers = {2, 1};
    view->btnClose->click();
    QTest::qWait(50);
    EXPECT_EQ(answerer.texts, QStringList{QString::fromUtf8("確定要關閉圖表視窗嗎？")});
    ASSERT_EQ(window->ChartView, view.data()) << "cancelled: the view stays";

    // Destroyed from inside its own button's click: it must go only after the click is over.
    view->btnClose->click();
    // The window drops its pointer at once, but the object is deleted later, once the click
    // handler has returned.
    EXPECT_EQ(window->ChartView, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, 5000));

    // A view opened afresh starts with no current data set and does not have Lab1.
    window->ShowDataView(1);
    ASSERT_NE(window->ChartView, nullptr);
    EXPECT_EQ(window->ChartView->CurrentDataSet(), nullptr);
    EXPECT_FALSE(window->ChartView->HasDataSet("Lab1"));
    EXPECT_EQ(window->ChartView->DataListRowCount(), 2);
}

// --- Save and Open -----------------------------------------------------------------------------------

class SaveOpenTest : public MainWindowTest
{
protected:
    // Opens an English window and replaces both file choosers. They record the folder and the
    // proposed name, and return savePath or openPath, which stay empty until a test sets them.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        WriteSysIni(1033);
        OpenWindow();
        window->ChooseSaveFile = [this](const QString &folder, const QString &proposed) {
            saveFolders << folder;
            proposedNames << proposed;
            return savePath;
        };
        window->ChooseOpenFile = [this](const QString &folder) {
            openFolders << folder;
            return openPath;
        };
    }

    QString savePath, openPath;
    QStringList saveFolders, proposedNames, openFolders;
};

TEST_F(SaveOpenTest, SaveThenOpenGivesTheSameSamplesAndTheFileModel)
{
    ModalAnswerer answerer;
    window->actSave->trigger();
    // With no view open, Save never asks for a file.
    EXPECT_TRUE(saveFolders.isEmpty()) << "no view: nothing to save";

    window->ShowDataView(0);
    const TAnalyRec original = SampleDataSet(50, 0, "Cellar");
    window->ChartView->AddDataSet(original, QString());
    const QString folder = ProgramDir() + "data/";
    savePath = folder + "cellar.log";
    window->actSave->trigger();
    ASSERT_EQ(saveFolders, QStringList{folder});
    // Saving creates the data folder when it is missing and offers the view's current name.
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the data folder is made when missing";
    EXPECT_EQ(proposedNames, QStringList{window->ChartView->CurrentName});
    QFile file(savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // 196 bytes plus 48 per sample: 196 + 48 × 50 = 2596 bytes for 50 samples.
    EXPECT_EQ(saved.size(), 196 + 48 * 50);
    EXPECT_EQ(saved.left(4), QByteArray::fromHex("01090100"));
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();

    // The same name again is refused and the file stays as it was.
    window->ChartView->AddDataSet(SampleDataSet(7, 1, "Attic"), QString());
    window->actSave->trigger();
    EXPECT_EQ(answerer.texts, QStringList{"File already exists, please rename the file name!"});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    file.close();

    // Opened again (the model of the file becomes the shared one), then refused a second time.
    PubShareInfo->DeviceModel = 2;
    answerer.texts.clear();
    openPath = savePath;
    window->actOpen->trigger();
    EXPECT_EQ(openFolders, QStringList{folder});
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();
    ASSERT_TRUE(window->ChartView->HasDataSet("cellar.log"));
    EXPECT_EQ(window->ChartView->CurrentName, "cellar.log");
    EXPECT_EQ(PubShareInfo->DeviceModel, 0);
    const TAnalyRec *opened = window->ChartView->CurrentDataSet();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->Values.size(), original.Values.size());
    // Compares the sample records byte for byte, so every field, including the doubles, comes back
    // exactly as saved.
    EXPECT_EQ(0,
              memcmp(opened->Values.data(), original.Values.data(), original.Values.size() * sizeof(TAnalyValueRec)));
    EXPECT_EQ(opened->DeviceName, original.DeviceName);
    EXPECT_EQ(window->ChartView->DataListRowCount(), 52);

    // The same file is offered again while it is already loaded.
    window->actOpen->trigger();
    EXPECT_EQ(answerer.texts, QStringList{"cellar.log File has been loaded!"});
}

TEST_F(SaveOpenTest, FilesThatCannotBeReadAddNothing)
{
    struct Case
    {
        const char *name;
        QByteArray content; // empty: the path is a folder, which cannot be opened as a file
        bool invalid;       // the language file's logFileError text; otherwise the reason
    };
    // Alters byte 2 of a well-formed file.
    QByteArray wrongType = EncodeLogFile(SampleDataSet(3, 1, "X"));
    wrongType[2] = 2;
    // 200 bytes is less than 196 + 48 × 3 = 340, the size of a full three-sample file.
    const QByteArray truncated = EncodeLogFile(SampleDataSet(3, 1, "X")).left(200);
    for (const Case &c : {Case{"wrongtype.log", wrongType, true}, Case{"short.log", truncated, true},
                          Case{"folder.log", QByteArray(), false}}) {
        SCOPED_TRACE(c.name);
        openPath = ProgramDir() + c.name;
        // An empty content stands for a folder created at the path.
        if (c.content.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(openPath));
        } else {
            QFile file(openPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        ModalAnswerer answerer;
        window->actOpen->trigger();
        ASSERT_EQ(answerer.texts.size(), 1);
        if (c.invalid)
            EXPECT_EQ(answerer.texts.front(), LangIniObj->logFileError);
        else
            EXPECT_TRUE(answerer.texts.front().startsWith("Cannot open")) << answerer.texts.front().toStdString();
        // No data set is added under the file's name, and none becomes current.
        EXPECT_FALSE(window->ChartView->HasDataSet(c.name));
        EXPECT_EQ(window->ChartView->CurrentDataSet(), nullptr);
        // The status window is closed after a failed open.
        EXPECT_FALSE(MessageHintFrm && MessageHintFrm->isVisible()) << "the status window is closed";
    }
}
