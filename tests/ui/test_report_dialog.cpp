// "Report..." from the user's side: when it can be used, where the dialog's limits come from,
// the PDF it saves, what it keeps for the next report, and the dialog in each language.
#include "MainTestUtil.h"

#include "IniFile.h"
#include "uLogFile.h"
#include "uReportDlg.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QToolButton>

namespace {

// A ZR907B logger that went above 8 °C once, for four samples.
TAnalyRec TripDataSet(const char *device)
{
    // Thirty samples spaced 1/1440 apart from the start time. Indices 10 to 13 read 9.5 °C and the
    // rest 5.0, all at 60 % humidity. Dew point is t - 4 and Fahrenheit is t * 9 / 5 + 32, so 9.5
    // gives 5.5 and 49.1. Count is set to match Values.
    TAnalyRec rec;
    rec.Model = ModelZR907B;
    rec.DeviceName = device;
    const TDateTime start = *EncodeDateTime(2024, 2, 1, 6, 0, 0);
    for (int i = 0; i < 30; ++i) {
        const double t = i >= 10 && i < 14 ? 9.5 : 5.0;
        rec.Values.push_back({start + i / 1440.0, t, 60, 0, Round1(t - 4), Round1(t * 9 / 5 + 32)});
    }
    rec.Count = 30;
    return rec;
}

QString PdfText(const QString &pdf)
{
    // pdftotext writes the layout text to standard output ("-"). A timeout or a nonzero exit
    // records a failure, but the output read so far is still returned. simplified() collapses the
    // layout spacing, so phrases can be matched across gaps.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        ADD_FAILURE() << "pdftotext failed (scripts/deps.sh installs poppler-utils)";
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

class ReportDialogTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        // Restores the file chooser that a test body replaced, before the base teardown runs.
        ChooseReportFile = m_savedChooser;
        MainWindowTest::TearDown();
    }

    // Runs the action and hands the dialog to `answer`, which must close it.
    void RunReport(std::function<void(TReportDlg *)> answer)
    {
        // The handler must be installed before trigger because the dialog runs modally. seen
        // proves the action actually opened a TReportDlg.
        bool seen = false;
        AnswerModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TReportDlg *>(modal);
            ASSERT_NE(dialog, nullptr) << modal->objectName().toStdString();
            seen = true;
            answer(dialog);
        });
        window->actReport->trigger();
        EXPECT_TRUE(seen);
    }

    // Taken when the fixture is constructed, before any test body replaces the hook.
    decltype(ChooseReportFile) m_savedChooser = ChooseReportFile;
};

TEST_F(ReportDialogTest, EnabledOnlyWhileADataSetIsShown)
{
    WriteSysIni(1033);
    OpenWindow();
    // With no view open the action is off, and a view without a data set leaves it off too.
    EXPECT_FALSE(window->actReport->isEnabled());
    window->ShowDataView(0);
    EXPECT_FALSE(window->actReport->isEnabled()) << "a view without a data set";
    auto *button = window->ChartView->findChild<QToolButton *>(QStringLiteral("btnReport"));
    ASSERT_NE(button, nullptr) << "the chart panel's own button";
    // The chart panel's button carries the same action, so it is enabled and disabled along with
    // it.
    EXPECT_EQ(button->defaultAction(), window->actReport);

    window->ChartView->AddDataSet(TripDataSet("Lab1"), QString());
    EXPECT_TRUE(window->actReport->isEnabled());
    EXPECT_EQ(window->actReport->text(), QStringLiteral("Report..."));

    // Closing the view asks a question that the answerer accepts. The action turns off after that,
    // possibly later in the event loop, hence the wait.
    ModalAnswerer answerer; // OK to the closing question
    window->ChartView->btnClose->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->actReport->isEnabled(); }, 5000));
}

TEST_F(ReportDialogTest, SavesThePdfAndKeepsTheLimitsForTheLogger)
{
    WriteSysIni(2052);
    OpenWindow();
    window->ShowDataView(0);
    window->ChartView->AddDataSet(TripDataSet("Lab1"), QString());
    // Captured before the report so the proposed PDF name can be derived from it.
    const QString name = window->ChartView->CurrentName; // Lab1_<date>_<time>.log

    QString proposed;
    const QString pdf = ProgramDir() + QStringLiteral("trip.pdf");
    // Stands in for the save dialog. It records the proposed name, checks that the folder offered
    // is the program's data folder, and returns a fixed path.
    ChooseReportFile = [&](QWidget *, const QString &folder, const QString &proposedName) {
        proposed = proposedName;
        EXPECT_EQ(QDir(folder), QDir(ProgramDir() + QStringLiteral("data")));
        return pdf;
    };
    // Records the bar's maximum whenever its value changes; one data set means a maximum of 1.
    int progressMax = 0;
    RunReport([&](TReportDlg *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("数据记录报告"));
        // Nothing kept and no logger connected: every limit starts off.
        for (QCheckBox *box : {dialog->chkTempHigh, dialog->chkTempLow, dialog->chkHumiHigh, dialog->chkHumiLow})
            EXPECT_FALSE(box->isChecked());
        dialog->chkTempHigh->setChecked(true);
        dialog->edtTempHigh->setValue(8.0);
        dialog->edtTitle->setText(QStringLiteral("Shipment 4711"));
        dialog->memNote->setPlainText(QStringLiteral("Pallet 3"));
        QObject::connect(dialog->prgWrite, &QProgressBar::valueChanged,
                         [&](int) { progressMax = dialog->prgWrite->maximum(); });
        dialog->btnSave->click();
    });
    // The proposed name is the data set's name with its four-character ".log" replaced by ".pdf".
    EXPECT_EQ(proposed, name.chopped(4) + QStringLiteral(".pdf"));
    EXPECT_EQ(progressMax, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = PdfText(pdf);
    // The 9.5 °C samples exceed the 8.0 high limit, so the PDF must carry the limit line and the
    // failing verdict along with the title, note and device.
    for (const char *expected : {"Shipment 4711", "Pallet 3", "Lab1", "温度上限 8.0 °C", "不合格"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The next report of Lab1 starts with what was used.
    const IniFile kept(ReportSettingsFile(ProgramDir() + QStringLiteral("SystemIni")));
    EXPECT_TRUE(kept.Exists());
    // A second report of the same logger starts from the kept limits: high on at 8.0, low still
    // off.
    RunReport([&](TReportDlg *dialog) {
        EXPECT_TRUE(dialog->chkTempHigh->isChecked());
        EXPECT_EQ(dialog->edtTempHigh->value(), 8.0);
        EXPECT_FALSE(dialog->chkTempLow->isChecked());
        dialog->btnCancel->click();
    });
}

TEST_F(ReportDialogTest, TheConnectedLoggersOwnLimitsComeFirst)
{
    WriteSysIni(1033);
    OpenWindow();
    window->ShowDataView(0);
    // Fakes a connected logger by filling DeviceInfo and setting Linked directly, with no link
    // behind it.
    TDeviceInfo &info = window->Driver()->Cmd.DeviceInfo;
    info.DeviceName = QStringLiteral("Lab1");
    info.Ch1High = 30;
    info.Ch1Low = -5;
    info.Ch2High = 90;
    info.Ch2Low = 10;
    window->Driver()->Linked = true;

    const struct
    {
        const char *device;
        bool fromLogger;
    } cases[] = {{"Lab1", true}, {"Freezer", false}};
    // Lab1 matches the connected logger's name, so its limits of 30, -5, 90 and 10 are filled in.
    // Freezer does not match, and with nothing kept every limit stays off.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        window->ChartView->AddDataSet(TripDataSet(c.device), QString());
        RunReport([&](TReportDlg *dialog) {
            EXPECT_EQ(dialog->chkTempHigh->isChecked(), c.fromLogger);
            EXPECT_EQ(dialog->chkHumiLow->isChecked(), c.fromLogger);
            if (c.fromLogger) {
                EXPECT_EQ(dialog->edtTempHigh->value(), 30.0);
                EXPECT_EQ(dialog->edtTempLow->value(), -5.0);
                EXPECT_EQ(dialog->edtHumiHigh->value(), 90.0);
                EXPECT_EQ(dialog->edtHumiLow->value(), 10.0);
            }
            dialog->btnCancel->click();
        });
    }
    // Linked is reset before the window is torn down.
    window->Driver()->Linked = false;
}

// A high limit at or below its low limit is refused with the dialog's message; nothing is
// written and the dialog stays open for the correction.
TEST_F(ReportDialogTest, InvertedLimitsAreRefused)
{
    WriteSysIni(1033);
    OpenWindow();
    window->ShowDataView(0);
    window->ChartView->AddDataSet(TripDataSet("Lab1"), QString());
    bool asked = false;
    // Records whether a file was asked for; the refusal must come before that point.
    ChooseReportFile = [&](QWidget *, const QString &, const QString &) {
        asked = true;
        return QString();
    };
    QStringList messages;
    RunReport([&](TReportDlg *dialog) {
        // High and low both at 5.0 is refused on Save. Then temperature is corrected and humidity
        // is inverted (30 high, 70 low), which Preview refuses too, so both buttons run the check.
        dialog->chkTempHigh->setChecked(true);
        dialog->edtTempHigh->setValue(5.0);
        dialog->chkTempLow->setChecked(true);
        dialog->edtTempLow->setValue(5.0);
        // Created inside the handler so it answers, and records, the refusals raised while this
        // dialog is open.
        ModalAnswerer answerer;
        dialog->btnSave->click();
        dialog->edtTempLow->setValue(2.0);
        dialog->chkHumiHigh->setChecked(true);
        dialog->edtHumiHigh->setValue(30.0);
        dialog->chkHumiLow->setChecked(true);
        dialog->edtHumiLow->setValue(70.0);
        dialog->btnPreview->click();
        messages = answerer.texts;
        EXPECT_TRUE(dialog->isVisible());
        dialog->btnCancel->click();
    });
    EXPECT_FALSE(asked);
    // The expected refusal is read from the same language file the dialog uses, once for each
    // button.
    const QString refusal = LoadReportTexts(ProgramDir() + QStringLiteral("SystemIni/lang/1033.ini")).LimitsInverted;
    EXPECT_EQ(messages, QStringList({refusal, refusal}));
}

// The footer's digest: of the file's own bytes for a data set opened from a file (here one
// written by another program, with its own statistics and bytes after the data set), "not
// saved yet" with the digest of the file Save would write for a fresh download, and of the
// saved file once it is saved.
TEST_F(ReportDialogTest, FingerprintFollowsTheFileTheDataSetCameFrom)
{
    WriteSysIni(1033);
    OpenWindow();
    window->ShowDataView(0);
    // Lower-case hex SHA-256 of a file's bytes, in the form the report footer is compared against.
    const auto sha256 = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
                   : QString();
    };
    // Points the chooser at pdf, saves a report of the current data set, and returns the PDF's
    // text.
    const auto reportText = [&](const QString &pdf) {
        ChooseReportFile = [&](QWidget *, const QString &, const QString &) { return pdf; };
        RunReport([&](TReportDlg *dialog) { dialog->btnSave->click(); });
        return PdfText(pdf);
    };

    // The altered MaxC, the other SetName and the trailing bytes make the file differ from a
    // re-encoding of the data set. The footer must therefore hash the file as it is on disk.
    TAnalyRec foreign = TripDataSet("Lab2");
    foreign.MaxC = 99;
    foreign.SetName = "named by another program";
    const QString log = ProgramDir() + QStringLiteral("copied under a new name.log");
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(EncodeLogFile(foreign) + QByteArray("bytes after the data set"));
    }
    window->OpenDataFile(log);
    QString text = reportText(ProgramDir() + QStringLiteral("opened.pdf"));
    EXPECT_TRUE(text.contains(sha256(log))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Not saved yet")));

    // A fresh data set has no file, so the footer says "Not saved yet" and shows the digest of the
    // EncodeLogFile image that Save would write.
    window->ChartView->AddDataSet(TripDataSet("Lab1"), QString());
    const QByteArray image = EncodeLogFile(*window->ChartView->CurrentDataSet());
    text = reportText(ProgramDir() + QStringLiteral("download.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Not saved yet"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex())));

    const QString saved = ProgramDir() + QStringLiteral("saved.log");
    // Replaces the save dialog so actSave writes straight to saved.
    window->ChooseSaveFile = [&](const QString &, const QString &) { return saved; };
    window->actSave->trigger();
    ASSERT_TRUE(QFile::exists(saved));
    text = reportText(ProgramDir() + QStringLiteral("saved.pdf"));
    EXPECT_TRUE(text.contains(sha256(saved))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Not saved yet")));
}

// The dialog in each language, kept as a picture with ZR907_UI_SNAPSHOT: every text is the
// language's own and fits.
class ReportDialogLanguageTest : public ReportDialogTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ReportDialogLanguageTest, TextsOfTheLanguage)
{
    WriteSysIni(GetParam());
    OpenWindow();
    window->ShowDataView(0);
    TAnalyRec modelA = TripDataSet("Cellar");
    // Model A is used so the test can check that the humidity limits are off.
    modelA.Model = ModelZR907A;
    window->ChartView->AddDataSet(modelA, QString());
    // The expected button texts come from the language file for the same code.
    const TReportTexts texts = LoadReportTexts(ProgramDir() + QStringLiteral("SystemIni/lang/%1.ini").arg(GetParam()));
    RunReport([&](TReportDlg *dialog) {
        EXPECT_EQ(dialog->btnSave->text(), texts.SavePdf);
        EXPECT_EQ(dialog->chkSamples->text(), texts.IncludeSamples);
        // A model A logger measures no humidity: its limits cannot be switched on.
        EXPECT_FALSE(dialog->chkHumiHigh->isEnabled());
        EXPECT_FALSE(dialog->chkHumiHigh->isChecked());
        // Every child widget is at least as wide as its minimum size hint, which shows each text
        // fits.
        for (QWidget *w : dialog->findChildren<QWidget *>())
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->metaObject()->className();
        // Pictures of the window and the dialog are saved only when ZR907_UI_SNAPSHOT names a
        // folder.
        if (qEnvironmentVariableIsSet("ZR907_UI_SNAPSHOT"))
            window->grab().save(qEnvironmentVariable("ZR907_UI_SNAPSHOT") +
                                QStringLiteral("/report-window-%1.png").arg(GetParam()));
        if (qEnvironmentVariableIsSet("ZR907_UI_SNAPSHOT"))
            dialog->grab().save(qEnvironmentVariable("ZR907_UI_SNAPSHOT") +
                                QStringLiteral("/report-dialog-%1.png").arg(GetParam()));
        dialog->btnCancel->click();
    });
}

// Each instance is named by its language code.
INSTANTIATE_TEST_SUITE_P(Languages, ReportDialogLanguageTest, ::testing::Values(1033, 2052, 1028),
                         [](const auto &info) { return std::to_string(info.param); });

} // namespace
