/*
 * Lays out and paints the trip report as 96-per-inch pages on any QPagedPaintDevice. The
 * constructor computes the statistics, the SHA-256 shown in the footer, and the indexes of the
 * samples in range. Paginate must run before DrawPage, because it sets the page size, the rows per
 * page and the page count that drawing reads. Page 0 holds the header, the summary, the chart and
 * the alarms. Each further page holds a slice of the sample table, and every page gets the footer.
 * PaintTripReport drives the device page by page, and WriteTripReportPdf renders into memory
 * before saving.
 */
#include "uTripReport.h"

#include "uLogFile.h"
#include "uReportChart.h"
#include "uReportFormat.h"
#include "uSaveBytes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Used only by the static_assert in DrawFooter, which keeps the footer inside the bottom margin.
constexpr double kFooterHeight = 34;   // below the content, inside the bottom margin
constexpr double kRowHeight = 15;      // a row of the sample table
// Summary and alarm rows use this height, while sample rows use kRowHeight. DrawSummaryPage's
// alarm height assumes this row height.
constexpr double kTableRowHeight = 17; // a row of the summary and alarm tables
constexpr double kHeadingHeight = 24;

const QColor kGridColour(0xB0, 0xB0, 0xB0);
const QColor kPassColour(0x00, 0x70, 0x20);
const QColor kFailColour(0xC0, 0x00, 0x00);

const QString &ChannelName(const TReportTexts &t, TChannel c)
{
    switch (c) {
    case TChannel::TempC:
        return t.ChannelTempC;
    case TChannel::Humidity:
        return t.ChannelHumidity;
    case TChannel::Pressure:
        return t.ChannelPressure;
    case TChannel::DewPoint:
        return t.ChannelDewPoint;
    case TChannel::TempF:
        return t.ChannelTempF;
    }
    // Reached only for a value outside the listed channels.
    return t.ChannelTempC;
}

// The order the report lists the channels in, as the chart's subtitle does.
constexpr TChannel kChannelOrder[] = {TChannel::TempC, TChannel::Humidity, TChannel::Pressure, TChannel::DewPoint,
                                      TChannel::TempF};

// One row of a table: cells from the left edge `x` with the given widths; the first cell is
// left-aligned, the others centred.
void DrawTableRow(QPainter &p, double x, double y, const std::vector<double> &widths, const QStringList &cells,
                  bool heading)
{
    p.setFont(ReportFont(heading ? 9 : 10, heading));
    double cx = x;
    // Cells beyond `widths` are dropped. With fewer cells, the rest of the row stays empty, and
    // the rule under it ends after the last cell drawn.
    for (int i = 0; i < cells.size() && i < int(widths.size()); ++i) {
        // Each cell is inset 3 on each side, so text never touches the next column.
        const QRectF cell(cx + 3, y, widths[i] - 6, kTableRowHeight);
        p.drawText(cell, Qt::AlignVCenter | (i == 0 ? Qt::AlignLeft : Qt::AlignHCenter), cells[i]);
        cx += widths[i];
    }
    p.save();
    p.setPen(QPen(kGridColour, heading ? 1 : 0.5));
    p.drawLine(QPointF(x, y + kTableRowHeight), QPointF(cx, y + kTableRowHeight));
    p.restore();
}

double DrawHeading(QPainter &p, double x, double y, const QString &text)
{
    p.setFont(ReportFont(13, true));
    // The heading box is a fixed 600 units wide.
    p.drawText(QRectF(x, y, 600, kHeadingHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    return y + kHeadingHeight;
}

// A heading and a table's row of captions; returns where the first row goes.
double DrawTableTop(QPainter &p, double x, double y, const QString &heading, const std::vector<double> &widths,
                    const QStringList &captions)
{
    y = DrawHeading(p, x, y, heading);
    DrawTableRow(p, x, y, widths, captions, true);
    return y + kTableRowHeight;
}

} // namespace

TTripReport::TTripReport(const TAnalyRec &dataSet, const TReportOptions &options) : m_data(dataSet), m_options(options)
{
    // An invalid MadeAt, such as a default QDateTime, is replaced by the time the report is built.
    if (!m_options.MadeAt.isValid())
        m_options.MadeAt = QDateTime::currentDateTime();
    m_stats = ComputeTripStatistics(dataSet, options.Trip);
    // A saved data set shows the hash the caller supplies. Otherwise the data set is encoded as
    // EncodeLogFile does and hashed.
    const QByteArray digest =
        Saved() ? m_options.FileSha256 : QCryptographicHash::hash(EncodeLogFile(dataSet), QCryptographicHash::Sha256);
    m_sha256 = QString::fromLatin1(digest.toHex());
    // Reserves the statistics' count. Every sample in range is pushed, usable or not, so the final
    // size may differ from Count.
    m_rows.reserve(static_cast<size_t>(m_stats.Count));
    for (size_t i = 0; i < dataSet.Values.size(); ++i)
        if (IsSampleShown(dataSet.Values[i], options.Trip.Range))
            m_rows.push_back(static_cast<int>(i));
}

int TTripReport::Paginate(QSizeF pageSize)
{
    // A page too small for the margins falls back to A4.
    if (pageSize.width() < 4 * Margin || pageSize.height() < 6 * Margin)
        pageSize = QSizeF(A4Width, A4Height);
    m_page = pageSize;
    // Sample rows fit below the margins, the page heading, the column captions row and a 6-unit
    // gap.
    const double tableHeight = m_page.height() - 2 * Margin - kHeadingHeight - kRowHeight - 6;
    m_rowsPerPage = std::max(1, static_cast<int>(tableHeight / kRowHeight));
    // Ceiling division: 250 rows at 50 per page give 5 sample pages, so 6 pages in all. With the
    // table off there is only page 0.
    const int samplePages =
        m_options.IncludeSamples ? static_cast<int>((m_rows.size() + m_rowsPerPage - 1) / m_rowsPerPage) : 0;
    m_pageCount = 1 + samplePages;
    return m_pageCount;
}

void TTripReport::DrawPage(QPainter &p, int index) const
{
    // Saving and restoring here keeps one page's fonts and pens from leaking into the next.
    p.save();
    p.setPen(Qt::black);
    if (index == 0)
        DrawSummaryPage(p);
    else
        DrawSamplePage(p, index);
    DrawFooter(p, index);
    p.restore();
}

double TTripReport::DrawHeader(QPainter &p, double y) const
{
    const TReportTexts &t = m_options.Texts;
    const double x = Margin, width = m_page.width() - 2 * Margin;
    p.setFont(ReportFont(18, true));
    // A blank or whitespace-only title falls back to the translated default title.
    const QString title = m_options.Title.trimmed().isEmpty() ? t.Title : m_options.Title.trimmed();
    // A long title wraps as the note does, at most three lines.
    const QRectF titleBox(x, y + 4, width, 3 * 24);
    QRectF titleUsed;
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title, &titleUsed);
    // The title takes at least 30 units and at most its three-line box, plus gaps.
    y += std::max(30.0, std::min(titleUsed.height(), titleBox.height()) + 4) + 4;

    const TTripStatistics &s = m_stats;
    const QString none = QStringLiteral("-");
    const QString source = m_options.SourceName.isEmpty() ? QString::fromUtf8(m_data.SetName) : m_options.SourceName;
    QString range;
    // The query range line appears only when the trip options hold a range; otherwise it shows
    // "-".
    if (m_options.Trip.Range)
        range = ReportTime(m_options.Trip.Range->Start) + QStringLiteral(" - ") + ReportTime(m_options.Trip.Range->End);
    const bool any = s.Valid > 0;
    const std::vector<std::pair<QString, QString>> fields = {
        {t.Company, m_options.Company},
        {t.Program, m_options.Program},
        {t.Device, QString::fromUtf8(m_data.DeviceName)},
        {t.Model, ModelName(m_data.Model)},
        {t.DataSet, source},
        {t.Range, range.isEmpty() ? none : range},
        {t.FirstSample, any ? ReportTime(s.First) : none},
        {t.LastSample, any ? ReportTime(s.Last) : none},
        {t.Samples, t.SampleCounts.arg(s.Valid).arg(s.ZeroSamples)},
        {t.Interval, s.IntervalSeconds > 0 ? ReportDuration(s.IntervalSeconds, t.DayUnit) : none},
        {t.Duration, any ? ReportDuration(s.DurationSeconds, t.DayUnit) : none},
    };
    // Two label-value pairs a line; the data set's name and the range may be long, so each
    // pair gets half the width and its value is cut at the edge.
    const double half = width / 2, labelWidth = 92;
    // Even fields go in the left half and odd ones in the right. y advances after each odd field
    // and after the last one. The 11 fields therefore take 6 lines, with the duration alone on the
    // last.
    for (size_t i = 0; i < fields.size(); ++i) {
        const double fx = x + (i % 2) * half;
        p.setFont(ReportFont(10, true));
        p.drawText(QRectF(fx, y, labelWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, fields[i].first);
        p.setFont(ReportFont(10));
        const QFontMetricsF fm(p.font());
        // Values are elided at the half's edge so a long data set name cannot run into the next
        // pair.
        p.drawText(QRectF(fx + labelWidth, y, half - labelWidth - 6, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(fields[i].second, Qt::ElideRight, half - labelWidth - 6));
        if (i % 2 == 1 || i + 1 == fields.size())
            y += 17;
    }
    const QString note = m_options.Note.trimmed();
    if (!note.isEmpty()) {
        p.setFont(ReportFont(10, true));
        p.drawText(QRectF(x, y, labelWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, t.Note);
        p.setFont(ReportFont(10));
        // At most six lines: the chart and the alarms must stay on the first page.
        const QRectF box(x + labelWidth, y + 1, width - labelWidth, 6 * 15);
        QRectF used;
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note, &used);
        // Advances by the height the note used, capped at its six-line box.
        y += std::min(used.height(), box.height()) + 4;
    }
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(x, y + 4), QPointF(x + width, y + 4));
    p.restore();
    // Returns the position 8 units below the top of the rule, which is drawn 4 units below y.
    return y + 8;
}

double TTripReport::DrawSummary(QPainter &p, double y) const
{
    const TReportTexts &t = m_options.Texts;
    const TTripStatistics &s = m_stats;
    const double x = Margin;
    // The seven column widths add up to 640.
    const std::vector<double> widths = {128, 60, 120, 60, 120, 60, 92};
    y = DrawTableTop(p, x, y, t.Summary, widths,
                     {t.Channel, t.Minimum, t.MinimumTime, t.Maximum, t.MaximumTime, t.Mean, t.StdDev});
    for (TChannel c : kChannelOrder) {
        const TChannelStatistics &ch = s.Channel(c);
        if (!ch.Measured)
            continue;
        // With no valid samples, a measured channel still gets its row, holding only the "n/a"
        // cell.
        if (s.Valid == 0) {
            DrawTableRow(p, x, y, widths, {ChannelName(t, c), t.NotAvailable}, false);
        } else {
            DrawTableRow(p, x, y, widths,
                         {ChannelName(t, c), ReportNumber(ch.Min), ReportTime(ch.MinTime), ReportNumber(ch.Max),
                          ReportTime(ch.MaxTime), ReportNumber(ch.Mean, 2), ReportNumber(ch.StdDev, 2)},
                         false);
        }
        y += kTableRowHeight;
    }
    y += 6;
    // A translation without %1 is used as it stands, so QString::arg is never called on a text
    // without a placeholder.
    const QString mkt = t.MeanKinetic.contains(QLatin1String("%1"))
                            ? t.MeanKinetic.arg(ReportNumber(m_options.Trip.ActivationEnergy, 3))
                            : t.MeanKinetic;
    // An empty MeanKineticTemp shows the "n/a" text.
    const QString mktValue =
        s.MeanKineticTemp ? ReportNumber(*s.MeanKineticTemp, 2) + QString::fromUtf8(" °C") : t.NotAvailable;
    p.setFont(ReportFont(10, true));
    p.drawText(QPointF(x + 3, y + 12), mkt + QStringLiteral(": ") + mktValue);
    y += 18;
    p.setFont(ReportFont(10));
    p.drawText(QPointF(x + 3, y + 12), QStringLiteral("%1: %2     %3: %4     %5: %6")
                                           .arg(t.Gaps)
                                           .arg(s.Gaps)
                                           .arg(t.BackwardSteps)
                                           .arg(s.BackwardSteps)
                                           .arg(t.ZeroSamples)
                                           .arg(s.ZeroSamples));
    // The caller's next section begins 20 units below the counters' line.
    return y + 20;
}

double TTripReport::DrawAlarms(QPainter &p, double y) const
{
    const TReportTexts &t = m_options.Texts;
    const TTripStatistics &s = m_stats;
    const double x = Margin;
    // Six columns adding up to 620. The second caption is empty because that column holds the
    // limit's value, or its off or not measured state.
    const std::vector<double> widths = {128, 70, 74, 104, 104, 140};
    y = DrawTableTop(p, x, y, t.Alarms, widths,
                     {t.Limit, QString(), t.Excursions, t.TimeOutside, t.Longest, t.FirstExcursion});
    // Must follow the order of s.Alarms: indexes 0 and 1 are temperature kinds and get °C, and 2
    // and 3 are humidity kinds and get %RH.
    const QString *names[] = {&t.TempHigh, &t.TempLow, &t.HumiHigh, &t.HumiLow};
    const bool humidity = ModelHasChannel(m_data.Model, TChannel::Humidity);
    for (int k = 0; k < AlarmKindCount; ++k) {
        const TAlarmStatistics &a = s.Alarms[k];
        QStringList cells = {*names[k]};
        if (!a.Active) {
            // A humidity limit on a model without humidity reads "not measured" instead of "off".
            cells << (k >= 2 && !humidity ? t.NotMeasured : t.Off);
        } else {
            const QString unit = k < 2 ? QString::fromUtf8(" °C") : QStringLiteral(" %RH");
            cells << ReportNumber(a.Limit) + unit << QString::number(a.Excursions)
                  << ReportDuration(a.SecondsOutside, t.DayUnit) << ReportDuration(a.LongestSeconds, t.DayUnit)
                  << (a.Excursions > 0 ? ReportTime(a.FirstStart) : QStringLiteral("-"));
        }
        DrawTableRow(p, x, y, widths, cells, false);
        y += kTableRowHeight;
    }
    y += 8;
    QString verdict;
    QColor colour = Qt::black;
    // Only the passed and failed verdicts get a colour. The other verdicts stay black.
    switch (s.Verdict) {
    case TVerdict::Passed:
        verdict = t.VerdictPassed;
        colour = kPassColour;
        break;
    case TVerdict::Failed:
        verdict = t.VerdictFailed;
        colour = kFailColour;
        break;
    case TVerdict::NoLimits:
        verdict = t.VerdictNoLimits;
        break;
    case TVerdict::NoData:
        verdict = t.VerdictNoData;
        break;
    }
    p.save();
    p.setFont(ReportFont(14, true));
    p.setPen(colour);
    p.drawText(QRectF(x, y, m_page.width() - 2 * Margin, 24), Qt::AlignLeft | Qt::AlignVCenter,
               t.Verdict + QStringLiteral(": ") + verdict);
    p.restore();
    return y + 28;
}

void TTripReport::DrawSummaryPage(QPainter &p) const
{
    double y = Margin;
    y = DrawHeader(p, y);
    y = DrawSummary(p, y);
    // The alarms go to the bottom of the page; the chart takes what is left between.
    const double alarmsHeight = kHeadingHeight + 5 * kTableRowHeight + 8 + 28;
    const double bottom = m_page.height() - Margin;
    const double alarmsTop = bottom - alarmsHeight;
    y = DrawHeading(p, Margin, y, m_options.Texts.Chart);
    // The chart gets at least 120 units even when the header and summary leave less. The alarms
    // are then pushed down to start 10 below the chart.
    const QRectF chart(Margin, y, m_page.width() - 2 * Margin, std::max(120.0, alarmsTop - y - 10));
    std::vector<int> valid;
    valid.reserve(m_rows.size());
    // Only usable samples of the page's rows reach the chart, so undecodable records draw no
    // points.
    for (int i : m_rows)
        if (!IsUnusableSample(m_data.Values[i], m_data.Model))
            valid.push_back(i);
    DrawReportChart(p, chart, m_data, valid, m_stats, m_options.Texts);
    DrawAlarms(p, std::max(alarmsTop, chart.bottom() + 10));
}

void TTripReport::DrawSamplePage(QPainter &p, int index) const
{
    const TReportTexts &t = m_options.Texts;
    const double x = Margin;
    double y = Margin;
    p.setFont(ReportFont(11, true));
    p.drawText(QRectF(x, y, m_page.width() - 2 * Margin, kHeadingHeight), Qt::AlignLeft | Qt::AlignVCenter,
               t.SampleTable + QStringLiteral(" - ") + QString::fromUtf8(m_data.DeviceName) + QStringLiteral(" - ") +
                   (m_options.SourceName.isEmpty() ? QString::fromUtf8(m_data.SetName) : m_options.SourceName));
    // The table's heading names the device and the data set, so a loose sample page can still be
    // placed.
    y += kHeadingHeight;

    std::vector<TChannel> channels;
    // Columns follow the model's channels, not the Measured flag, so every sample page has the
    // same layout.
    for (TChannel c : kChannelOrder)
        if (ModelHasChannel(m_data.Model, c))
            channels.push_back(c);
    constexpr double numberWidth = 60, timeWidth = 150, valueWidth = 86;
    const QFont heading = ReportFont(9, true), body = ReportFont(9), marked = ReportFont(9, true);

    p.setFont(heading);
    p.drawText(QPointF(x + 3, y + 11), t.Number);
    p.drawText(QPointF(x + numberWidth, y + 11), t.DateTime);
    for (size_t c = 0; c < channels.size(); ++c) {
        const QString &name = ChannelName(t, channels[c]);
        // A column's caption is right-aligned 14 units before the column's end. This leaves room
        // for an out-of-limit arrow.
        const double right = x + numberWidth + timeWidth + (c + 1) * valueWidth - 14;
        p.drawText(QPointF(right - QFontMetricsF(heading).horizontalAdvance(name), y + 11), name);
    }
    y += kRowHeight + 2;
    p.save();
    p.setPen(QPen(kGridColour, 1));
    p.drawLine(QPointF(x, y - 3), QPointF(x + numberWidth + timeWidth + channels.size() * valueWidth, y - 3));
    p.restore();

    const TAlarmLimits &lim = m_options.Trip.Limits;
    const bool humidity = ModelHasChannel(m_data.Model, TChannel::Humidity);
    // Page 1 shows rows 0..rowsPerPage-1 of m_rows, and the last page may be partial.
    const size_t from = static_cast<size_t>(index - 1) * m_rowsPerPage;
    const size_t to = std::min(m_rows.size(), from + m_rowsPerPage);
    // A row is drawn as one text with tab stops: the number and the time from the left, the
    // values right-aligned in their columns. Shaping and writing one text a row instead of one
    // a cell is what keeps a thousand pages of samples within seconds.
    QTextOption rowOption;
    rowOption.setWrapMode(QTextOption::NoWrap);
    rowOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Tab positions are relative to rowRect, which starts at x + 3. numberWidth − 3 therefore
    // lands at x + numberWidth. Each value column's tab, at its end − 17, lands 14 units before
    // its end, on the caption's right edge.
    QList<QTextOption::Tab> tabs = {QTextOption::Tab(numberWidth - 3, QTextOption::LeftTab)};
    for (size_t c = 0; c < channels.size(); ++c)
        tabs << QTextOption::Tab(numberWidth + timeWidth + (c + 1) * valueWidth - 17, QTextOption::RightTab);
    rowOption.setTabs(tabs);
    const QString tab = QStringLiteral("\t");
    p.setFont(body);
    for (size_t r = from; r < to; ++r, y += kRowHeight) {
        const TAnalyValueRec &s = m_data.Values[m_rows[r]];
        const QRectF rowRect(x + 3, y, m_page.width() - 2 * Margin, kRowHeight);
        // The row number counts shown rows across all pages, starting at 1.
        QString line = QString::number(r + 1) + tab;
        // An undecodable record shows its number and the undecodable text, with no time or values.
        if (IsUnusableSample(s, m_data.Model)) {
            p.drawText(rowRect, line + t.Undecodable, rowOption);
            continue;
        }
        line += ReportTime(s.Time);
        for (size_t c = 0; c < channels.size(); ++c) {
            const double v = ChannelValue(s, channels[c]);
            // Out of limit: bold red with an arrow pointing the way the limit was broken.
            const char *mark = nullptr;
            // High is tested before low, so a value gets at most one mark.
            if (channels[c] == TChannel::TempC) {
                if (lim.TempHigh && v > *lim.TempHigh)
                    mark = "▲";
                else if (lim.TempLow && v < *lim.TempLow)
                    mark = "▼";
            } else if (channels[c] == TChannel::Humidity && humidity) {
                if (lim.HumiHigh && v > *lim.HumiHigh)
                    mark = "▲";
                else if (lim.HumiLow && v < *lim.HumiLow)
                    mark = "▼";
            }
            line += tab;
            // A marked value adds only its tab to the shared line. Its cell is drawn separately in
            // bold red and stays empty in the tabbed text.
            if (!mark) {
                line += ReportNumber(v);
                continue;
            }
            const double right = x + numberWidth + timeWidth + (c + 1) * valueWidth - 14;
            p.save();
            p.setFont(marked);
            p.setPen(kFailColour);
            p.drawText(QRectF(right - valueWidth, y, valueWidth, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                       ReportNumber(v));
            // The arrow sits in the 14-unit gap right of the column's right edge.
            p.drawText(QRectF(right + 1, y, 13, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(mark));
            p.restore();
        }
        p.drawText(rowRect, line, rowOption);
    }
}

void TTripReport::DrawFooter(QPainter &p, int index) const
{
    const TReportTexts &t = m_options.Texts;
    const double x = Margin, width = m_page.width() - 2 * Margin;
    // The footer starts 6 below the content's bottom and takes two 14-unit lines, at +2 and +16.
    const double top = m_page.height() - Margin + 6;
    p.save();
    p.setPen(QPen(kGridColour, 1));
    p.drawLine(QPointF(x, top), QPointF(x + width, top));
    p.setPen(Qt::black);
    p.setFont(ReportFont(8));
    // The page number is 1-based and counts against the total from the last Paginate.
    p.drawText(QRectF(x, top + 2, width, 14), Qt::AlignLeft | Qt::AlignVCenter,
               t.PageOf.arg(index + 1).arg(m_pageCount));
    p.drawText(QRectF(x, top + 2, width, 14), Qt::AlignRight | Qt::AlignVCenter,
               t.MadeAt.arg(m_options.MadeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    p.drawText(QRectF(x, top + 16, width, 14), Qt::AlignLeft | Qt::AlignVCenter,
               (Saved() ? t.Sha256 : t.Sha256Unsaved).arg(m_sha256));
    p.restore();
    static_assert(kFooterHeight <= Margin, "the footer lies in the bottom margin");
}

bool PaintTripReport(QPagedPaintDevice &device, TTripReport &report, const TReportProgress &progress)
{
    const QPageLayout layout = device.pageLayout();
    // Converts the paper size from points to 96ths of an inch. A4's 595.3 × 841.9 pt become about
    // 793.7 × 1122.5.
    const QSizeF paper = layout.fullRectPoints().size() * (96.0 / 72.0);
    const int pages = report.Paginate(paper);

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Device units to 96ths of an inch, with the origin at the paper's corner.
    const double scale = device.logicalDpiX() / 96.0;
    QPointF origin;
    // Outside full-page mode the device's origin is at the printable area, so shifting by its
    // top-left moves the origin back to the paper's corner.
    if (layout.mode() != QPageLayout::FullPageMode)
        origin = -QPointF(layout.paintRectPixels(device.logicalDpiX()).topLeft());
    for (int i = 0; i < pages; ++i) {
        // Every page after the first needs newPage. A refusal ends the painter and fails.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        painter.translate(origin);
        painter.scale(scale, scale);
        report.DrawPage(painter, i);
        painter.restore();
        // A progress callback that returns false stops after the page just drawn. The painter is
        // ended and the result is false.
        if (progress && !progress(i + 1, pages)) {
            painter.end();
            return false;
        }
    }
    // The result of ending the painter is returned.
    return painter.end();
}

TReportStatus WriteTripReportPdf(const QString &path, const TAnalyRec &dataSet, const TReportOptions &options,
                                 const TReportProgress &progress)
{
    // Drawn in memory, then written whole: the PDF writer does not look at what its writes
    // return, so a disk that fills up under it would give a cut PDF.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        return {TReportError::CannotWrite, buffer.errorString()};
    bool painted = false, stopped = false;
    {
        // The writer lives only in this block, so it is gone before the buffer's bytes are
        // checked.
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // At 96 dpi with zero-margin A4, PaintTripReport's scale is 1 and its origin shift is
        // zero.
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        TTripReport report(dataSet, options);
        writer.setTitle(options.Title.trimmed().isEmpty() ? options.Texts.Title : options.Title.trimmed());
        writer.setCreator(options.Program);
        // Remembers whether the user's callback asked to stop, so a cancel is reported as such and
        // not as a write failure.
        const TReportProgress watch = [&](int done, int total) {
            stopped = progress && !progress(done, total);
            return !stopped;
        };
        painted = PaintTripReport(writer, report, watch);
    }
    // Checked before the painting result, since a stop also makes PaintTripReport return false.
    if (stopped)
        return {TReportError::Cancelled, QStringLiteral("stopped by the user")};
    if (!painted || pdf.isEmpty())
        return {TReportError::CannotWrite, QStringLiteral("the PDF could not be drawn")};
    QString reason;
    if (!SaveBytes(path, pdf, &reason))
        return {TReportError::CannotWrite, reason};
    // The default status, returned once SaveBytes has written the whole PDF.
    return {};
}
