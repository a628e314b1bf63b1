// watch: the logger's present readings, one line each, polled at an interval until --count
// readings have come, or the user (SIGINT, SIGTERM) or the reader of stdout (a closed pipe)
// ends it. Each line is flushed as it is printed, so a pipe sees it at once.
#include "uCliCommands.h"

#include "uCliOutput.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uLiveSeries.h"
#include "uTextFormat.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cmath>

namespace {

std::atomic<bool> gStop{false};

extern "C" void RequestStop(int)
{
    gStop = true;
}

// Ends cleanly on SIGINT and SIGTERM; a closed pipe shows as a failed write, not a signal.
void InstallStopSignals()
{
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

constexpr int kFailuresInARow = 3; // readings missed one after another before watch gives up

QByteArray ReadingLine(const TAnalyValueRec &r, int model, const QString &logger, const QDateTime &at, bool json,
                       const TCliTexts &texts)
{
    const bool humidity = TLiveSeries::HasHumidity(model);
    const bool pressure = TLiveSeries::HasPressure(model);
    if (json) {
        QJsonObject object{{"time", at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
                           {"temp_c", OneDecimal(r.TempC)}};
        if (humidity)
            object.insert(QStringLiteral("rh"), OneDecimal(r.Humidity));
        if (pressure)
            object.insert(QStringLiteral("hpa"), OneDecimal(r.Pressure));
        if (humidity)
            object.insert(QStringLiteral("dew_point_c"), OneDecimal(r.DewPoint));
        object.insert(QStringLiteral("logger"), logger);
        return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    }
    QString line = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ") +
                   FormatFloat0_0(r.TempC) + QStringLiteral(" ℃");
    if (humidity)
        line += QStringLiteral("  ") + FormatFloat0_0(r.Humidity) + QStringLiteral(" %RH");
    if (pressure)
        line += QStringLiteral("  ") + FormatFloat0_0(r.Pressure) + QStringLiteral(" hPa");
    if (humidity)
        line += QStringLiteral("  ") + texts.dewPoint + QLatin1Char(' ') + FormatFloat0_0(r.DewPoint) +
                QStringLiteral(" ℃");
    return (line + QStringLiteral("  ") + logger + QLatin1Char('\n')).toUtf8();
}

} // namespace

int RunWatch(const TCliContext &ctx)
{
    // With the silence rule a reading takes at least 800 ms whatever is asked: the readings then
    // come as fast as the logger can give them.
    constexpr double kMinimum = 0.05;
    double interval = 2.0;
    if (ctx.Args.Has(QStringLiteral("--interval"))) {
        bool ok = false;
        interval = ctx.Args.Value(QStringLiteral("--interval")).toDouble(&ok);
        if (!ok || !std::isfinite(interval) || interval < kMinimum || interval > 86400) {
            PrintMessage(QStringLiteral("zr907: --interval is a number of seconds from %1 to 86400").arg(kMinimum));
            return exUsage;
        }
    }
    qint64 count = 0; // 0: until stopped
    if (ctx.Args.Has(QStringLiteral("--count"))) {
        bool ok = false;
        count = ctx.Args.Value(QStringLiteral("--count")).toLongLong(&ok);
        if (!ok || count < 1) {
            PrintMessage(QStringLiteral("zr907: --count is a whole number from 1"));
            return exUsage;
        }
    }
    InstallStopSignals();

    TCliSession session(ctx.Texts, ctx.Args.Port, !ctx.Args.StrictTiming);
    if (const int result = session.Open())
        return result;
    TExchangeDriver &driver = session.Driver();
    const int model = driver.Cmd.DeviceInfo.Model;
    const QString logger = driver.Cmd.DeviceInfo.DeviceName;

    QEventLoop loop;
    int result = exOk;
    qint64 readings = 0;
    int failures = 0;
    bool due = false; // the interval passed while a reading was still on its way
    auto finish = [&](int code) {
        result = code;
        loop.exit();
    };
    auto poll = [&] { due = !driver.SendPoll(); };
    QObject context;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(static_cast<int>(std::lround(interval * 1000)));
    QObject::connect(&tick, &QTimer::timeout, &context, poll);
    QObject::connect(&driver, &TExchangeDriver::PollHandled, &context, [&](bool accepted) {
        if (accepted) {
            failures = 0;
            const QDateTime now = QDateTime::currentDateTime();
            const TAnalyValueRec r = TLiveSeries::Reading(model, DateTimeFromQt(now), driver.Cmd.OffsetInfo);
            PrintData(ReadingLine(r, model, logger, now, ctx.Args.Json, ctx.Texts));
            if (++readings == count)
                return finish(exOk);
        } else {
            const bool silent = driver.RxBuffer.isEmpty();
            PrintMessage(silent ? ctx.Texts.noAnswer : ctx.Texts.badReply);
            if (++failures >= kFailuresInARow)
                return finish(silent ? exTempFail : exDataErr);
        }
        if (due)
            poll();
    });
    QObject::connect(&driver.ComPort1, &TSerialComPort::Exception, &context, [&] {
        PrintMessage(FormatText(ctx.Texts.portGone, {driver.PortName}));
        finish(exIoErr);
    });
    // The signal handler and a closed pipe only set flags; they are looked at here.
    QTimer watchdog;
    watchdog.setInterval(20);
    QObject::connect(&watchdog, &QTimer::timeout, &context, [&] {
        if (gStop.load() || OutputClosed())
            finish(exOk);
    });
    poll();
    tick.start();
    watchdog.start();
    loop.exec();
    return result;
}
