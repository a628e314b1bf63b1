// What the user does on the chart: the series boxes, zooming along the time axis, and the
// cursor with its read-out.
#include "uDataChart.h"

#include "uDataChartSeries.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>

#include <qcustomplot.h>

#include <algorithm>

// Tags 1..5 map to Series1..Series5 in that order; any other tag gives null.
QCPGraph *TDataChartFrm::Series(int tag) const
{
    QCPGraph *const series[5] = {Series1, Series2, Series3, Series4, Series5};
    return tag >= 1 && tag <= 5 ? series[tag - 1] : nullptr;
}

QCheckBox *TDataChartFrm::SeriesBox(int tag) const
{
    // Same tag order as Series, so box t and graph t always belong together.
    QCheckBox *const boxes[5] = {chkC, chkRh, chkDp, chkPha, ChkF};
    return tag >= 1 && tag <= 5 ? boxes[tag - 1] : nullptr;
}

void TDataChartFrm::OnSeriesBoxClicked(int tag)
{
    Series(tag)->setVisible(SeriesBox(tag)->isChecked());
    // Select All ends up checked only when each of the five boxes is both shown and checked; a
    // hidden box counts as unchecked.
    bool all = true;
    for (int t = 1; t <= 5; ++t)
        all = all && !SeriesBox(t)->isHidden() && SeriesBox(t)->isChecked();
    chkSelAll->setChecked(all); // setChecked does not run chkSelAll's own click handling
    Chart1->replot(QCustomPlot::rpQueuedReplot);
}

void TDataChartFrm::OnSelAllClicked()
{
    const bool on = chkSelAll->isChecked();
    for (int tag = 1; tag <= 5; ++tag) {
        SeriesBox(tag)->setChecked(on);
        Series(tag)->setVisible(on);
    }
    Chart1->replot(QCustomPlot::rpQueuedReplot);
}

void TDataChartFrm::ResetAxes()
{
    // Fixed value ranges, restored after each zoom and undo, so only the time axis ever changes.
    Chart1->yAxis->setRange(-60, 220);
    Chart1->yAxis2->setRange(700, 1400);
}

void TDataChartFrm::FitBottomAxis()
{
    // X values are sample indexes in the data set, so the fit spans the first to the last plotted
    // index with half a unit to spare, e.g. indexes 3..40 give 2.5..40.5.
    if (m_plotIndex.empty())
        Chart1->xAxis->setRange(0, 10);
    else
        Chart1->xAxis->setRange(m_plotIndex.front() - 0.5, m_plotIndex.back() + 0.5);
}

void TDataChartFrm::UndoAllZoom()
{
    // The whole history goes at once: a right click undoes every zoom level, not just the last.
    m_zoomHistory.clear();
    FitBottomAxis();
    ResetAxes();
}

void TDataChartFrm::ZoomToPixels(int left, int right)
{
    if (right < left)
        std::swap(left, right);
    // For example, a drag from pixel 100 to 102 spans 2 and is ignored.
    if (right - left < 3 || m_plotIndex.empty())
        return; // a click, not a rectangle
    QCPAxis *axis = Chart1->xAxis;
    const QCPRange before = axis->range();
    const double lower = axis->pixelToCoord(left);
    const double upper = axis->pixelToCoord(right);
    // The negated test also rejects a NaN width.
    if (!(upper - lower > 1e-6))
        return;
    // Each accepted zoom pushes the prior range, so ZoomDepth counts zoom steps until UndoAllZoom
    // clears them.
    m_zoomHistory.emplace_back(before.lower, before.upper);
    axis->setRange(lower, upper);
    ResetAxes(); // only the time axis zooms
    Chart1->replot(QCustomPlot::rpQueuedReplot);
}

void TDataChartFrm::OnZoomRectAccepted(const QRect &rect, QMouseEvent *event)
{
    // A null event skips the button check, so a call made without a mouse event always zooms.
    if (event && event->button() != Qt::LeftButton)
        return;
    const QRect r = rect.normalized();
    ZoomToPixels(r.left(), r.right());
}

void TDataChartFrm::OnChartMousePress(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        UndoAllZoom();
        Chart1->replot(QCustomPlot::rpQueuedReplot);
    }
}

bool TDataChartFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Chart1 && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        Chart1->replot(QCustomPlot::rpQueuedReplot);
    return QWidget::eventFilter(watched, event);
}

void TDataChartFrm::RefreshChart()
{
    // Unlike the queued replots elsewhere, this repaints before returning.
    Chart1->replot();
}

void TDataChartFrm::SetCursorActive(bool on)
{
    m_cursorActive = on;
    // Forgetting the point lets the first move after reactivation snap even to the same k.
    if (!on) {
        m_cursorLine->setVisible(false);
        m_cursorPoint = -1;
    }
}

int TDataChartFrm::NearestPoint(double x) const
{
    if (m_plotIndex.empty())
        return -1;
    // Binary search relies on m_plotIndex rising, as LoadDataSet appends indexes in order. With
    // {2,5,9} and x 6.8, k lands on 9; 6.8-5 is less than 9-6.8, so index 5 wins. An exact tie
    // goes to the later point.
    const auto it = std::lower_bound(m_plotIndex.begin(), m_plotIndex.end(), x);
    const int k = static_cast<int>(it - m_plotIndex.begin());
    if (k == static_cast<int>(m_plotIndex.size()))
        return k - 1;
    if (k > 0 && x - m_plotIndex[k - 1] < m_plotIndex[k] - x)
        return k - 1;
    return k;
}

void TDataChartFrm::OnChartMouseMove(QMouseEvent *event)
{
    if (!m_cursorActive || !Chart1->axisRect()->rect().contains(event->position().toPoint()))
        return;
    const int k = NearestPoint(Chart1->xAxis->pixelToCoord(event->position().x()));
    // Snapping only when the nearest point changes avoids repainting on every pixel of movement.
    if (k >= 0 && k != m_cursorPoint)
        SnapCursorTo(k);
}

void TDataChartFrm::SnapCursorTo(int k)
{
    // Series1 holds one point per m_plotIndex entry, so this bound also guards the index below.
    if (k < 0 || k >= Series1->dataCount())
        return;
    m_cursorPoint = k;
    const double x = m_plotIndex[static_cast<size_t>(k)];
    // Two points with the same x make the straight line vertical whatever their y values.
    m_cursorLine->point1->setCoords(x, 0);
    m_cursorLine->point2->setCoords(x, 1);
    m_cursorLine->setVisible(m_cursorActive);
    // Only the cursor layer is repainted, not the whole plot.
    m_cursorLayer->replot();
    ShowReadout(k);
}

void TDataChartFrm::HideReadout()
{
    ReadoutLabel->hide();
    ReadoutLabel->move(0, 0);
}

void TDataChartFrm::ShowReadout(int k)
{
    const int points = Series1->dataCount();
    if (points == 0 || static_cast<int>(m_plot.TimeValues.size()) < points || k < 0 || k >= points) {
        if (m_host)
            m_host->SetCursorReadout(QString(), DisplayFloat0_0(0.0));
        return;
    }
    HideReadout();
    // Indexed by tag directly; entry 0 stays unused.
    QString texts[6]; // by tag
    for (int tag = 1; tag <= 5; ++tag) {
        QCPGraph *graph = Series(tag);
        if (graph->visible() && k < graph->dataCount())
            texts[tag] = DisplayFloat0_0(graph->data()->at(k)->value) + QString::fromUtf8(SeriesInfo[tag - 1].Suffix);
    }
    const QString date =
        DateTimeToQt(m_plot.TimeValues[static_cast<size_t>(k)]).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (m_host)
        m_host->SetCursorReadout(date, texts[1] + texts[2] + texts[4] + texts[3] + texts[5]);
    QStringList lines{date};
    // The label lists only checked boxes, while the status bar text takes every visible series.
    for (int tag : {1, 2, 4, 3, 5})
        if (SeriesBox(tag)->isChecked())
            lines << texts[tag];
    ReadoutLabel->setText(lines.join(QLatin1Char('\n')));
    ReadoutLabel->adjustSize();
    // Inside the plot area beside the cursor line, on its left near the right edge: above the
    // plot area it would cover the statistics subtitle, whose lines it is as tall as.
    const QRect area = Chart1->axisRect()->rect();
    const int line = qRound(Chart1->xAxis->coordToPixel(m_plotIndex[static_cast<size_t>(k)]));
    int left = line + 10;
    // Line at pixel 600, label 120 wide, area right edge 680: 610+120 overflows, so the label
    // moves left to 470.
    if (left + ReadoutLabel->width() > area.right())
        left = std::max(area.left() + 1, line - 10 - ReadoutLabel->width());
    ReadoutLabel->move(left, area.top() + 8);
    ReadoutLabel->show();
}
