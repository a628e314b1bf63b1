// What the data/chart view shows: numbers in the user's decimal separator, the row numbers kept
// in view while the list scrolls sideways, the statistics columns lined up in every language,
// and the series a logger model shows.
#include "ChartTestUtil.h"

#include "uTextFormat.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <qcustomplot.h>

#include <memory>

namespace {

class ChartDisplayTest : public ChartViewTest
{
protected:
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        ChartViewTest::TearDown();
    }

    // The table view (the list itself or the frozen column over it) under a point of the list.
    std::pair<QAbstractItemView *, QModelIndex> ItemAt(QPoint pos) const
    {
        QWidget *child = View->StringGrid1->childAt(pos);
        auto *view = child ? qobject_cast<QAbstractItemView *>(child->parentWidget()) : nullptr;
        if (!view)
            return {nullptr, {}};
        return {view, view->indexAt(child->mapFrom(View->StringGrid1, pos))};
    }

    const QLocale m_locale;
};

} // namespace

TEST_F(ChartDisplayTest, NumbersShowTheUsersDecimalSeparator)
{
    struct Case
    {
        QLocale locale;
        const char *point;
    };
    const Case cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "."},
                          {QLocale(QLocale::German, QLocale::Germany), ","},
                          {QLocale(QLocale::French, QLocale::France), ","}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        MakeView(LangEnglish);
        TAnalyRec set = MakeDataSet("Lab1", ModelZR907C, 3);
        set.Values[1] = {*EncodeDateTime(2024, 1, 31, 8, 1, 0), -23.5, 45.0, 1013.2, 11.2, -10.3};
        View->AddDataSet(set, QStringLiteral("p.log"));
        const QString p = QString::fromLatin1(c.point);

        // The list, cell by cell, as the model reports it (an export writes these texts).
        EXPECT_EQ(View->DataListCell(2, 1), "2024-01-31 08:01:00");
        const QStringList shown{"-23" + p + "5", "45" + p + "0", "1013" + p + "2", "11" + p + "2", "-10" + p + "3"};
        for (int column = 2; column <= 6; ++column) {
            EXPECT_EQ(View->DataListCell(2, column), shown[column - 2]);
            EXPECT_EQ(View->StringGrid1->model()->index(1, column).data().toString(), shown[column - 2]);
        }
        // The read-out and the status bar.
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
        View->RefreshChart();
        View->SnapCursorTo(1);
        EXPECT_EQ(Host.ValuesText, "-23" + p + "5°C45" + p + "0%RH  1013" + p + "2hPa 11" + p + "2Dp  -10" + p + "3°F");
        EXPECT_TRUE(View->ReadoutLabel->text().contains("\n-23" + p + "5°C\n"));
        // The statistics.
        const QStringList lines = View->ChartSubTitle().split('\n');
        ASSERT_EQ(lines.size(), 6);
        EXPECT_TRUE(lines[1].contains(FormatText(LangIniObj->minValue, {-23.5}, p))) << lines[1].toStdString();
        EXPECT_EQ(lines[1].contains(QLatin1Char('.')), p == ".");
        View.reset();
    }
}

TEST_F(ChartDisplayTest, RowNumbersStayInViewWhileTheListScrollsSideways)
{
    MakeView(LangEnglish);
    View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 200), QStringLiteral("w.log"));
    View->ShowView(1);
    View->StringGrid1->setFixedWidth(310); // the panel's width in the main window
    View->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
    QTableView *grid = View->StringGrid1;
    QScrollBar *sideways = grid->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the list fits: nothing to scroll";

    const int firstRowY = grid->frameWidth() + grid->horizontalHeader()->height() + grid->rowHeight(0) / 2;
    const QPoint numberCell(grid->frameWidth() + 5, firstRowY);
    sideways->setValue(sideways->maximum());
    grid->verticalScrollBar()->setValue(50);
    QCoreApplication::processEvents();

    // Scrolled right and down, the leftmost cell is still the number of the top row.
    const int topRow = grid->rowAt(firstRowY - grid->frameWidth() - grid->horizontalHeader()->height());
    ASSERT_GE(topRow, 1);
    const auto [view, index] = ItemAt(numberCell);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(index.column(), 0);
    EXPECT_EQ(index.row(), topRow);
    EXPECT_EQ(index.data().toString(), QStringLiteral("  %1").arg(topRow + 1));
    // The last column is reachable beside it, and the model still reports all seven columns.
    EXPECT_GE(grid->columnViewportPosition(6) + grid->columnWidth(6), 0);
    EXPECT_LE(grid->columnViewportPosition(6) + grid->columnWidth(6), grid->viewport()->width());
    EXPECT_EQ(grid->model()->columnCount(), 7);
    KeepSnapshot(View.get(), QStringLiteral("datalist_scrolled"));
    EXPECT_EQ(View->DataListCell(0, 0), "  NO.");
}

TEST_F(ChartDisplayTest, StatisticsColumnsLineUpInEveryLanguage)
{
    for (const int lang : {LangEnglish, LangSimplifiedChinese, LangTraditionalChinese}) {
        SCOPED_TRACE(lang);
        MakeView(lang);
        View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 50), QStringLiteral("s.log"));
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
        View->RefreshChart();
        KeepSnapshot(View.get(), QStringLiteral("subtitle_%1").arg(lang));
        auto *subtitle = qobject_cast<QCPTextElement *>(View->Chart1->plotLayout()->element(1, 0));
        ASSERT_NE(subtitle, nullptr);
        const QFontMetricsF metrics(subtitle->font());
        const QStringList lines = subtitle->text().split('\n');
        ASSERT_EQ(lines.size(), 6);
        // Where the max, min and mean columns start on each channel line, in pixels as drawn.
        for (const QString &pattern : {LangIniObj->maxValue, LangIniObj->minValue, LangIniObj->avgValue}) {
            const QString label = pattern.left(pattern.indexOf(u'%'));
            SCOPED_TRACE(label.toStdString());
            const qreal first = metrics.horizontalAdvance(lines[1].left(lines[1].indexOf(label)));
            for (int line = 2; line < 6; ++line) {
                ASSERT_GT(lines[line].indexOf(label), 0);
                EXPECT_NEAR(metrics.horizontalAdvance(lines[line].left(lines[line].indexOf(label))), first, 0.5)
                    << lines[line].toStdString();
            }
        }
        View.reset();
    }
}

TEST_F(ChartDisplayTest, OnlyModelsAAndBSetTheSeriesAnOtherModelKeepsThem)
{
    // Each data set in turn is drawn with the model of the shared state; the states of the
    // series (and their boxes) after it.
    struct Step
    {
        int model;
        bool shown[5]; // °C, %RH, hPa, DP, °F
    };
    const Step steps[] = {
        {ModelZR907A, {true, false, false, false, true}},
        {ModelZR907C, {true, false, false, false, true}}, // kept
        {ModelZR907B, {true, true, false, true, true}},
        {7, {true, true, false, true, true}}, // an unknown model keeps them too
        {ModelZR907C, {true, true, false, true, true}},
    };
    MakeView(LangEnglish);
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i);
        PubShareInfo->DeviceModel = s.model;
        View->AddDataSet(MakeDataSet("Lab1", ModelZR907C, 10), QStringLiteral("m%1.log").arg(i++));
        const int tags[5] = {1, 2, 4, 3, 5}; // Series3 is the dew point, Series4 the pressure
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(View->Series(tags[k])->visible(), s.shown[k]) << "series " << tags[k];
            EXPECT_EQ(View->SeriesBox(tags[k])->isChecked(), s.shown[k]) << "series " << tags[k];
        }
    }
}
