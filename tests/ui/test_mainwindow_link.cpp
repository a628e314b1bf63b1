// The main window against the emulated logger, through a real pseudo-terminal: connecting,
// downloading into the data views, and the logger being pulled out.
#include "MainTestUtil.h"

#include "SimProcess.h"
#include "uDataChart.h"
#include "uDataStatistics.h"
#include "uLangIniObj.h"
#include "uSelectPort.h"
#include "uTextFormat.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QTreeWidget>

#include <qcustomplot.h>

namespace {

constexpr int kWaitMs = 30000; // generous: the machines running the tests are shared

class MainLinkTest : public MainWindowTest
{
protected:
    // Connect, then the logger's information: the link-dependent actions come on.
    bool Connect()
    {
        window->actConn->trigger();
        return QTest::qWaitFor([this] { return window->actDownLoad->isEnabled(); }, kWaitMs);
    }
};

} // namespace

TEST_F(MainLinkTest, DownloadFillsTheViewsAndSuspendsTheActionsMeanwhile)
{
    // Paced at the line speed, 3000 samples take about three seconds to arrive: long enough to
    // try every action while the download runs.
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--name", "Lab1", "--samples", "3000", "--interval", "30"}))
        << sim.ErrorText().toStdString();
    WriteSysIni(1033);
    ModalAnswerer answerer;
    OpenWindow({sim.LinkPath()});
    ASSERT_FALSE(window->StartFailed());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_FALSE(window->actDownLoad->isEnabled());

    ASSERT_TRUE(Connect()) << answerer.texts.join(" | ").toStdString();
    EXPECT_TRUE(window->actDownLoad->isEnabled());
    EXPECT_FALSE(window->actConn->isVisible());
    EXPECT_TRUE(window->actDisConn->isVisible());
    EXPECT_EQ(window->staConnHint->text(), "Connected");
    EXPECT_TRUE(window->windowTitle().endsWith(':' + sim.LinkPath()));

    window->actDownLoad->trigger();
    ASSERT_TRUE(window->ActionsSuspended());
    EXPECT_FALSE(window->dxToolBar->isEnabled());
    // Nothing the user starts runs now: no view, no dialog, no question, no language change.
    for (QAction *action : window->findChildren<QAction *>())
        action->trigger();
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(window->ChartView, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();
    EXPECT_TRUE(answerer.otherDialogs.isEmpty());
    EXPECT_EQ(PubShareInfo->NextLangCode, 1033);
    EXPECT_EQ(PubShareInfo->InterFaceCode, 2);
    EXPECT_TRUE(window->mXp_Style->isChecked());
    EXPECT_TRUE(window->Linked()) << "the disconnect action ran";

    ASSERT_TRUE(QTest::qWaitFor([this] { return window->ChartView && window->ChartView->CurrentDataSet(); }, kWaitMs))
        << answerer.texts.join(" | ").toStdString();
    EXPECT_FALSE(window->ActionsSuspended());
    EXPECT_TRUE(window->menuBar()->isEnabled());
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();

    TDataChartFrm *view = window->ChartView;
    const TAnalyRec &set = *view->CurrentDataSet();
    const int n = static_cast<int>(set.Values.size());
    EXPECT_EQ(n, 3000);
    EXPECT_EQ(set.Model, 1);
    EXPECT_EQ(PubShareInfo->DeviceModel, 1);
    EXPECT_TRUE(QRegularExpression("^Lab1_\\d{8}_\\d{6}\\.log$").match(view->CurrentName).hasMatch())
        << view->CurrentName.toStdString();
    EXPECT_TRUE(view->HasDataSet("Lab1"));
    EXPECT_TRUE(view->HasDataSet(view->CurrentName));
    EXPECT_EQ(view->DataListRowCount(), n + 2);
    EXPECT_EQ(view->DataListCell(n, 0), "  " + QString::number(n));
    EXPECT_EQ(view->DataListCell(n + 1, 0), "");
    for (int tag = 1; tag <= 5; ++tag)
        EXPECT_EQ(view->Series(tag)->data()->size(), n) << "series " << tag;

    // The subtitle shows what the one statistics routine computes for these samples.
    TAnalyRec expected = set;
    ComputeStatistics(expected);
    const TLangIniObj &lang = *LangIniObj;
    const QString subtitle = view->ChartSubTitle();
    EXPECT_TRUE(subtitle.section('\n', 0, 0).contains(QString::number(expected.Count))) << subtitle.toStdString();
    for (const double value : {expected.MaxC, expected.MinC, expected.MaxRH, expected.MinRH, expected.MaxDP,
                               expected.MinDP, expected.MaxF, expected.MinF}) {
        EXPECT_TRUE(subtitle.contains(FormatText(lang.maxValue, {value}).section(':', 1).trimmed()))
            << value << " in " << subtitle.toStdString();
    }
    for (const double avg : {expected.AvgC, expected.AvgRH, expected.AvgF})
        EXPECT_TRUE(subtitle.contains(FormatText(lang.avgValue, {avg}).trimmed())) << avg;

    // A second download: the view, which exists now, takes no input until the data set lands.
    window->actDownLoad->trigger();
    ASSERT_TRUE(window->ActionsSuspended());
    EXPECT_FALSE(view->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->ActionsSuspended(); }, kWaitMs));
    EXPECT_TRUE(window->ChartView->isEnabled());
}

TEST_F(MainLinkTest, PullingTheLoggerOutDisablesConnectUntilRestart)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "A", "--samples", "10", "--no-pacing"})) << sim.ErrorText().toStdString();
    WriteSysIni(2052);
    ModalAnswerer answerer;
    OpenWindow({sim.LinkPath()});
    ASSERT_TRUE(Connect()) << answerer.texts.join(" | ").toStdString();

    ASSERT_EQ(sim.Command("unplug"), "OK");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Linked(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, kWaitMs));
    EXPECT_EQ(answerer.texts.front(), QString::fromUtf8("设备已断开,程序未正常关闭,请重新启动程序"));
    EXPECT_FALSE(window->actConn->isEnabled());
    EXPECT_TRUE(window->actConn->isVisible());
    EXPECT_FALSE(window->actDownLoad->isEnabled());
    EXPECT_FALSE(window->actDisConn->isVisible());

    // Pressing Connect again does nothing at all (the disabled action cannot be triggered, and
    // the link refuses too).
    answerer.texts.clear();
    window->Driver()->actConnExecute();
    QTest::qWait(200);
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();
    EXPECT_FALSE(window->Linked());
}

TEST_F(MainLinkTest, TwoLoggersOfferAChoiceOfPort)
{
    TSimProcess first, second;
    ASSERT_TRUE(first.Start({"--no-pacing", "--samples", "5"})) << first.ErrorText().toStdString();
    ASSERT_TRUE(second.Start({"--no-pacing", "--samples", "5"})) << second.ErrorText().toStdString();
    WriteSysIni(1028);
    OpenWindow({first.LinkPath(), second.LinkPath()});

    // The user picks the second port from the list.
    QStringList offered;
    QString label;
    AnswerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TSelectPortFrm *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select CommPort...");
        label = dialog->lbl1->text();
        for (int i = 0; i < dialog->cbb1->count(); ++i)
            offered << dialog->cbb1->itemText(i);
        EXPECT_EQ(dialog->cbb1->currentIndex(), -1);
        QTest::keyClick(dialog->cbb1, Qt::Key_Down); // typing chooses nothing
        EXPECT_EQ(dialog->cbb1->currentIndex(), -1);
        dialog->cbb1->setCurrentIndex(1);
        dialog->btn1->click();
    });
    ASSERT_TRUE(Connect());
    EXPECT_EQ(offered, QStringList({first.LinkPath(), second.LinkPath()}));
    EXPECT_EQ(label, QString::fromUtf8("請選擇串口:"));
    EXPECT_EQ(window->Driver()->PortName, second.LinkPath());
}

TEST_F(MainLinkTest, ClosingDuringADownloadEndsItQuietly)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--samples", "3000"})) << sim.ErrorText().toStdString();
    WriteSysIni(1033);
    ModalAnswerer answerer; // answers OK, to the exit question too
    OpenWindow({sim.LinkPath()});
    ASSERT_TRUE(Connect()) << answerer.texts.join(" | ").toStdString();

    window->actDownLoad->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return MessageHintFrm && MessageHintFrm->isVisible(); }, kWaitMs));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(answerer.texts, QStringList{"Are you sure exit program ?"});
    // The status window goes with the exchange, and no resend or failure message follows.
    EXPECT_FALSE(MessageHintFrm->isVisible());
    EXPECT_FALSE(MessageHintFrm->testAttribute(Qt::WA_QuitOnClose));
    QTest::qWait(2500);
    EXPECT_EQ(answerer.texts, QStringList{"Are you sure exit program ?"});
    EXPECT_FALSE(MessageHintFrm->isVisible());
}
