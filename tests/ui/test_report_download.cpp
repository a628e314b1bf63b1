// A trip report as a user makes one: download from the emulated logger, then "Report...":
// the dialog offers the logger's own alarm limits and the PDF names the logger.
#include "MainTestUtil.h"

#include "SimProcess.h"
#include "uReportDlg.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QProcess>

namespace {

constexpr int kWaitMs = 30000; // generous: the machines running the tests are shared

TEST_F(MainWindowTest, ReportOfADownloadCarriesTheLoggersLimits)
{
    TSimProcess sim;
    // The name and sample count given here are what the text checks at the end look for in the
    // PDF.
    ASSERT_TRUE(sim.Start({"--model", "B", "--name", "Truck7", "--samples", "600", "--no-pacing"}))
        << sim.ErrorText().toStdString();
    WriteSysIni(1028);
    OpenWindow({sim.LinkPath()});
    ASSERT_FALSE(window->StartFailed());
    {
        // The block limits this answerer to the connect and download confirmations; it is gone
        // before AnswerModal takes over the report dialog below.
        ModalAnswerer answerer; // the confirmations after the exchanges
        window->actConn->trigger();
        // The download action is triggered only once connecting has enabled it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->actDownLoad->isEnabled(); }, kWaitMs));
        window->actDownLoad->trigger();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->ChartView && window->ChartView->CurrentDataSet(); }, kWaitMs));
        // Waiting until actions are no longer suspended lets the enabled state of actReport settle
        // before it is checked.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->ActionsSuspended(); }, kWaitMs));
    }
    ASSERT_TRUE(window->actReport->isEnabled());
    const TDeviceInfo &info = window->Driver()->Cmd.DeviceInfo;

    const QString pdf = ProgramDir() + QStringLiteral("truck7.pdf");
    // The file chooser is swapped for one that returns a fixed path, so no save dialog appears;
    // the saved chooser is put back once the report action returns.
    const auto saved = ChooseReportFile;
    ChooseReportFile = [&](QWidget *, const QString &, const QString &) { return pdf; };
    bool seen = false;
    // The callback runs when the report action opens its dialog modally; `seen` shows it ran. The
    // limits offered must equal those read from the logger's device info.
    AnswerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TReportDlg *>(modal);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_TRUE(dialog->chkTempHigh->isChecked());
        EXPECT_EQ(dialog->edtTempHigh->value(), info.Ch1High);
        EXPECT_EQ(dialog->edtTempLow->value(), info.Ch1Low);
        EXPECT_EQ(dialog->edtHumiHigh->value(), info.Ch2High);
        EXPECT_EQ(dialog->edtHumiLow->value(), info.Ch2Low);
        // Ticking the samples option puts the sample table in the PDF, which the check for "600"
        // relies on.
        dialog->chkSamples->setChecked(true);
        dialog->btnSave->click();
    });
    window->actReport->trigger();
    ChooseReportFile = saved;
    ASSERT_TRUE(seen);

    QProcess text;
    // With "-" as the output file, pdftotext writes the extracted text to standard output.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("Truck7")));
    EXPECT_TRUE(content.contains(QString::fromUtf8("數據記錄報告")));
    EXPECT_TRUE(content.contains(QStringLiteral("600"))) << "the last row of the sample table";
}

} // namespace
