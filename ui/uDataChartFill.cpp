// Filling the chart and the data list with a data set, its statistics and titles, and the
// sample lookup of the calibration window.
#include "uDataChart.h"

#include "uBusyCursor.h"
#include "uDataListModel.h"
#include "uLangIniObj.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"
#include "uTextFormat.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>

#include <qcustomplot.h>

namespace {

double SeriesValue(const TAnalyValueRec &s, int tag)
{
    switch (tag) {
    case 1:
        return s.TempC;
    case 2:
        return s.Humidity;
    case 3:
        return s.DewPoint;
    case 4:
        return s.Pressure;
    default:
        return s.TempF;
    }
}

// Appends the text's first `width` characters, then spaces until the line is as wide as
// `columnEnd` spaces as drawn: ℃ and ℉ are two cells wide even in a fixed-pitch font, and
// Chinese characters about two, so counting characters would move the next column.
void AppendColumn(QString &line, const QString &text, int width, int columnEnd, const QFontMetricsF &metrics)
{
    line += text.left(width);
    const qreal cell = metrics.horizontalAdvance(QLatin1Char(' '));
    const qreal target = columnEnd * cell;
    qreal drawn = metrics.horizontalAdvance(line);
    while (drawn + cell <= target + cell / 2) {
        line += QLatin1Char(' ');
        drawn += cell;
    }
}

} // namespace

void TDataChartFrm::ClearChart()
{
    for (int tag = 1; tag <= 5; ++tag)
        Series(tag)->data()->clear();
    m_plot.Clear();
    m_plotIndex.clear();
    m_cursorPoint = -1;
    m_cursorLine->setVisible(false);
    // A read-out left standing would show a sample that is no longer plotted.
    HideReadout();
    UndoAllZoom();
    m_listModel->Clear();
}

void TDataChartFrm::LoadDataSet(TAnalyRec &set)
{
    const TLangIniObj *lang = LangIniObj;
    SetBusyCursor();
    ShowProgress(lang ? lang->clearChartDB : QString(), -1);

    // Whatever happens below, the cursor, the status window and the series states are put
    // right again.
    struct TFinish
    {
        TDataChartFrm *View;
        ~TFinish()
        {
            SetNormalCursor();
            HideStatus();
            const int model = PubShareInfo ? PubShareInfo->DeviceModel : ModelZR907C;
            if (model == ModelZR907A || model == ModelZR907B) {
                View->Series1->setVisible(true);
                View->Series2->setVisible(model == ModelZR907B);
                View->Series3->setVisible(model == ModelZR907B);
                View->Series4->setVisible(false);
                View->Series5->setVisible(true);
            }
            for (int tag = 1; tag <= 5; ++tag) {
                View->SeriesBox(tag)->setChecked(View->Series(tag)->visible());
                View->OnSeriesBoxClicked(tag);
            }
        }
    } finish{this};

    ClearChart();
    ShowProgress(lang ? FormatText(lang->upChartdb, {QString::number(set.Values.size())}) : QString(), -1);
    // Lets the status window paint; user input waits, so nothing can change the data set or
    // the view while it is being filled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    std::optional<TTimeRange> range;
    if (FilterMode)
        range.emplace(TTimeRange{FilterStart, FilterEnd});
    const size_t expected = range ? 0 : set.Values.size();
    QVector<QCPGraphData> points[5];
    for (QVector<QCPGraphData> &p : points)
        p.reserve(static_cast<qsizetype>(expected));
    m_plot.Reserve(expected);
    m_plotIndex.reserve(expected);
    for (size_t i = 0; i < set.Values.size(); ++i) {
        const TAnalyValueRec &sample = set.Values[i];
        if (!IsSampleShown(sample, range))
            continue;
        const int x = static_cast<int>(i);
        m_plotIndex.push_back(x);
        for (int tag = 1; tag <= 5; ++tag)
            points[tag - 1].append(QCPGraphData(x, SeriesValue(sample, tag)));
        m_plot.Append(sample);
    }
    for (int tag = 1; tag <= 5; ++tag)
        Series(tag)->data()->set(points[tag - 1], true);
    m_listModel->SetRows(&set, m_plotIndex);
    FitBottomAxis();
}

void TDataChartFrm::ComputeStatistics(TAnalyRec &set)
{
    SetBusyCursor();
    ::ComputeStatistics(set, m_plot);
    SetNormalCursor();
}

void TDataChartFrm::SubTitleWidths(int langCode, int *nameWidth, int *valueWidth)
{
    // Chinese captions are about twice as wide per character.
    const bool english = langCode == LangEnglish;
    *nameWidth = english ? 30 : 20;
    *valueWidth = english ? 20 : 15;
}

void TDataChartFrm::UpdateTitles(const TAnalyRec &set)
{
    const TLangIniObj *lang = LangIniObj;
    if (!lang) {
        m_title->setText(QString());
        m_subTitle->setText(QString());
    } else {
        m_title->setText(FormatText(lang->ChartCap, {QString::fromUtf8(set.DeviceName)}) + QLatin1Char('(') +
                         CurrentName + QLatin1Char(')'));
        QString start, end;
        const QDateTime startTime = DateTimeToQt(set.StartTime);
        const QDateTime endTime = DateTimeToQt(set.EndTime);
        if (startTime.date().year() != 1899 && endTime.date().year() != 1899) {
            start = startTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            end = endTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        QStringList lines{FormatText(lang->ChartSubTitleA, {QString::number(set.Count), start, end})};
        int n = 0, v = 0;
        SubTitleWidths(PubShareInfo ? PubShareInfo->LangCode : 0, &n, &v);
        const QFontMetricsF metrics(m_subTitle->font());
        const QString point = DisplayDecimalPoint();
        const auto channel = [&](const QString &caption, double max, double min, double avg) {
            QString line;
            AppendColumn(line, caption, n, n, metrics);
            AppendColumn(line, FormatText(lang->maxValue, {max}, point), v, n + v, metrics);
            AppendColumn(line, FormatText(lang->minValue, {min}, point), v, n + 2 * v, metrics);
            AppendColumn(line, FormatText(lang->avgValue, {avg}, point), v, n + 3 * v, metrics);
            lines << line;
        };
        channel(lang->ChartSubTitleB, set.MaxC, set.MinC, set.AvgC);
        channel(lang->ChartSubTitleC, set.MaxRH, set.MinRH, set.AvgRH);
        channel(lang->ChartSubTitleE, set.MaxP, set.MinP, set.AvgP);
        channel(lang->ChartSubTitleD, set.MaxDP, set.MinDP, set.AvgDP);
        channel(lang->ChartSubTitleF, set.MaxF, set.MinF, set.AvgF);
        m_subTitle->setText(lines.join(QLatin1Char('\n')));
    }
    Chart1->replot(QCustomPlot::rpQueuedReplot);
    HideStatus();
    if (m_host)
        m_host->NudgeWidth();
}

QString TDataChartFrm::ChartTitle() const
{
    return m_title->text();
}

QString TDataChartFrm::ChartSubTitle() const
{
    return m_subTitle->text();
}

bool TDataChartFrm::FindSampleInMinute(TDateTime moment, TAnalyValueRec *sample) const
{
    const TAnalyRec *set = CurrentDataSet();
    if (!set)
        return false;
    const QDateTime m = DateTimeToQt(moment);
    const QTime t = m.time();
    const std::optional<TDateTime> a =
        EncodeDateTime(m.date().year(), m.date().month(), m.date().day(), t.hour(), t.minute(), 0);
    const std::optional<TDateTime> b =
        EncodeDateTime(m.date().year(), m.date().month(), m.date().day(), t.hour(), t.minute(), 59);
    if (!a || !b)
        return false;
    // Both ends belong to the minute: a logger that samples on the whole minute (or at its last
    // second) would otherwise never match, and its group could not be calibrated.
    for (const TAnalyValueRec &value : set->Values)
        if (*a <= value.Time && value.Time <= *b) {
            if (sample)
                *sample = value;
            return true;
        }
    return false;
}
