/*
 * Draws the report's chart with QPainter. DrawReportChart keeps the curves of the measured
 * channels, sets the left and right axis ranges with TAxis::Nice, and draws in this order: the
 * legend, the grid and axis labels, the time ticks, the curves (reduced per half-unit column), the
 * dashed alarm limits, and the frame. Everything is placed inside `area`. The painter's state is
 * saved on entry and restored on every return.
 */
#include "uReportChart.h"

#include "uChartColours.h"
#include "uReportFormat.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// One axis scale: the drawn range runs from `min` to `max` in steps of `step`. Nice always returns
// a range at least one step wide.
struct TAxis
{
    double min = 0, max = 1, step = 1;

    // Widens [lo, hi] to whole steps of 1, 2 or 5 times a power of ten, about six of them.
    static TAxis Nice(double lo, double hi)
    {
        // Non-finite or reversed bounds become 0..1. This covers the chart with no left-axis curve
        // and no active limit, where lo and hi are still +∞ and -∞.
        if (!(std::isfinite(lo) && std::isfinite(hi)) || lo > hi)
            lo = 0, hi = 1;
        // A flat range is widened by one each way. For example, 20..20 becomes 19..21, raw 0.333,
        // power 0.1, and step 0.5, because 2 × 0.1 is below 0.333.
        if (hi - lo < 1e-9)
            lo -= 1, hi += 1;
        // The step is the first of 1, 2, 5 or 10 times the power of ten below raw that reaches
        // raw. For 12.3..27.8, raw is 2.58 and power is 1, so the step is 5. The bounds are then
        // floored and ceiled to 10 and 30, which gives four steps.
        const double raw = (hi - lo) / 6;
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        double step = power;
        for (double f : {1.0, 2.0, 5.0, 10.0})
            if (f * power >= raw) {
                step = f * power;
                break;
            }
        TAxis a;
        a.step = step;
        a.min = std::floor(lo / step) * step;
        a.max = std::ceil(hi / step) * step;
        // Keeps the span at least one step, so yOf never divides by zero.
        if (a.max - a.min < step)
            a.max = a.min + step;
        return a;
    }
};

// One drawable channel. `Name` points into the caller's TReportTexts, so those texts must outlive
// the call. `Right` puts the curve on the pressure axis.
struct TCurve
{
    TChannel Channel;
    QColor Colour;
    const QString *Name;
    bool Right;
};

} // namespace

void DrawReportChart(QPainter &p, const QRectF &area, const TAnalyRec &data, const std::vector<int> &rows,
                     const TTripStatistics &stats, const TReportTexts &texts)
{
    const TCurve all[] = {
        {TChannel::TempC, ColourTempC, &texts.ChannelTempC, false},
        {TChannel::Humidity, ColourHumidity, &texts.ChannelHumidity, false},
        {TChannel::DewPoint, ColourDewPoint, &texts.ChannelDewPoint, false},
        {TChannel::Pressure, ColourPressure, &texts.ChannelPressure, true},
        {TChannel::TempF, ColourTempF, &texts.ChannelTempF, false},
    };
    // Only channels whose statistics say Measured are kept. The legend and the drawing both follow
    // this list, in the order of `all`.
    std::vector<TCurve> curves;
    for (const TCurve &c : all)
        if (stats.Channel(c.Channel).Measured)
            curves.push_back(c);
    // Drawn from the last to the first, so °C lies on top of everything else.
    std::vector<TCurve> drawOrder(curves.rbegin(), curves.rend());
    // The right axis, and its label room, exist only when pressure is measured.
    const bool right = stats.Channel(TChannel::Pressure).Measured;

    // Axis ranges from the extremes, the limits included so their lines are always inside.
    double lo = INFINITY, hi = -INFINITY;
    for (const TCurve &c : curves)
        if (!c.Right && stats.Valid > 0) {
            lo = std::min(lo, stats.Channel(c.Channel).Min);
            hi = std::max(hi, stats.Channel(c.Channel).Max);
        }
    for (const TAlarmStatistics &a : stats.Alarms)
        if (a.Active) {
            lo = std::min(lo, a.Limit);
            hi = std::max(hi, a.Limit);
        }
    const TAxis left = TAxis::Nice(lo, hi);
    const TChannelStatistics &pressure = stats.Channel(TChannel::Pressure);
    // The right range is always computed. It is used only when `right` is true.
    const TAxis rightAxis = TAxis::Nice(pressure.Min, pressure.Max);

    const QFont font = ReportFont(9);
    const QFontMetricsF fm(font);
    p.save();
    p.setFont(font);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Legend on top.
    double x = area.left();
    const double legendY = area.top() + fm.ascent();
    // The legend sits on one line, and each entry advances x by its swatch, its text and a 14-unit
    // gap.
    for (const TCurve &c : curves) {
        p.setPen(QPen(c.Colour, 2));
        p.drawLine(QPointF(x, legendY - fm.ascent() / 3), QPointF(x + 18, legendY - fm.ascent() / 3));
        p.setPen(Qt::black);
        p.drawText(QPointF(x + 22, legendY), *c.Name);
        x += 22 + fm.horizontalAdvance(*c.Name) + 14;
    }

    // The label room fits the widest expected label plus 6, on the left, and on the right only
    // when there is a right axis.
    const double labelWidth = fm.horizontalAdvance(QStringLiteral("-0000.0")) + 6;
    // The plot starts below the legend line and leaves two text lines at the bottom for the time
    // and date labels.
    QRectF plot(area.left() + labelWidth, area.top() + fm.height() + 8, 0, 0);
    plot.setRight(area.right() - (right ? labelWidth : 8));
    plot.setBottom(area.bottom() - 2 * fm.height() - 6);
    // When the area is too small, only the legend is drawn.
    if (plot.width() < 10 || plot.height() < 10) {
        p.restore();
        return;
    }

    // Maps a value to y with axis.min at the plot's bottom and axis.max at its top.
    const auto yOf = [&plot](const TAxis &axis, double v) {
        return plot.bottom() - (v - axis.min) / (axis.max - axis.min) * plot.height();
    };
    const int n = static_cast<int>(rows.size());
    // x is the position within `rows`, not the sample's time. A single sample, or none, is
    // centred.
    const auto xOf = [&plot, n](double i) {
        return n <= 1 ? plot.center().x() : plot.left() + i / (n - 1) * plot.width();
    };

    // Grid and the axes' labels.
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 0.5));
    // The tick count is rounded, so a quotient such as 3.9999999 from floating division still
    // gives the last line.
    const int leftTicks = static_cast<int>(std::lround((left.max - left.min) / left.step));
    for (int k = 0; k <= leftTicks; ++k) {
        const double v = left.min + k * left.step;
        const double y = yOf(left, v);
        p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 0.5));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        // Labels get one decimal only when the step is below one, for example 0.5.
        const QString label = ReportNumber(v, left.step < 1 ? 1 : 0);
        p.drawText(QPointF(plot.left() - 4 - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1), label);
    }
    if (right) {
        const int ticks = static_cast<int>(std::lround((rightAxis.max - rightAxis.min) / rightAxis.step));
        p.setPen(ColourPressure);
        for (int k = 0; k <= ticks; ++k) {
            const double v = rightAxis.min + k * rightAxis.step;
            p.drawText(QPointF(plot.right() + 4, yOf(rightAxis, v) + fm.ascent() / 2 - 1),
                       ReportNumber(v, rightAxis.step < 1 ? 1 : 0));
        }
    }
    p.setPen(Qt::black);
    // Up to six time ticks are spread evenly over the rows. For n = 100 they fall on rows 0, 20,
    // 40, 59, 79 and 99. With no rows, i = 0 hits the break, so no tick is drawn.
    const int timeTicks = n <= 1 ? 1 : std::min(n, 6);
    for (int k = 0; k < timeTicks; ++k) {
        const int i = timeTicks == 1 ? 0 : static_cast<int>(std::lround(double(k) * (n - 1) / (timeTicks - 1)));
        if (i >= n)
            break;
        const TDateTime t = data.Values[rows[i]].Time;
        const double tx = xOf(i);
        p.drawLine(QPointF(tx, plot.bottom()), QPointF(tx, plot.bottom() + 3));
        for (int line = 0; line < 2; ++line) {
            const QString text = ReportTime(t, line == 0 ? "HH:mm:ss" : "yyyy-MM-dd");
            double lx = tx - fm.horizontalAdvance(text) / 2;
            // Keeps a label centred on its tick but inside the area at both ends.
            lx = std::clamp(lx, area.left(), area.right() - fm.horizontalAdvance(text));
            p.drawText(QPointF(lx, plot.bottom() + 4 + fm.ascent() + line * fm.height()), text);
        }
    }

    // The curves: per column of half a unit the first, smallest, largest and last value in
    // sample order, which draws exactly what every sample would while keeping the file small.
    p.setClipRect(plot.adjusted(-1, -1, 1, 1));
    // There is one column per half unit of plot width. A sample's column grows with its index, so
    // each column's samples are consecutive and each column is flushed exactly once.
    const int columns = std::max(1, static_cast<int>(plot.width() * 2));
    QPolygonF line;
    for (const TCurve &c : drawOrder) {
        const TAxis &axis = c.Right ? rightAxis : left;
        line.clear();
        // At most four points per column are appended, so the reserve is the smaller of the sample
        // count and four per column.
        line.reserve(std::min(n, columns * 4));
        int column = -1;
        double first = 0, minV = 0, maxV = 0, last = 0;
        int minAt = 0, maxAt = 0, firstAt = 0, lastAt = 0;
        const auto flush = [&] {
            if (column < 0)
                return;
            // Extremes in the order they occurred.
            std::pair<int, double> pts[4] = {{firstAt, first}, {minAt, minV}, {maxAt, maxV}, {lastAt, last}};
            // Sorting by sample index keeps the polyline in time order. A point that is both first
            // and minimum, for instance, lands next to itself and is appended once.
            std::sort(pts, pts + 4, [](const auto &a, const auto &b) { return a.first < b.first; });
            int prev = -1;
            for (const auto &[at, v] : pts)
                if (at != prev) {
                    line.append(QPointF(xOf(at), yOf(axis, v)));
                    prev = at;
                }
        };
        for (int i = 0; i < n; ++i) {
            const double v = ChannelValue(data.Values[rows[i]], c.Channel);
            // Spreads the indexes over 0..columns-1. With 10 columns and 100 samples, samples 0–10
            // go to column 0 and sample 99 to column 9.
            const int col = n <= 1 ? 0 : static_cast<int>(double(i) * (columns - 1) / (n - 1));
            if (col != column) {
                flush();
                column = col;
                first = minV = maxV = v;
                firstAt = minAt = maxAt = i;
            } else {
                if (v < minV)
                    minV = v, minAt = i;
                if (v > maxV)
                    maxV = v, maxAt = i;
            }
            last = v;
            lastAt = i;
        }
        // Flushes the last open column, which no later sample would close.
        flush();
        p.setPen(QPen(c.Colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A single point would draw nothing as a polyline, so it becomes a small dot. An empty
        // line draws nothing.
        if (line.size() == 1)
            p.drawEllipse(line.front(), 1.5, 1.5);
        else
            p.drawPolyline(line);
    }

    // The alarm limits.
    const struct
    {
        TAlarmKind Kind;
        QColor Colour;
        const QString *Name;
    } limits[] = {{TAlarmKind::TempHigh, ColourTempC, &texts.TempHigh},
                  {TAlarmKind::TempLow, ColourTempC, &texts.TempLow},
                  {TAlarmKind::HumiHigh, ColourHumidity, &texts.HumiHigh},
                  {TAlarmKind::HumiLow, ColourHumidity, &texts.HumiLow}};
    // Limits are drawn after the curves so they lie on top. All of them use the left axis.
    for (const auto &l : limits) {
        const TAlarmStatistics &a = stats.Alarm(l.Kind);
        if (!a.Active)
            continue;
        const double y = yOf(left, a.Limit);
        p.setPen(QPen(l.Colour, 1, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString label = *l.Name + QLatin1Char(' ') + ReportNumber(a.Limit);
        // On a white ground, so a curve passing under it does not hide it.
        const QRectF box(plot.right() - fm.horizontalAdvance(label) - 6, y - 3 - fm.ascent(),
                         fm.horizontalAdvance(label) + 4, fm.height());
        p.fillRect(box, Qt::white);
        p.drawText(QPointF(box.left() + 2, y - 3), label);
    }
    // The frame is drawn unclipped and last, over the curve ends and limit lines.
    p.setClipping(false);
    p.setPen(QPen(ColourFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    p.restore();
}
