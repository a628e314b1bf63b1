#include "uZR907PubFunc.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kMSecsPerDay = 86400000.0;
// 1899-12-30 as a Julian day number: the zero of date-time numbers.
const qint64 kEpochJulianDay = QDate(1899, 12, 30).toJulianDay();

} // namespace

QByteArray CutShortString(const QByteArray &text, int capacity)
{
    if (text.size() <= capacity)
        return text;
    qsizetype end = capacity;
    // Step back over continuation bytes (10xxxxxx) so the cut falls on a character boundary.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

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
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

namespace {

// Count of tenths, sign apart, that "#0.0" shows for |value|: the value taken to 15
// significant decimal digits, then rounded half away from zero at the first decimal.
long long TenthsExact(double magnitude)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", magnitude); // d.dddddddddddddde±XX
    char digits[16];
    int n = 0;
    for (const char *p = buf; *p && *p != 'e' && n < 15; ++p)
        if (*p >= '0' && *p <= '9')
            digits[n++] = *p;
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    const int keep = exponent + 2; // digits before the point plus one decimal
    long long tenths = 0;
    if (keep > 0) {
        for (int i = 0; i < keep; ++i)
            tenths = tenths * 10 + (i < n ? digits[i] - '0' : 0);
        if (keep < n && digits[keep] >= '5')
            ++tenths;
    } else if (keep == 0 && digits[0] >= '5') {
        tenths = 1;
    }
    return tenths;
}

long long Tenths(double magnitude)
{
    // Taking 15 significant digits moves a value below a million by less than 5e-8, so unless
    // ten times the value lies within 1e-6 of a half, plain rounding decides the same way.
    // That keeps the decoder of a large download free of text formatting.
    if (magnitude < 1e6) {
        const double t = magnitude * 10;
        const double whole = std::floor(t);
        const double frac = t - whole;
        if (std::fabs(frac - 0.5) > 1e-6)
            return static_cast<long long>(whole) + (frac > 0.5 ? 1 : 0);
    }
    return TenthsExact(magnitude);
}

} // namespace

QString FormatFloat0_0(double value)
{
    if (!std::isfinite(value))
        return value != value ? QStringLiteral("NAN") : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    // Beyond 15 digits before the point there is no decimal left to round.
    if (std::fabs(value) >= 1e15)
        return QString::asprintf("%.1f", value);
    const long long tenths = Tenths(std::fabs(value));
    const bool negative = value < 0 && tenths != 0;
    return QStringLiteral("%1%2.%3").arg(negative ? QStringLiteral("-") : QString()).arg(tenths / 10).arg(tenths % 10);
}

double Round1(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return FormatFloat0_0(value).toDouble();
    // Parsing "#0.0" text back gives the double nearest to tenths / 10, which is exactly what
    // the correctly rounded division gives.
    const long long tenths = Tenths(std::fabs(value));
    const double result = static_cast<double>(tenths) / 10.0;
    return value < 0 ? -result : result;
}

double CelsiusToFahrenheit(double tempC)
{
    return Round1(tempC * 9 / 5 + 32);
}

std::optional<double> DewPoint(double tempC, double humidity)
{
    if (humidity <= 0 || 237.3 + tempC == 0)
        return std::nullopt;
    const double x = std::log10(humidity) + 7.5 * tempC / (237.3 + tempC) + 0.66077 - 2;
    if (x - 8.16077 == 0)
        return std::nullopt;
    const double dp = (0.66077 - x) * 237.3 / (x - 8.16077);
    if (!std::isfinite(dp))
        return std::nullopt;
    return Round1(dp);
}
