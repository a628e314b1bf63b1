#include "uDateTimeNum.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

constexpr double kMSecsPerDay = 86400000.0;
// 1899-12-30 as a Julian day number: the zero of date-time numbers. A constant, not
// QDate(1899, 12, 30).toJulianDay(): a date-time number made while other files' statics are
// initialised must not see it still 0.
constexpr qint64 kEpochJulianDay = 2415019;

} // namespace

std::optional<TDateTime> EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return std::nullopt;
    const double days = static_cast<double>(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
    const double time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMSecsPerDay;
    // Before the epoch the fraction counts away from zero, as the classic encoding does.
    return days >= 0 ? days + time : days - time;
}

TDateTime DateTimeFromQt(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()).value_or(0);
}

QDateTime DateTimeToQt(TDateTime value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return {};
    const double whole = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - whole) * kMSecsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (msecs >= static_cast<qint64>(kMSecsPerDay)) {
        msecs -= static_cast<qint64>(kMSecsPerDay);
        days += value >= 0 ? 1 : -1;
    }
    const QDate date = QDate::fromJulianDay(kEpochJulianDay + days);
    // A calendar value, not an instant: the logger keeps no time zone and knows no daylight
    // saving, so 02:30 on the night the clocks go forward is a time like any other.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), Qt::UTC);
}
