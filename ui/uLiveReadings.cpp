/*
 * Runs the live readings window. A timer asks the driver for a poll at the chosen interval, and
 * the driver's PollHandled signal brings the answer to OnPoll, which adds it to the series and
 * shows it as figures and chart points. When the driver refuses a poll because the link is busy,
 * m_due remembers it, and the next ReplyHandled or PollHandled retries through a zero-delay single
 * shot. Restart resets series, limits, figures and graphs for the connected model. Showing the
 * window starts the timer and hiding it stops it, so polling runs only while the window is visible
 * and not paused.
 */
#include "uLiveReadings.h"

#include "uExchangeDriver.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {

constexpr double kDefaultInterval = 2.0;
constexpr int kChartSeconds = 300; // the chart shows the last five minutes

// Chart x values are seconds since the epoch, the scale QCPAxisTickerDateTime expects, so the axis
// can label them as clock times.
double Seconds(TDateTime time)
{
    return DateTimeToQt(time).toMSecsSinceEpoch() / 1000.0;
}

} // namespace

TLiveReadingsFrm::TLiveReadingsFrm(TExchangeDriver *driver, const TLiveTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window), m_driver(driver), m_texts(texts)
{
    setObjectName(QStringLiteral("LiveReadingsFrm"));
    // Closing only hides the window, so its series survives until the window is opened again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(texts.Caption);
    resize(760, 520);

    auto *figures = new QHBoxLayout;
    Temp = MakeFigure(texts.Temperature);
    Humi = MakeFigure(texts.Humidity);
    Press = MakeFigure(texts.Pressure);
    Dew = MakeFigure(texts.DewPoint);
    for (const TFigure &f : {Temp, Humi, Press, Dew})
        figures->addWidget(f.Box);

    chart = new QCustomPlot(this);
    chart->setObjectName(QStringLiteral("chart"));
    chart->setMinimumHeight(220);
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("HH:mm:ss"));
    chart->xAxis->setTicker(ticker);
    chart->yAxis2->setVisible(true);
    const QColor colours[] = {QColor(200, 30, 30), QColor(30, 90, 200), QColor(30, 150, 60), QColor(150, 90, 20)};
    for (int i = 0; i < 4; ++i) {
        // Graphs 0 to 3 are temperature, humidity, pressure and dew point; Restart and ShowReading
        // rely on this order. Pressure, at index 2, gets the right axis so its hPa values do not
        // share a scale with °C and %RH.
        QCPGraph *graph = chart->addGraph(chart->xAxis, i == 2 ? chart->yAxis2 : chart->yAxis);
        graph->setPen(QPen(colours[i], 1.6));
    }
    chart->graph(0)->setName(texts.Temperature);
    chart->graph(1)->setName(texts.Humidity);
    chart->graph(2)->setName(texts.Pressure);
    chart->graph(3)->setName(texts.DewPoint);
    chart->legend->setVisible(true);
    chart->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    auto *controls = new QHBoxLayout;
    auto *intervalCaption = new QLabel(texts.Interval, this);
    edtInterval = new QDoubleSpinBox(this);
    edtInterval->setObjectName(QStringLiteral("edtInterval"));
    edtInterval->setDecimals(1);
    edtInterval->setSingleStep(0.1);
    edtInterval->setRange(1.0, 3600.0);
    edtInterval->setValue(kDefaultInterval);
    edtInterval->setSuffix(texts.Seconds);
    btnPause = new QPushButton(texts.Pause, this);
    btnPause->setObjectName(QStringLiteral("btnPause"));
    btnClear = new QPushButton(texts.Clear, this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnKeep = new QPushButton(texts.Keep, this);
    btnKeep->setObjectName(QStringLiteral("btnKeep"));
    controls->addWidget(intervalCaption);
    controls->addWidget(edtInterval);
    controls->addWidget(btnPause);
    controls->addWidget(btnClear);
    controls->addStretch(1);
    controls->addWidget(btnKeep);

    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(figures);
    layout->addWidget(chart, 1);
    layout->addLayout(controls);
    layout->addWidget(lblState);

    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(static_cast<int>(kDefaultInterval * 1000));
    connect(&m_tick, &QTimer::timeout, this, &TLiveReadingsFrm::Tick);
    connect(edtInterval, &QDoubleSpinBox::valueChanged, this,
            [this](double seconds) { m_tick.setInterval(static_cast<int>(seconds * 1000 + 0.5)); });
    connect(btnPause, &QPushButton::clicked, this, [this] { SetPaused(!m_paused); });
    connect(btnClear, &QPushButton::clicked, this, &TLiveReadingsFrm::Restart);
    connect(btnKeep, &QPushButton::clicked, this, &TLiveReadingsFrm::Keep);
    connect(m_driver, &TExchangeDriver::PollHandled, this, &TLiveReadingsFrm::OnPoll);
    // A reading held back by the user's own exchange is taken as soon as that one is over.
    connect(m_driver, &TExchangeDriver::ReplyHandled, this, [this] {
        // A retry happens only when a reading is still owed and the window is on screen. Tick
        // itself ignores the call while paused.
        if (m_due && isVisible())
            QTimer::singleShot(0, this, &TLiveReadingsFrm::Tick);
    });
    // Fills the series, figures and state text for whatever logger is connected at construction.
    Restart();
}

TLiveReadingsFrm::TFigure TLiveReadingsFrm::MakeFigure(const QString &caption)
{
    TFigure f;
    f.Box = new QWidget(this);
    auto *layout = new QVBoxLayout(f.Box);
    layout->setContentsMargins(6, 2, 6, 2);
    f.Caption = new QLabel(caption, f.Box);
    f.Value = new QLabel(QStringLiteral("--"), f.Box);
    QFont big = f.Value->font();
    big.setPixelSize(34);
    big.setBold(true);
    f.Value->setFont(big);
    // The value label is sized to the widest expected text, so the row does not shift as numbers
    // change length.
    f.Value->setMinimumWidth(f.Value->fontMetrics().horizontalAdvance(QStringLiteral("-888.8 %RH")));
    f.Range = new QLabel(f.Box);
    for (QLabel *label : {f.Caption, f.Value, f.Range}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    return f;
}

void TLiveReadingsFrm::SetFastReplies(bool fast)
{
    // Raising the minimum to 1.0 pulls a smaller value up to 1.0. That change emits valueChanged
    // and so resets the timer too.
    edtInterval->setMinimum(fast ? 0.2 : 1.0);
}

void TLiveReadingsFrm::Restart()
{
    const TDeviceInfo &info = m_driver->Cmd.DeviceInfo;
    // The series is rebuilt from the model and device name, which decide which channels it
    // carries.
    m_series = TLiveSeries(info.Model, info.DeviceName.toUtf8());
    m_limits = LoggerAlarmLimits(info);
    m_started = QDateTime::currentDateTime();
    m_noReply = false;
    Humi.Box->setVisible(m_series.HasHumidity());
    Dew.Box->setVisible(m_series.HasHumidity());
    Press.Box->setVisible(m_series.HasPressure());
    for (TFigure *f : {&Temp, &Humi, &Press, &Dew}) {
        f->Value->setText(QStringLiteral("--"));
        f->Value->setStyleSheet(QString());
        f->Range->clear();
    }
    for (int i = 0; i < chart->graphCount(); ++i)
        chart->graph(i)->data()->clear();
    // The index order matches the graphs made in the constructor; temperature is always shown.
    const bool shown[] = {true, m_series.HasHumidity(), m_series.HasPressure(), m_series.HasHumidity()};
    for (int i = 0; i < chart->graphCount(); ++i) {
        chart->graph(i)->setVisible(shown[i]);
        // Removing and then adding back keeps the legend free of duplicates and of hidden
        // channels.
        chart->graph(i)->removeFromLegend();
        if (shown[i])
            chart->graph(i)->addToLegend();
    }
    chart->yAxis2->setVisible(m_series.HasPressure());
    chart->replot();
    UpdateState();
}

void TLiveReadingsFrm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the window takes a reading at once rather than waiting a full interval.
    if (!m_paused) {
        Tick();
        m_tick.start();
    }
}

void TLiveReadingsFrm::hideEvent(QHideEvent *event)
{
    // The timer stops before the base class handles the hide, so no tick lands on a hidden window.
    m_tick.stop();
    QWidget::hideEvent(event);
}

void TLiveReadingsFrm::SetPaused(bool paused)
{
    m_paused = paused;
    btnPause->setText(paused ? m_texts.Resume : m_texts.Pause);
    if (paused) {
        m_tick.stop();
    } else {
        // Resuming takes a reading at once, then continues at the interval.
        Tick();
        m_tick.start();
    }
    UpdateState();
}

void TLiveReadingsFrm::Tick()
{
    if (m_paused)
        return;
    // Refused while the user's own exchange (or a download) has the link: the reading is taken
    // as soon as the link is free.
    m_due = !m_driver->SendPoll();
    // Without a link, the state text is refreshed here to show the not-linked message.
    if (!m_driver->Linked)
        UpdateState();
}

void TLiveReadingsFrm::OnPoll(bool accepted)
{
    // Answers that arrive while paused or hidden are dropped: they neither enter the series nor
    // trigger a retry.
    if (m_paused || !isVisible())
        return;
    m_noReply = !accepted;
    if (accepted)
        ShowReading(m_series.Add(DateTimeFromQt(QDateTime::currentDateTime()), m_driver->Cmd.OffsetInfo));
    UpdateState();
    // A poll that was refused in the meantime is retried right after this one, through the event
    // loop rather than by a nested call.
    if (m_due)
        QTimer::singleShot(0, this, &TLiveReadingsFrm::Tick);
}

void TLiveReadingsFrm::ShowFigure(TFigure &figure, double value, double min, double max, const char *unit, bool alarm)
{
    const QString u = QString::fromUtf8(unit);
    figure.Value->setText(DisplayFloat0_0(value) + u);
    figure.Value->setStyleSheet(alarm ? QStringLiteral("color: #d00000;") : QString());
    figure.Range->setText(QStringLiteral("%1 %2   %3 %4")
                              .arg(m_texts.Minimum, DisplayFloat0_0(min), m_texts.Maximum, DisplayFloat0_0(max)));
}

void TLiveReadingsFrm::ShowReading(const TAnalyValueRec &r)
{
    const TAnalyValueRec &lo = m_series.Minimum();
    const TAnalyValueRec &hi = m_series.Maximum();
    // Only temperature and humidity are checked against the logger's alarm limits; dew point and
    // pressure are never shown in red.
    ShowFigure(Temp, r.TempC, lo.TempC, hi.TempC, " ℃", m_series.TempAlarm(r.TempC, m_limits));
    if (m_series.HasHumidity()) {
        ShowFigure(Humi, r.Humidity, lo.Humidity, hi.Humidity, " %RH", m_series.HumiAlarm(r.Humidity, m_limits));
        ShowFigure(Dew, r.DewPoint, lo.DewPoint, hi.DewPoint, " ℃", false);
    }
    if (m_series.HasPressure())
        ShowFigure(Press, r.Pressure, lo.Pressure, hi.Pressure, " hPa", false);

    // Every graph gets a point, even for channels the model lacks. Hidden graphs are skipped when
    // the axes are scaled below.
    const double x = Seconds(r.Time);
    chart->graph(0)->addData(x, r.TempC);
    chart->graph(1)->addData(x, r.Humidity);
    chart->graph(2)->addData(x, r.Pressure);
    chart->graph(3)->addData(x, r.DewPoint);
    // The series holds at least the reading just added, so front() exists.
    const double first = Seconds(m_series.Values().front().Time);
    // Example: with the first reading at 1000 s and the newest at 1400 s, the range is 1100 to
    // 1400, the last 300 s. At 1003 s the range is 1000 to 1010, so the first few points do not
    // sit on a zero-width axis.
    chart->xAxis->setRange(std::max(first, x - kChartSeconds), std::max(x, first + 10));
    bool found = false;
    QCPRange left;
    // The left axis spans temperature, humidity and dew point together, over every point held and
    // not only the visible 300 s, with one unit of margin each side. For example, data from 18.2
    // to 65.0 gives an axis from 17.2 to 66.0.
    for (int i : {0, 1, 3}) {
        if (!chart->graph(i)->visible())
            continue;
        bool ok = false;
        const QCPRange r2 = chart->graph(i)->data()->valueRange(ok);
        if (ok)
            left = found ? QCPRange(std::min(left.lower, r2.lower), std::max(left.upper, r2.upper)) : r2;
        found = found || ok;
    }
    if (found)
        chart->yAxis->setRange(left.lower - 1, left.upper + 1);
    if (m_series.HasPressure()) {
        bool ok = false;
        const QCPRange p = chart->graph(2)->data()->valueRange(ok);
        if (ok)
            chart->yAxis2->setRange(p.lower - 1, p.upper + 1);
    }
    // A queued replot draws once per pass of the event loop, however many readings arrive.
    chart->replot(QCustomPlot::rpQueuedReplot);
}

void TLiveReadingsFrm::UpdateState()
{
    QString text;
    // Precedence: no link, then no answer, then no reading yet, then the count of readings and the
    // start time.
    if (!m_driver->Linked)
        text = m_texts.NotLinked;
    else if (m_noReply)
        text = m_texts.NoReply;
    else if (m_series.IsEmpty())
        text = m_texts.Waiting;
    else
        text = m_texts.Readings.arg(m_series.Values().size()).arg(m_started.toString(QStringLiteral("HH:mm:ss")));
    // A limit the logger does not set leaves an empty place in the text.
    const auto limit = [](const std::optional<double> &value) { return value ? QString::number(*value) : QString(); };
    text += QStringLiteral("    ") + m_texts.Limits.arg(limit(m_limits.TempLow), limit(m_limits.TempHigh),
                                                        limit(m_limits.HumiLow), limit(m_limits.HumiHigh));
    lblState->setText(text);
    btnKeep->setEnabled(!m_series.IsEmpty());
}

void TLiveReadingsFrm::Keep()
{
    // Nothing is handed on when there are no readings or when the owner has set no receiver.
    if (m_series.IsEmpty() || !KeepDataSet)
        return;
    KeepDataSet(m_series.ToDataSet());
}
