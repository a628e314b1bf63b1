/*
 * Reads numbers typed into fields, trimming blanks and refusing any text that is not one number as
 * a whole. Whole numbers are accumulated digit by digit and saturate at the 64-bit limits. Decimal
 * numbers are rewritten as plain ASCII digits with '.' and converted by std::from_chars, and a
 * range error becomes an infinite value or 0.
 */
#include "uNumberField.h"

#include "uZR907PubFunc.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

ENumberField ReadWholeNumber(const QString &text, int64_t *value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return ENumberField::Empty;
    qsizetype i = 0;
    bool negative = false;
    if (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+'))
        negative = trimmed[i++] == QLatin1Char('-');
    // A sign with nothing after it ("-", "+") is not a number.
    if (i == trimmed.size())
        return ENumberField::NotANumber;
    // Accumulated as a negative number, whose range is one larger.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t accumulated = 0;
    bool saturated = false;
    for (; i < trimmed.size(); ++i) {
        if (!IsDigit(trimmed[i]))
            return ENumberField::NotANumber;
        const int digit = trimmed[i].unicode() - '0';
        // This refuses any step that would pass int64 min. With accumulated at
        // -922337203685477580, digit 8 gives the bound -922337203685477580, so it is taken and
        // reaches min; digit 9 gives -922337203685477579, so the value saturates. Later digits are
        // still checked but no longer added.
        if (saturated || accumulated < (lowest + digit) / 10)
            saturated = true;
        else
            accumulated = accumulated * 10 - digit;
    }
    if (saturated)
        *value = negative ? lowest : std::numeric_limits<int64_t>::max();
    else if (negative)
        *value = accumulated;
    else
        *value = accumulated == lowest ? std::numeric_limits<int64_t>::max() : -accumulated;
    return ENumberField::Number;
}

ENumberField ReadDecimalNumber(const QString &text, double *value, const QString &mark)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return ENumberField::Empty;
    // The text in the form from_chars reads: ASCII digits, one ".", no sign.
    QByteArray plain;
    plain.reserve(trimmed.size());
    qsizetype i = 0;
    bool negative = false;
    if (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+'))
        negative = trimmed[i++] == QLatin1Char('-');
    bool seenMark = false, seenDigit = false, wholeDigit = false;
    while (i < trimmed.size()) {
        if (IsDigit(trimmed[i])) {
            seenDigit = true;
            // A non-zero digit before the mark: the number is at least 1, never tiny.
            wholeDigit = wholeDigit || (!seenMark && trimmed[i] != QLatin1Char('0'));
            plain += static_cast<char>(trimmed[i++].unicode());
            continue;
        }
        // Besides '.', the whole mark string counts as a decimal mark, whatever its length. A
        // second mark or any other character makes the text not a number: with mark "," both "1,5"
        // and "1.5" read as 1.5, and "1.2,3" is refused.
        qsizetype markLength = 0;
        if (trimmed[i] == QLatin1Char('.'))
            markLength = 1;
        else if (!mark.isEmpty() && QStringView(trimmed).mid(i).startsWith(mark))
            markLength = mark.size();
        if (markLength == 0 || seenMark)
            return ENumberField::NotANumber;
        seenMark = true;
        plain += '.';
        i += markLength;
    }
    if (!seenDigit)
        return ENumberField::NotANumber;
    double parsed = 0.0;
    const auto [end, error] =
        std::from_chars(plain.constData(), plain.constData() + plain.size(), parsed, std::chars_format::fixed);
    if (end != plain.constData() + plain.size())
        return ENumberField::NotANumber; // cannot happen for the text built above
    // Overflow needs a non-zero digit before the mark. Otherwise the range error is an underflow,
    // such as "0." followed by 400 zeros and a 1, which reads as 0.
    if (error == std::errc::result_out_of_range)
        parsed = wholeDigit ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc())
        return ENumberField::NotANumber;
    *value = negative ? -parsed : parsed;
    return ENumberField::Number;
}

ENumberField ReadDecimalNumber(const QString &text, double *value)
{
    return ReadDecimalNumber(text, value, DisplayDecimalPoint());
}
