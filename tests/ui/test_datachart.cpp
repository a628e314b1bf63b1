// The data/chart view: data sets in the tree, the data list, the chart, its statistics and
// titles, the query, switching and the cursor read-out.
#include "ChartTestUtil.h"

#include "uBusyCursor.h"
#include "uDataListModel.h"
#include "uDataStatistics.h"
#include "uFilter.h"
#include "uMessageHint.h"
#include "uTextFormat.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <qcustomplot.h>

#include <memory>

namespace {

class DataChartTest : public ChartViewTest
{
protected:
    // Shows the view and lets the chart lay itself out, so that pixels map to the final axes.
    void ShowLaidOut()
    {
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
        View->RefreshChart();
    }

    // Selects a node and double-clicks it as the user would.
    void DoubleClick(const QString &text)
    {
        QTreeWidgetItem *node = TDataChartFrm::FindTreeNode(View->tv1, text);
        ASSERT_NE(node, nullptr) << text.toStdString();
        View->tv1->setCurrentItem(node);
        View->tv1DblClick();
    }

    // The subtitle the view must show for a data set whose statistics are already computed.
    static QStringList ExpectedChannelFigures(const TAnalyRec &set)
    {
        const auto f = [](double v) { return FormatText(QStringLiteral("%6.1f"), {v}); };
        return {f(set.MaxC),  f(set.MinC),  f(set.AvgC), f(set.MaxRH), f(set.MinRH),
                f(set.AvgRH), f(set.MaxP),  f(set.MinP), f(set.AvgP),  f(set.MaxDP),
                f(set.MinDP), f(set.AvgDP), f(set.MaxF), f(set.MinF),  f(set.AvgF)};
    }

    // The figures the subtitle shows, in line order (°C, %RH, hPa, DP, °F; max, min, mean).
    QStringList SubtitleFigures() const
    {
        QStringList figures;
        const QStringList lines = View->ChartSubTitle().split(QLatin1Char('\n'));
        static const QRegularExpression number(QStringLiteral(":\\s*(-?\\d+\\.\\d)"));
        for (int i = 1; i < lines.size(); ++i)
            for (auto it = number.globalMatch(lines[i]); it.hasNext();)
                figures << FormatText(QStringLiteral("%6.1f"), {it.next().captured(1).toDouble()});
        return figures;
    }
};

TEST_F(DataChartTest, StartsEmptyWithTheRootOnly)
{
    MakeView();
    EXPECT_EQ(View->tv1->topLevelItemCount(), 1);
    EXPECT_EQ(View->tv1->topLevelItem(0)->text(0), "Log Files");
    EXPECT_TRUE(View->tv1->topLevelItem(0)->font(0).bold());
    EXPECT_EQ(View->DataListRowCount(), 2);
    EXPECT_EQ(View->DataListCell(0, 0), "  NO.");
    EXPECT_EQ(View->DataListCell(0, 1), LangIniObj->Datecol);
    EXPECT_EQ(View->DataListCell(1, 0), "");
    EXPECT_EQ(View->CurrentDataSet(), nullptr);
    EXPECT_EQ(View->ChartTitle(), "TChart");
    EXPECT_TRUE(View->tv1->isHidden());
    EXPECT_TRUE(View->StringGrid1->isHidden());
    View->ShowView(1);
    EXPECT_TRUE(View->tv1->isHidden());
    EXPECT_FALSE(View->StringGrid1->isHidden());
    View->ShowView(0);
    EXPECT_FALSE(View->tv1->isHidden());
    EXPECT_TRUE(View->StringGrid1->isHidden());
    for (QCheckBox *box : {View->chkC, View->chkRh, View->chkDp, View->chkPha, View->ChkF, View->chkSelAll})
        EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(View->ReadoutLabel->isVisible());
    EXPECT_TRUE(View->btnZoom->isHidden());
    EXPECT_TRUE(View->chkViewTips->isHidden());

    // The close button asks the main window, which decides.
    View->btnClose->click();
    EXPECT_EQ(Host.CloseRequests, 1);
}

TEST_F(DataChartTest, FreshDownloadIsListedPlottedAndSummarised)
{
    MakeView();
    const int n = 300;
    const TAnalyRec download = MakeDataSet("Lab1", ModelZR907C, n);
    const QDateTime before = QDateTime::currentDateTime();
    View->AddDataSet(download, QString());

    // Node under its logger, named after the logger and the moment of the download.
    QTreeWidgetItem *root = View->tv1->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem *logger = root->child(0);
    EXPECT_EQ(logger->text(0), "Lab1");
    ASSERT_EQ(logger->childCount(), 1);
    const QString name = logger->child(0)->text(0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lab1_\\d{8}_\\d{6}\\.log$")).match(name).hasMatch())
        << name.toStdString();
    const QDateTime stamp = QDateTime::fromString(name.mid(5, 15), QStringLiteral("yyyyMMdd_HHmmss"));
    EXPECT_LE(std::abs(stamp.secsTo(before)), 2);
    EXPECT_EQ(View->CurrentName, name);
    EXPECT_TRUE(View->HasDataSet(name));
    EXPECT_EQ(logger->child(0), View->tv1->currentItem());

    // The data list: n + 2 rows, numbered from "  1", the last row empty.
    ASSERT_EQ(View->DataListRowCount(), n + 2);
    for (int row = 1; row <= n; ++row)
        ASSERT_EQ(View->DataListCell(row, 0), QStringLiteral("  %1").arg(row));
    for (int col = 0; col < 7; ++col)
        EXPECT_EQ(View->DataListCell(n + 1, col), "");
    EXPECT_EQ(View->DataListCell(1, 1), "2024-01-31 08:00:00");
    EXPECT_EQ(View->DataListCell(2, 1), "2024-01-31 08:01:00");
    EXPECT_EQ(View->DataListCell(1, 2), "-5.3");
    EXPECT_EQ(View->DataListCell(2, 2), "23.6");
    EXPECT_EQ(View->DataListCell(1, 4), "1000.0");
    EXPECT_EQ(View->DataListCell(2, 6), FormatFloat0_0(download.Values[1].TempF));

    // Five series, one point per sample at X = the sample's index.
    for (int tag = 1; tag <= 5; ++tag) {
        ASSERT_EQ(View->Series(tag)->dataCount(), n);
        EXPECT_EQ(View->Series(tag)->data()->at(7)->key, 7);
        EXPECT_TRUE(View->Series(tag)->visible());
    }
    EXPECT_DOUBLE_EQ(View->Series4->data()->at(3)->value, download.Values[3].Pressure);
    EXPECT_EQ(View->Series4->valueAxis(), View->Chart1->yAxis2);
    EXPECT_EQ(View->Series1->valueAxis(), View->Chart1->yAxis);

    // The statistics are those of the one shared computation, shown in the subtitle.
    TAnalyRec expected = download;
    ComputeStatistics(expected);
    const TAnalyRec *own = View->CurrentDataSet();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &download);
    for (auto field : {&TAnalyRec::MaxC, &TAnalyRec::MinC, &TAnalyRec::AvgC, &TAnalyRec::MaxRH, &TAnalyRec::AvgP,
                       &TAnalyRec::MinDP, &TAnalyRec::AvgF, &TAnalyRec::StartTime, &TAnalyRec::EndTime})
        EXPECT_EQ(own->*field, expected.*field);
    EXPECT_EQ(own->Count, n);
    EXPECT_EQ(own->SetName, name.toUtf8());
    EXPECT_EQ(SubtitleFigures(), ExpectedChannelFigures(expected));

    EXPECT_EQ(View->ChartTitle(), FormatText(LangIniObj->ChartCap, {QStringLiteral("Lab1")}) + "(" + name + ")");
    const QStringList lines = View->ChartSubTitle().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0],
              FormatText(LangIniObj->ChartSubTitleA, {QString::number(n), QStringLiteral("2024-01-31 08:00:00"),
                                                      QStringLiteral("2024-01-31 12:59:00")}));
    // (Their columns are padded to drawn widths: see StatisticsColumnsLineUpInEveryLanguage.)
    EXPECT_TRUE(lines[1].startsWith(LangIniObj->ChartSubTitleB));
    EXPECT_TRUE(lines[3].startsWith(LangIniObj->ChartSubTitleE));
    EXPECT_GE(Host.Nudges, 1);
    // The status window told what was being done and is gone again, and so is the hourglass.
    ASSERT_NE(MessageHintFrm, nullptr);
    EXPECT_FALSE(MessageHintFrm->isVisible());
    EXPECT_EQ(MessageHintFrm->Message, FormatText(LangIniObj->upChartdb, {QString::number(n)}));
    EXPECT_FALSE(IsBusyCursor());
}

TEST_F(DataChartTest, TemperatureOnlyLoggerShowsCelsiusAndFahrenheit)
{
    MakeView(LangEnglish, ModelZR907A);
    View->AddDataSet(MakeDataSet("TempOnly", ModelZR907A, 20), QStringLiteral("a.log"));
    const bool shown[6] = {false, true, false, false, false, true};
    for (int tag = 1; tag <= 5; ++tag) {
        EXPECT_EQ(View->Series(tag)->visible(), shown[tag]) << tag;
        EXPECT_EQ(View->SeriesBox(tag)->isChecked(), shown[tag]) << tag;
    }
    EXPECT_FALSE(View->chkSelAll->isChecked());
    const QStringList lines = View->ChartSubTitle().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[2].contains(FormatText(LangIniObj->maxValue, {0.0})));

    // A temperature and humidity logger brings humidity and dew point back, not pressure.
    PubShareInfo->DeviceModel = ModelZR907B;
    View->AddDataSet(MakeDataSet("Both", ModelZR907B, 20), QStringLiteral("b.log"));
    const bool shownB[6] = {false, true, true, true, false, true};
    for (int tag = 1; tag <= 5; ++tag)
        EXPECT_EQ(View->SeriesBox(tag)->isChecked(), shownB[tag]) << tag;
    EXPECT_FALSE(View->chkSelAll->isChecked());
}

TEST_F(DataChartTest, SeriesBoxesAndSelectAllFollowEachOther)
{
    MakeView();
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 10), QStringLiteral("a.log"));
    ShowLaidOut();
    QTest::mouseClick(View->chkRh, Qt::LeftButton);
    EXPECT_FALSE(View->Series2->visible());
    EXPECT_FALSE(View->chkSelAll->isChecked());
    QTest::mouseClick(View->chkRh, Qt::LeftButton);
    EXPECT_TRUE(View->Series2->visible());
    EXPECT_TRUE(View->chkSelAll->isChecked());

    QTest::mouseClick(View->chkSelAll, Qt::LeftButton);
    for (int tag = 1; tag <= 5; ++tag) {
        EXPECT_FALSE(View->SeriesBox(tag)->isChecked());
        EXPECT_FALSE(View->Series(tag)->visible());
    }
    for (int tag = 1; tag <= 5; ++tag) {
        EXPECT_FALSE(View->chkSelAll->isChecked()) << tag;
        QTest::mouseClick(View->SeriesBox(tag), Qt::LeftButton);
    }
    EXPECT_TRUE(View->chkSelAll->isChecked());
}

TEST_F(DataChartTest, QueryKeepsPartThenNothing)
{
    MakeView();
    const int n = 100;
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, n), QStringLiteral("q.log"));
    TAnalyRec *set = View->CurrentDataSet();
    const TDateTime startBefore = set->StartTime;

    // Samples 10..29, both ends included.
    View->FilterStart = set->Values[10].Time;
    View->FilterEnd = set->Values[29].Time;
    View->ApplyFilter();
    EXPECT_TRUE(View->FilterMode);
    EXPECT_EQ(View->DataListRowCount(), 20 + 2);
    EXPECT_EQ(View->DataListCell(1, 0), "  1");
    EXPECT_EQ(View->DataListCell(1, 1), "2024-01-31 08:10:00");
    EXPECT_EQ(View->DataListCell(20, 1), "2024-01-31 08:29:00");
    EXPECT_EQ(View->Series1->dataCount(), 20);
    EXPECT_EQ(View->Series1->data()->at(0)->key, 10); // X stays the index in the whole data set
    EXPECT_EQ(set->Count, 20);
    EXPECT_EQ(set->StartTime, set->Values[10].Time);
    EXPECT_EQ(set->EndTime, set->Values[29].Time);
    EXPECT_EQ(set->Values.size(), size_t(n)); // the samples themselves stay
    TAnalyRec expected = *set;
    ComputeStatistics(expected, TTimeRange{set->Values[10].Time, set->Values[29].Time});
    EXPECT_EQ(set->AvgC, expected.AvgC);
    EXPECT_EQ(SubtitleFigures(), ExpectedChannelFigures(expected));
    EXPECT_TRUE(View->ChartSubTitle().startsWith(
        FormatText(LangIniObj->ChartSubTitleA, {QStringLiteral("20")}).section(',', 0, 0)));

    // A range after the last sample: nothing shown, the statistics 0, the times unchanged.
    const TDateTime endBefore = set->EndTime;
    View->FilterStart = set->Values[n - 1].Time + 1;
    View->FilterEnd = View->FilterStart + 1;
    View->ApplyFilter();
    EXPECT_EQ(View->DataListRowCount(), 2);
    EXPECT_EQ(View->Series1->dataCount(), 0);
    EXPECT_EQ(set->Count, 0);
    EXPECT_EQ(set->MaxC, 0);
    EXPECT_EQ(set->AvgF, 0);
    EXPECT_EQ(set->StartTime, set->Values[10].Time);
    EXPECT_EQ(set->EndTime, endBefore);
    EXPECT_NE(startBefore, set->StartTime);
    const QStringList lines = View->ChartSubTitle().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].contains("08:10:00")) << lines[0].toStdString();
    for (const QString &figure : SubtitleFigures())
        EXPECT_EQ(figure.trimmed(), "0.0");
}

TEST_F(DataChartTest, QueryDialogOffersTheDataSetRangeAndAppliesFilter)
{
    MakeView();
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 60), QStringLiteral("q.log"));
    TDateTime offeredStart = 0, offeredEnd = 0;
    AnswerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFilterFrm *>(modal);
        ASSERT_NE(dialog, nullptr);
        offeredStart = dialog->StartTime();
        offeredEnd = dialog->EndTime();
        dialog->dtp1->setDateTime(QDateTime(QDate(2024, 1, 31), QTime(8, 30, 0), Qt::UTC));
        dialog->btnFilter->click();
    });
    EXPECT_TRUE(View->ExecQuery());
    EXPECT_EQ(offeredStart, View->FirstTime);
    EXPECT_EQ(offeredEnd, View->LastTime);
    EXPECT_TRUE(View->FilterMode);
    EXPECT_EQ(View->DataListRowCount(), 30 + 2);

    // Cancel ends the query state without redrawing anything.
    AnswerModal([](QWidget *modal) { qobject_cast<TFilterFrm *>(modal)->btnCancel->click(); });
    EXPECT_FALSE(View->ExecQuery());
    EXPECT_FALSE(View->FilterMode);
    EXPECT_EQ(View->DataListRowCount(), 30 + 2);

    // With fewer than two shown samples the dialog offers the last day up to now.
    View->FilterStart = View->FilterEnd = 0;
    View->ApplyFilter();
    ASSERT_EQ(View->DataListRowCount(), 2);
    AnswerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFilterFrm *>(modal);
        offeredStart = dialog->StartTime();
        offeredEnd = dialog->EndTime();
        dialog->btnCancel->click();
    });
    View->ExecQuery();
    const TDateTime now = DateTimeFromQt(QDateTime::currentDateTime());
    EXPECT_NEAR(offeredEnd, now, 5.0 / 86400);
    EXPECT_NEAR(offeredEnd - offeredStart, 1.0, 1e-9);
}

TEST_F(DataChartTest, DoubleClickSwitchesDataSetsWithStoredStatistics)
{
    MakeView();
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 50), QStringLiteral("one.log"));
    View->AddDataSet(MakeDataSet("Lab2", ModelZR907C, 80, *EncodeDateTime(2024, 2, 1, 0, 0, 0)),
                     QStringLiteral("two.log"));
    ASSERT_EQ(View->CurrentName, "two.log");
    EXPECT_EQ(View->DataListRowCount(), 82);

    // Query the second, switch to the first, and back.
    TAnalyRec *two = View->CurrentDataSet();
    View->FilterStart = two->Values[0].Time;
    View->FilterEnd = two->Values[9].Time;
    View->ApplyFilter();
    ASSERT_EQ(two->Count, 10);

    DoubleClick("one.log");
    EXPECT_EQ(View->CurrentName, "one.log");
    EXPECT_FALSE(View->FilterMode);
    EXPECT_EQ(View->DataListRowCount(), 52);
    EXPECT_EQ(View->FirstTime, View->CurrentDataSet()->StartTime);
    EXPECT_TRUE(View->ChartTitle().contains("(one.log)"));

    DoubleClick("two.log");
    EXPECT_EQ(View->DataListRowCount(), 82); // the whole data set again
    EXPECT_EQ(two->Count, 10);               // but the statistics the query stored
    EXPECT_TRUE(View->ChartSubTitle().section('\n', 0, 0).contains("10"));
    EXPECT_EQ(View->LastTime, two->Values[9].Time);

    // The root, a logger node and the current node change nothing.
    const int nudges = Host.Nudges;
    for (const QString &text : {QStringLiteral("Log Files"), QStringLiteral("Lab1"), QStringLiteral("two.log")}) {
        DoubleClick(text);
        EXPECT_EQ(View->CurrentName, "two.log");
    }
    EXPECT_EQ(Host.Nudges, nudges);
}

TEST_F(DataChartTest, SameNameReplacesTheNode)
{
    MakeView();
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 10), QStringLiteral("same.log"));
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 25), QStringLiteral("same.log"));
    QTreeWidgetItem *logger = TDataChartFrm::FindTreeNode(View->tv1, "Lab1");
    ASSERT_NE(logger, nullptr);
    ASSERT_EQ(logger->childCount(), 1);
    EXPECT_EQ(View->CurrentDataSet()->Values.size(), 25u);
    EXPECT_EQ(View->DataListRowCount(), 27);

    // Two loggers: each its own node, data sets in the order added.
    View->AddDataSet(MakeDataSet("Lab2", ModelZR907C, 5), QStringLiteral("x.log"));
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 5), QStringLiteral("y.log"));
    QTreeWidgetItem *root = View->tv1->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->child(1)->text(0), "y.log");
    EXPECT_EQ(root->child(1)->child(0)->text(0), "x.log");
    EXPECT_FALSE(View->HasDataSet("SAME.LOG"));
}

TEST_F(DataChartTest, ReplacingTheCurrentNodesLoggerLeavesNoDanglingView)
{
    MakeView();
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 10), QStringLiteral("a.log"));
    QAbstractItemModelTester tester(View->DataListModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A data set named like the logger node that holds the current data set: the logger node
    // and everything below it goes, the new node takes over the view.
    View->AddDataSet(MakeDataSet("Lab2", ModelZR907C, 7), QStringLiteral("Lab1"));
    EXPECT_EQ(TDataChartFrm::FindTreeNode(View->tv1, "a.log"), nullptr);
    EXPECT_EQ(View->CurrentName, "Lab1");
    EXPECT_EQ(View->DataListRowCount(), 9);
    EXPECT_EQ(View->DataListCell(7, 2), FormatFloat0_0(View->CurrentDataSet()->Values[6].TempC));
    // The root is never removed, whatever a data set is called.
    View->AddDataSet(MakeDataSet("Lab3", ModelZR907C, 3), QStringLiteral("Log Files"));
    EXPECT_EQ(View->tv1->topLevelItemCount(), 1);
    EXPECT_EQ(View->tv1->topLevelItem(0)->text(0), "Log Files");
}

TEST_F(DataChartTest, NamesOfLoggersAndDataSets)
{
    MakeView();
    // A logger without a name.
    View->AddDataSet(MakeDataSet("", ModelZR907C, 3), QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^_\\d{8}_\\d{6}\\.log$")).match(View->CurrentName).hasMatch());
    EXPECT_EQ(View->tv1->topLevelItem(0)->child(0)->text(0), "");

    // A long name stays whole in the tree; the data set keeps 30 bytes of it.
    const QString longName = QStringLiteral("a_data_set_name_longer_than_thirty.log");
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 3), longName);
    EXPECT_TRUE(View->HasDataSet(longName));
    EXPECT_EQ(View->CurrentDataSet()->SetName, longName.left(30).toUtf8());

    // A logger called like the root: its data sets hang under the root and cannot be chosen.
    View->AddDataSet(MakeDataSet("Log Files", ModelZR907C, 3), QStringLiteral("r.log"));
    QTreeWidgetItem *node = TDataChartFrm::FindTreeNode(View->tv1, "r.log");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), View->tv1->topLevelItem(0));
    DoubleClick(longName);
    DoubleClick("r.log");
    EXPECT_EQ(View->CurrentName, longName);

    EXPECT_EQ(TDataChartFrm::GeneratedSetName("Lab1", QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59))),
              "Lab1_20240131_235959.log");
}

TEST_F(DataChartTest, DataListModelStaysConsistent)
{
    MakeView();
    QAbstractItemModelTester tester(View->DataListModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 40), QStringLiteral("m.log"));
    View->FilterStart = View->CurrentDataSet()->Values[5].Time;
    View->FilterEnd = View->CurrentDataSet()->Values[8].Time;
    View->ApplyFilter();
    View->ClearChart();
    EXPECT_EQ(View->DataListRowCount(), 2);
    EXPECT_EQ(View->DataListModel()->rowCount(), 1);
    EXPECT_EQ(View->DataListModel()->headerData(3, Qt::Horizontal).toString(), LangIniObj->RHcol);
}

TEST_F(DataChartTest, FindSampleInMinute)
{
    MakeView();
    TAnalyValueRec sample;
    EXPECT_FALSE(View->FindSampleInMinute(*EncodeDateTime(2024, 1, 31, 10, 15, 30), &sample)); // no data set

    TAnalyRec set = MakeDataSet("Lab1", ModelZR907C, 0);
    for (int second : {0, 1, 59}) {
        TAnalyValueRec v;
        v.Time = *EncodeDateTime(2024, 1, 31, 10, 15, second);
        v.TempC = second;
        set.Values.push_back(v);
    }
    set.Count = 3;
    View->AddDataSet(set, QStringLiteral("minute.log"));
    struct Case
    {
        int Hour, Minute, Second;
        bool Found;
        double TempC;
    };
    // The first sample of the minute 10:15:00..10:15:59, its ends included.
    for (const Case &c : {Case{10, 15, 30, true, 0}, Case{10, 15, 0, true, 0}, Case{10, 15, 59, true, 0},
                          Case{10, 16, 0, false, 0}, Case{10, 14, 30, false, 0}}) {
        sample = {};
        EXPECT_EQ(View->FindSampleInMinute(*EncodeDateTime(2024, 1, 31, c.Hour, c.Minute, c.Second), &sample), c.Found)
            << c.Hour << ":" << c.Minute << ":" << c.Second;
        EXPECT_EQ(sample.TempC, c.TempC);
    }

    // All samples count, also those a query hides.
    View->FilterStart = View->FilterEnd = 0;
    View->ApplyFilter();
    EXPECT_TRUE(View->FindSampleInMinute(*EncodeDateTime(2024, 1, 31, 10, 15, 30), &sample));

    // A sample on the minute's last second alone is found too.
    set.Values.erase(set.Values.begin(), set.Values.begin() + 2);
    set.Count = 1;
    View->AddDataSet(set, QStringLiteral("last.log"));
    sample = {};
    EXPECT_TRUE(View->FindSampleInMinute(*EncodeDateTime(2024, 1, 31, 10, 15, 30), &sample));
    EXPECT_EQ(sample.TempC, 59);
}

TEST_F(DataChartTest, ZoomOnlyMovesTheTimeAxisAndUndoesCompletely)
{
    MakeView();
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 1000), QStringLiteral("z.log"));
    ShowLaidOut();
    const QCPRange full = View->Chart1->xAxis->range();
    const QRect area = View->Chart1->axisRect()->rect();
    View->ZoomToPixels(area.left() + area.width() / 4, area.left() + area.width() / 2);
    View->ZoomToPixels(area.left() + 10, area.left() + 100);
    EXPECT_EQ(View->ZoomDepth(), 2);
    EXPECT_LT(View->Chart1->xAxis->range().size(), full.size() / 4);
    EXPECT_EQ(View->Chart1->yAxis->range(), QCPRange(-60, 220));
    EXPECT_EQ(View->Chart1->yAxis2->range(), QCPRange(700, 1400));
    View->ZoomToPixels(area.left() + 10, area.left() + 11); // a click, not a rectangle
    EXPECT_EQ(View->ZoomDepth(), 2);

    // A right button press on the chart leaves the zoomed state entirely.
    QTest::mousePress(View->Chart1, Qt::RightButton, {}, area.center());
    EXPECT_EQ(View->ZoomDepth(), 0);
    EXPECT_EQ(View->Chart1->xAxis->range(), full);

    View->ZoomToPixels(area.left() + 10, area.left() + 100);
    View->btnOrg->click();
    EXPECT_EQ(View->ZoomDepth(), 0);
    EXPECT_EQ(View->Chart1->xAxis->range(), full);
}

TEST_F(DataChartTest, CursorReadoutShowsTheSampleUnderIt)
{
    MakeView();
    TAnalyRec set = MakeDataSet("Lab1", ModelZR907C, 5);
    set.Values[2] = {*EncodeDateTime(2024, 1, 31, 8, 2, 0), 23.5, 45.0, 1013.2, 11.2, 74.3};
    View->AddDataSet(set, QStringLiteral("c.log"));
    ShowLaidOut();
    View->SnapCursorTo(2);
    EXPECT_EQ(Host.DateText, "2024-01-31 08:02:00");
    EXPECT_EQ(Host.ValuesText, "23.5°C45.0%RH  1013.2hPa 11.2Dp  74.3°F");
    EXPECT_TRUE(View->ReadoutLabel->isVisible());
    EXPECT_EQ(View->ReadoutLabel->text(), "2024-01-31 08:02:00\n23.5°C\n45.0%RH  \n1013.2hPa \n11.2Dp  \n74.3°F");

    // An unchecked series drops out of both.
    QTest::mouseClick(View->chkPha, Qt::LeftButton);
    View->SnapCursorTo(2);
    EXPECT_EQ(Host.ValuesText, "23.5°C45.0%RH  11.2Dp  74.3°F");
    EXPECT_EQ(View->ReadoutLabel->text(), "2024-01-31 08:02:00\n23.5°C\n45.0%RH  \n11.2Dp  \n74.3°F");

    // The read-out lies inside the plot area, clear of the subtitle and of the cursor line, on
    // the line's right and, near the right edge, on its left.
    const QRect area = View->Chart1->axisRect()->rect();
    const QRect subtitle = View->Chart1->plotLayout()->element(1, 0)->outerRect();
    for (int k : {0, 2, 4}) {
        SCOPED_TRACE(k);
        View->SnapCursorTo(k);
        const QRect label = View->ReadoutLabel->geometry();
        const int line = qRound(View->Chart1->xAxis->coordToPixel(View->PlotIndexes()[size_t(k)]));
        EXPECT_TRUE(area.contains(label)) << label.x() << "," << label.y();
        EXPECT_FALSE(label.intersects(subtitle));
        EXPECT_TRUE(label.right() < line || label.left() > line);
    }

    // Moving the mouse over the chart snaps to the nearest point.
    const int x = qRound(View->Chart1->xAxis->coordToPixel(3.2));
    QTest::mouseMove(View->Chart1, QPoint(x, area.center().y()));
    EXPECT_EQ(Host.DateText, "2024-01-31 08:03:00");

    View->btnRefesh->click();
    EXPECT_FALSE(View->ReadoutLabel->isVisible());
    EXPECT_EQ(View->ReadoutLabel->pos(), QPoint(0, 0));

    // Another data set takes the read-out of the previous one away.
    View->SnapCursorTo(1);
    ASSERT_TRUE(View->ReadoutLabel->isVisible());
    View->AddDataSet(MakeDataSet("Lab2", ModelZR907C, 3), QStringLiteral("d.log"));
    EXPECT_FALSE(View->ReadoutLabel->isVisible());
}

TEST_F(DataChartTest, TimesIn1899AreLeftOutOfTheSubtitle)
{
    MakeView();
    TAnalyRec set = MakeDataSet("Lab1", ModelZR907C, 3, 0.5); // 1899-12-30 12:00
    View->AddDataSet(set, QStringLiteral("old.log"));
    EXPECT_EQ(View->ChartSubTitle().section('\n', 0, 0),
              FormatText(LangIniObj->ChartSubTitleA, {QStringLiteral("3"), QString(), QString()}));
}

struct LangCase
{
    int Lang;
    const char *Number;
    const char *SelAll;
    const char *OrgHint;
    int LineLength; // of a channel line of the subtitle; 0: not checked
};

class DataChartLangTest : public DataChartTest, public ::testing::WithParamInterface<LangCase>
{
};

TEST_P(DataChartLangTest, TextsFollowTheLanguage)
{
    const LangCase &c = GetParam();
    MakeView(c.Lang);
    EXPECT_EQ(View->DataListCell(0, 0), QString::fromUtf8(c.Number));
    EXPECT_EQ(View->chkSelAll->text(), QString::fromUtf8(c.SelAll));
    EXPECT_EQ(View->btnOrg->toolTip(), QString::fromUtf8(c.OrgHint));
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 10), QStringLiteral("l.log"));
    if (c.LineLength) {
        const QStringList lines = View->ChartSubTitle().split('\n');
        ASSERT_EQ(lines.size(), 6);
        // Padded to drawn widths: each channel line is as wide as LineLength spaces.
        auto *subtitle = qobject_cast<QCPTextElement *>(View->Chart1->plotLayout()->element(1, 0));
        ASSERT_NE(subtitle, nullptr);
        const QFontMetricsF metrics(subtitle->font());
        const qreal cell = metrics.horizontalAdvance(QLatin1Char(' '));
        for (int i = 1; i < 6; ++i)
            EXPECT_NEAR(metrics.horizontalAdvance(lines[i]), c.LineLength * cell, cell / 2) << lines[i].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DataChartLangTest,
                         ::testing::Values(LangCase{1033, "  NO.", "Select All", "View Original Chart", 90},
                                           LangCase{2052, "序号", "全选", "显示原始图像", 65},
                                           LangCase{1028, "序號", "全選", "顯示原始圖像", 65},
                                           LangCase{1031, "", "chkSelAll", "Original Chart Image", 0}),
                         [](const auto &info) { return std::to_string(info.param.Lang); });

// The window as the user sees it: the curves are drawn in their colours over the plot area.
// ZR907_UI_SNAPSHOT=<folder> keeps the pictures for a look.
class DataChartRenderTest : public DataChartTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(DataChartRenderTest, RendersTheCurves)
{
    MakeView(GetParam());
    View->AddDataSet(MakeDailyDataSet("Lab1", 2000), QString());
    View->ShowView(1);
    View->SnapCursorTo(700);
    ShowLaidOut();
    const QImage image = View->grab().toImage();
    if (const QByteArray folder = qgetenv("ZR907_UI_SNAPSHOT"); !folder.isEmpty()) {
        image.save(QStringLiteral("%1/datachart_%2.png").arg(QString::fromLocal8Bit(folder)).arg(GetParam()));
        View->AddDataSet(MakeDailyDataSet("Lab2", 100), QString());
        View->ShowView(0);
        View->grab().save(
            QStringLiteral("%1/datachart_tree_%2.png").arg(QString::fromLocal8Bit(folder)).arg(GetParam()));
    }
    const QRect area = View->Chart1->axisRect()->rect().translated(View->Chart1->mapTo(View.get(), QPoint(0, 0)));
    int red = 0, blue = 0;
    for (int y = area.top(); y < area.bottom(); y += 2)
        for (int x = area.left(); x < area.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            red += c == QColor(0xFF, 0, 0);
            blue += c == QColor(0, 0, 0xFF);
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
}

INSTANTIATE_TEST_SUITE_P(Languages, DataChartRenderTest, ::testing::Values(1033, 2052),
                         [](const auto &info) { return std::to_string(info.param); });

} // namespace
