#include "uZR907PubFunc.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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

QString DisplayDecimalPoint()
{
    // The default locale is the system's unless the program (or a test) chose another.
    return QLocale().decimalPoint();
}

QString DisplayFloat0_0(double value)
{
    QString text = FormatFloat0_0(value);
    const QString point = DisplayDecimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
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

long long Float0_0Tenths(double magnitude)
{
    return Tenths(magnitude);
}

QString ModelName(int32_t model)
{
    switch (model) {
    case ModelZR907A:
        return QStringLiteral("ZR907A");
    case ModelZR907B:
        return QStringLiteral("ZR907B");
    case ModelZR907C:
        return QStringLiteral("ZR907C");
    }
    return QString::number(model);
}
