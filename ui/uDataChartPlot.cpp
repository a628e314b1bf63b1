// The chart half of the data/chart view, as it is built: the toolbar with the series boxes, the
// chart with its five curves, axes, titles and cursor, and the axis captions painted over it.
#include "uDataChart.h"

#include "uDataChartSeries.h"
#include "uPubShareInfo.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

// Returns a font of the given family at a size in pixels rather than points; every chart font,
// tick labels and series labels, is made through it.
QFont PixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Bottom axis labels: X is a sample's index in the data set; a tick shows that sample's time
// over its date. Ticks fall on whole indexes and only where a plotted point is near.
class TIndexTimeTicker : public QCPAxisTicker
{
public:
    // The view is only read, to look up the plotted indexes and their times each time a label is
    // asked for.
    explicit TIndexTimeTicker(const TDataChartFrm *view) : m_view(view) {}

protected:
    double getTickStep(const QCPRange &range) override
    {
        // Rounds the library's usual step to a whole number of at least 1, so ticks land on sample
        // indexes. For example 2.5 becomes 3 and 0.3 becomes 1. The step is kept for the nearness
        // test in getTickLabel.
        m_step = std::max(1.0, std::round(QCPAxisTicker::getTickStep(range)));
        return m_step;
    }
    // No sub-ticks, as the steps between samples are whole.
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        const std::vector<int> &indexes = m_view->PlotIndexes();
        const std::vector<TDateTime> &times = m_view->PlotArrays().TimeValues;
        // The indexes and times are parallel arrays, since times[k] belongs to indexes[k]. If one
        // is empty or their lengths differ, every label stays blank.
        if (indexes.empty() || times.size() != indexes.size())
            return QString();
        // Finds the first plotted index at or after the rounded tick, so the nearest plotted point
        // is either this one or the one before it.
        const auto it = std::lower_bound(indexes.begin(), indexes.end(), static_cast<int>(std::lround(tick)));
        size_t k = static_cast<size_t>(it - indexes.begin());
        // Steps back when past the end, or when the earlier index is strictly nearer. With indexes
        // {10, 20}, tick 14 gives k = 1, and 14 - 10 = 4 < 6 moves it to 10; tick 15 ties and
        // stays on 20.
        if (k == indexes.size() || (k > 0 && tick - indexes[k - 1] < indexes[k] - tick))
            k = k > 0 ? k - 1 : 0;
        // Leaves the tick blank when no plotted point lies within half a step. With a step of 10,
        // tick 30 with the nearest index at 24 is 6 > 5 away and gets no label.
        if (std::fabs(indexes[k] - tick) > m_step / 2)
            return QString();
        // Two lines per tick: the time over the date.
        const QDateTime time = DateTimeToQt(times[k]);
        return time.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\n') +
               time.toString(QStringLiteral("yyyy-MM-dd"));
    }

private:
    const TDataChartFrm *m_view;
    // The last step getTickStep returned; 1 until the first call.
    double m_step = 1;
};

} // namespace

// Paints the axis captions on top of everything after each drawing of the chart (also into
// exported pictures and print-outs, which draw the same layers).
class TAxisCaptionPainter : public QCPLayerable
{
public:
    // Drawn on the plot's overlay layer, above the curves, cursor and axes.
    TAxisCaptionPainter(QCustomPlot *plot, TDataChartFrm *view)
        : QCPLayerable(plot, QStringLiteral("overlay")), m_view(view)
    {
    }

protected:
    // Captions are antialiased whatever the plot's own hints are.
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override { painter->setAntialiasing(true); }
    void draw(QCPPainter *painter) override { m_view->DrawAxisCaptions(painter); }
    // Clips to the whole widget rather than the axis rect, so captions in the margins beside the
    // axes stay visible.
    QRect clipRect() const override { return mParentPlot->viewport(); }

private:
    TDataChartFrm *m_view;
};

// Builds a 34-pixel bar of buttons and series boxes above the chart, which takes the rest of the
// height. It then wires the buttons and brings the chart to its starting state. The final calls
// come after BuildChart, so the chart, curves and readout exist by then.
void TDataChartFrm::BuildChartPanel()
{
    pnl2 = new QWidget(this);
    auto *layout = new QVBoxLayout(pnl2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(pnl2);
    Panel1->setFixedHeight(34);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(1, 1, 1, 1);
    bar->setSpacing(1);
    // A null icon leaves the button blank; only the two zoom buttons are made that way, and both
    // are hidden.
    const auto makeButton = [this, bar](const char *icon) {
        auto *button = new QToolButton(Panel1);
        button->setAutoRaise(true);
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(24, 24));
        if (icon)
            button->setIcon(QIcon(QStringLiteral(":/zr907/images/%1.svg").arg(QLatin1String(icon))));
        bar->addWidget(button);
        return button;
    };
    // The order of these calls is the left-to-right order of the buttons in the bar.
    btnOrg = makeButton("chart_original");
    btnZoom = makeButton(nullptr);
    btnUnZoom = makeButton(nullptr);
    btnRefesh = makeButton("chart_refresh");
    btnClose = makeButton("chart_close");
    // The zoom buttons exist but never show.
    btnZoom->hide();
    btnUnZoom->hide();

    Panel2 = new QWidget(Panel1);
    auto *boxes = new QHBoxLayout(Panel2);
    boxes->setContentsMargins(6, 0, 6, 0);
    boxes->setSpacing(2);
    // A green 2 × 24 bar separates the buttons from the series boxes.
    auto *line = new QFrame(Panel2);
    line->setFixedSize(2, 24);
    line->setStyleSheet(QStringLiteral("background-color: #00a000;"));
    boxes->addWidget(line);
    boxes->addSpacing(6);
    // Each series gets a checked box and a label of "---" plus the series title in the series
    // colour. The tag picks SeriesInfo[tag - 1], is stored on the box as the "tag" property, and
    // is handed to OnSeriesBoxClicked.
    const auto makeBox = [this, boxes](int tag, QLabel **label) {
        auto *box = new QCheckBox(Panel2);
        box->setChecked(true);
        box->setProperty("tag", tag);
        boxes->addWidget(box);
        *label = new QLabel(Panel2);
        const TSeriesInfo &info = SeriesInfo[tag - 1];
        (*label)->setText(QStringLiteral("---") + QString::fromUtf8(info.Title));
        QPalette palette = (*label)->palette();
        palette.setColor(QPalette::WindowText, info.Colour);
        (*label)->setPalette(palette);
        (*label)->setFont(PixelFont(font().family(), 13, true));
        boxes->addWidget(*label);
        boxes->addSpacing(10);
        connect(box, &QCheckBox::clicked, this, [this, tag] { OnSeriesBoxClicked(tag); });
        return box;
    };
    // The on-screen order (°C, %RH, hPa, Dp, °F) differs from tag order. The tags still follow
    // SeriesInfo, which is also the order of Series1..Series5 made in BuildChart.
    chkC = makeBox(1, &lblC);
    chkRh = makeBox(2, &lblRh);
    chkPha = makeBox(4, &lblPha);
    chkDp = makeBox(3, &lblDp);
    ChkF = makeBox(5, &lblF);
    // Its text is replaced by ApplyHints for the three known languages.
    chkSelAll = new QCheckBox(QStringLiteral("chkSelAll"), Panel2);
    chkSelAll->setChecked(true);
    connect(chkSelAll, &QCheckBox::clicked, this, [this] { OnSelAllClicked(); });
    boxes->addWidget(chkSelAll);
    chkViewTips = new QCheckBox(Panel2);
    boxes->addWidget(chkViewTips);
    bar->addWidget(Panel2);
    // The stretch keeps the buttons and boxes packed at the left.
    bar->addStretch(1);
    layout->addWidget(Panel1);

    Chart1 = new QCustomPlot(pnl2);
    // Stretch 1 gives the chart all the height below the fixed bar.
    layout->addWidget(Chart1, 1);
    BuildChart();

    // Original undoes every zoom before redrawing; Refresh only hides the readout first.
    connect(btnOrg, &QToolButton::clicked, this, [this] {
        UndoAllZoom();
        RefreshChart();
    });
    connect(btnRefesh, &QToolButton::clicked, this, [this] {
        HideReadout();
        RefreshChart();
    });
    connect(btnClose, &QToolButton::clicked, this, [this] {
        if (m_host)
            m_host->CloseChartView(); // may destroy this view: nothing may follow
    });

    // ApplyHints needs the series labels and the Select All box, which exist by now.
    ClearChart();
    ResetAxes();
    ApplyGridCaptions();
    ApplyHints();
    SetCursorActive(true);
    chkViewTips->hide();
}

void TDataChartFrm::BuildChart()
{
    QCustomPlot *plot = Chart1;
    plot->setBackground(Qt::white);
    plot->axisRect()->setBackground(Qt::white);
    plot->legend->setVisible(false);
    // No built-in dragging or wheel zoom. With srmCustom, a dragged rectangle is drawn in the zoom
    // colour and handed to OnZoomRectAccepted instead of zooming by itself.
    plot->setInteractions(QCP::Interactions());
    plot->setSelectionRectMode(QCP::srmCustom);
    plot->selectionRect()->setPen(QPen(ColourZoomPen, 2));
    plot->selectionRect()->setBrush(Qt::NoBrush);
    connect(plot->selectionRect(), &QCPSelectionRect::accepted, this, &TDataChartFrm::OnZoomRectAccepted);
    // Speed hints: cached tick labels and faster line drawing.
    plot->setPlottingHint(QCP::phCacheLabels, true);
    plot->setPlottingHint(QCP::phFastPolylines, true);

    const QString serif = QStringLiteral("Times New Roman");
    // The title starts as "TChart".
    m_title = new QCPTextElement(plot, QStringLiteral("TChart"), PixelFont(serif, 16));
    m_title->setTextColor(Qt::black);
    // The subtitle pads its columns with spaces to drawn widths, so it needs a fixed-pitch font
    // whose ℃ and ℉ are whole cells wide: Noto Sans Mono draws them two cells wide (the
    // project's scripts install it), where a proportional fallback would leave a fraction.
    // The Chinese captions come from WenQuanYi Micro Hei Mono, as many on every line.
    QFont subFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    subFont.setFamilies({QStringLiteral("Noto Sans Mono"), QStringLiteral("WenQuanYi Micro Hei Mono"),
                         QFontInfo(subFont).family(), QStringLiteral("DejaVu Sans")});
    subFont.setPixelSize(13);
    m_subTitle = new QCPTextElement(plot, QString(), subFont);
    m_subTitle->setFont(subFont);
    m_subTitle->setTextFlags(Qt::AlignLeft | Qt::AlignTop);
    m_subTitle->setLayer(QStringLiteral("axes"));
    // Inserts two rows above the axis rect, which moves to row 2: the title in row 0, then the
    // subtitle in row 1.
    plot->plotLayout()->insertRow(0);
    plot->plotLayout()->addElement(0, 0, m_title);
    plot->plotLayout()->insertRow(1);
    plot->plotLayout()->addElement(1, 0, m_subTitle);

    // A pen width of 0 draws a one-pixel line at any scale.
    const QPen gridPen(Qt::black, 0, Qt::DotLine);
    const QPen framePen(ColourFrame, 2);
    // All four axes draw the 2-pixel frame. Below, the top axis loses its ticks, labels and grid
    // so it is only a frame line. The right axis keeps ticks and labels for the pressure curve.
    for (QCPAxis *axis : plot->axisRect()->axes()) {
        axis->setVisible(true);
        axis->setBasePen(framePen);
        axis->setTickPen(QPen(Qt::black));
        axis->setSubTicks(false);
        axis->setTickLengthIn(0);
        axis->setTickLengthOut(4);
        axis->setTickLabelFont(PixelFont(serif, 13));
        axis->grid()->setPen(gridPen);
        axis->grid()->setSubGridVisible(false);
    }
    plot->xAxis2->setTicks(false);
    plot->xAxis2->setTickLabels(false);
    plot->xAxis2->grid()->setVisible(false);
    plot->yAxis2->grid()->setVisible(false);
    // Bottom labels come from the index-to-time ticker above.
    plot->xAxis->setTicker(QSharedPointer<TIndexTimeTicker>::create(this));
    const auto fixedTicker = [](double step) {
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(step);
        // ssNone keeps the step fixed whatever the range, so the left axis always ticks every 20
        // and the right every 100.
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
        return ticker;
    };
    plot->yAxis->setTicker(fixedTicker(20));
    plot->yAxis2->setTicker(fixedTicker(100));
    // Room beside the tick labels for the painted axis captions.
    plot->yAxis->setPadding(44);
    plot->yAxis2->setPadding(40);

    QCPGraph **series[5] = {&Series1, &Series2, &Series3, &Series4, &Series5};
    for (int tag = 1; tag <= 5; ++tag) {
        // Only tag 4, hPa, is plotted against the right axis; the other four share the left one.
        QCPAxis *valueAxis = tag == 4 ? plot->yAxis2 : plot->yAxis;
        QCPGraph *graph = plot->addGraph(plot->xAxis, valueAxis);
        const TSeriesInfo &info = SeriesInfo[tag - 1];
        graph->setName(QString::fromUtf8(info.Title));
        graph->setPen(QPen(info.Colour, 2));
        // Adaptive sampling thins dense data when drawn, and antialiasing stays off, both for
        // drawing speed on large data sets.
        graph->setAdaptiveSampling(true);
        graph->setAntialiased(false);
        graph->setVisible(true);
        *series[tag - 1] = graph;
    }

    // The cursor lives on a layer of its own so that moving it repaints only that layer.
    plot->addLayer(QStringLiteral("cursor"), plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    m_cursorLayer = plot->layer(QStringLiteral("cursor"));
    // A buffered layer has its own paint buffer, so it can be repainted without redrawing the
    // curves.
    m_cursorLayer->setMode(QCPLayer::lmBuffered);
    m_cursorLine = new QCPItemStraightLine(plot);
    m_cursorLine->setLayer(m_cursorLayer);
    m_cursorLine->setPen(QPen(ColourZoomPen, 1));
    m_cursorLine->setSelectable(false);
    // The cursor line starts hidden.
    m_cursorLine->setVisible(false);

    // The painter registers itself with the plot when constructed; no pointer to it is kept.
    new TAxisCaptionPainter(plot, this);

    ReadoutLabel = new QLabel(plot);
    // The mouse passes through the readout, so moves over it still reach the plot.
    ReadoutLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ReadoutLabel->setFont(PixelFont(font().family(), 13, true));
    // It floats over the titles: a faint white ground keeps it readable there.
    ReadoutLabel->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(255, 255, 255, 200); padding: 1px; }"));
    // Placeholder text with the readout's five-line shape; the label starts hidden.
    ReadoutLabel->setText(QStringLiteral("0000-00-00 00:00:00\n0.0\n0.0\n0.0\n0.0\n"));
    ReadoutLabel->move(0, 0);
    ReadoutLabel->hide();

    connect(plot, &QCustomPlot::mouseMove, this, &TDataChartFrm::OnChartMouseMove);
    connect(plot, &QCustomPlot::mousePress, this, &TDataChartFrm::OnChartMousePress);
    // This view's eventFilter sees the plot's events as well as the mouse signals above.
    plot->installEventFilter(this);
}

// Tooltips are first set to English defaults, then replaced by the table row whose language
// matches. Other languages keep the defaults, and the series labels and Select All box then get no
// tooltip.
void TDataChartFrm::ApplyHints()
{
    struct THints
    {
        int Lang;
        const char *SelAll, *SelAllHint, *Org, *Refresh, *Close, *C, *F, *Rh, *Dp, *Pha;
    };
    static const THints hints[] = {
        {LangEnglish, "Select All", "Select All,View All Series", "View Original Chart", "Refresh Chart", "Close Chart",
         "View ℃ Series", "View ℉ Series", "View %RH Series", "View DP Series", "View hPa Series"},
        {LangSimplifiedChinese, "全选", "全选显示所有曲线", "显示原始图像", "刷新图像", "关闭窗口", "显示摄氏温度曲线",
         "显示华氏温度曲线", "显示湿度曲线", "显示露点曲线", "显示气压曲线"},
        {LangTraditionalChinese, "全選", "全選顯示所有曲線", "顯示原始圖像", "刷新圖像", "關閉窗口", "顯示攝氏溫度曲線",
         "顯示華氏溫度曲線", "顯示濕度曲線", "顯示露點曲線", "顯示氣壓曲線"},
    };
    btnOrg->setToolTip(QStringLiteral("Original Chart Image"));
    btnRefesh->setToolTip(QStringLiteral("Refesh Chart"));
    btnClose->setToolTip(QStringLiteral("Close Chart Form?"));
    // Without shared info, the language code is taken as 0.
    const int lang = PubShareInfo ? PubShareInfo->LangCode : 0;
    for (const THints &h : hints) {
        if (h.Lang != lang)
            continue;
        const auto u = [](const char *text) { return QString::fromUtf8(text); };
        chkSelAll->setText(u(h.SelAll));
        chkSelAll->setToolTip(u(h.SelAllHint));
        btnOrg->setToolTip(u(h.Org));
        btnRefesh->setToolTip(u(h.Refresh));
        btnClose->setToolTip(u(h.Close));
        lblC->setToolTip(u(h.C));
        lblF->setToolTip(u(h.F));
        lblRh->setToolTip(u(h.Rh));
        lblDp->setToolTip(u(h.Dp));
        lblPha->setToolTip(u(h.Pha));
    }
}

// Paints two columns of words at the chart's left and right edges: side, "axis", then each unit in
// its curve's colour. Chinese captions are the default, English replaces the first two words of
// each column, and any other language draws nothing.
void TDataChartFrm::DrawAxisCaptions(QCPPainter *painter)
{
    struct TCaption
    {
        const char *Text;
        QColor Colour;
    };
    const QColor black(Qt::black);
    const int lang = PubShareInfo ? PubShareInfo->LangCode : 0;
    const char *axisWord = lang == LangTraditionalChinese ? " 軸" : " 轴";
    TCaption left[6] = {{" 左", black},           {axisWord, black}, {" ℃", ColourTempC},
                        {" %RH", ColourHumidity}, {" DP", black},    {" ℉", ColourTempF}};
    TCaption right[3] = {{" 右", black}, {axisWord, black}, {" hPa", ColourPressure}};
    if (lang == LangEnglish) {
        left[0].Text = "Left";
        left[1].Text = "Axis";
        right[0].Text = " Right";
        right[1].Text = " Axis";
    } else if (lang != LangSimplifiedChinese && lang != LangTraditionalChinese) {
        return; // no captions in other languages
    }
    // Metrics come from the same bold font the painter uses, so the measured widths match what is
    // drawn.
    QFont bold = painter->font();
    bold.setBold(true);
    painter->setFont(bold);
    const QFontMetrics metrics(bold);
    // Both columns start 30 pixels below the top of the axis rect.
    const int top = Chart1->axisRect()->rect().top() + 30;
    const int width = Chart1->width();
    const auto column = [&](const TCaption *texts, int count, int x) {
        int y = top;
        for (int i = 0; i < count; ++i) {
            const QString text = QString::fromUtf8(texts[i].Text);
            painter->setPen(texts[i].Colour);
            // A caption wider than the room left of the edge moves in rather than being cut.
            const int left = std::min(x, width - metrics.horizontalAdvance(text) - 2);
            painter->drawText(QPoint(left, y + metrics.ascent()), text);
            painter->setPen(black);
            // The first two captions stack tight as one word. Every later line adds 10 pixels, so
            // the line after "axis" and each unit stand apart.
            y += metrics.height() + (i > 0 ? 10 : 0);
        }
    };
    column(left, 6, 2);
    // The right column starts 33 pixels in from the right edge.
    column(right, 3, width - 33);
}
