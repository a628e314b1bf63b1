#include "uOffsetCheck.h"

#include "uLangIniObj.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// The value of one offset text for the range check; *finite turns false for a text that reads
// as infinite or NaN.
double OffsetValue(const QString &text, bool *finite)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    const double value = trimmed.toDouble(&ok);
    *finite = true;
    if (!ok) {
        // Qt refuses a number beyond a double's range like any other text; it is a number all
        // the same and must not pass as 0 (the tiny ones are refused too, which costs nothing:
        // no offset is written with 300 decimals).
        const QByteArray latin = trimmed.toLatin1();
        double parsed = 0.0;
        const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), parsed);
        if (error == std::errc::result_out_of_range && end == latin.constData() + latin.size() && !latin.isEmpty())
            *finite = false;
        return 0.0;
    }
    if (!std::isfinite(value)) {
        *finite = false;
        return 0.0;
    }
    return value;
}

} // namespace

QString TOffsetCheck::Message(const TLangIniObj &lang) const
{
    return Ok ? QString() : lang.offSetValueError;
}

TOffsetCheck CheckOffsets(const QString &temp, const QString &humi, const QString &press)
{
    TOffsetCheck result;
    const std::array<const QString *, 3> texts = {&temp, &humi, &press};
    for (int i = 0; i < 3; ++i) {
        bool finite = true;
        const double value = OffsetValue(*texts[i], &finite);
        // An infinite or NaN value would pass a plain comparison and then turn into an
        // undefined byte; it is refused like any other value out of range.
        if (!finite || value < -OffsetLimit || value > OffsetLimit) {
            result.BadField = i;
            return result;
        }
        result.Values[i] = texts[i]->isEmpty() ? EmptyOffsetValue : value;
    }
    result.Ok = true;
    return result;
}

bool IsAccessWord(const QString &text)
{
    return text.compare(QLatin1String(AccessWord), Qt::CaseInsensitive) == 0;
}

QString WrongAccessWordText()
{
    return QStringLiteral(u"密码错误！");
}
