/*
 * Formatting helpers used by every page of the report and by its chart. They give one font family
 * at pixel sizes, fixed-point numbers without a negative zero, times through DateTimeToQt, and
 * durations split into days and hh:mm:ss.
 */
#include "uReportFormat.h"

#include <cmath>

QFont ReportFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString ReportNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero is written without its sign.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - (decimals > 0 ? 2 : 1))
        text.remove(0, 1);
    return text;
}

QString ReportTime(TDateTime time, const char *format)
{
    return DateTimeToQt(time).toString(QLatin1String(format));
}

QString ReportDuration(double seconds, const QString &dayUnit)
{
    // Works on the rounded magnitude and adds the sign back at the end. For example, 90061 s is 1
    // day and a rest of 3661 s, written "1 d 01:01:01".
    const long long total = std::llround(std::fabs(seconds));
    const long long days = total / 86400;
    const int rest = static_cast<int>(total % 86400);
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                       .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(rest % 60, 2, 10, QLatin1Char('0'));
    if (days > 0)
        text = QStringLiteral("%1 %2 ").arg(days).arg(dayUnit) + text;
    return seconds < 0 ? QLatin1Char('-') + text : text;
}
