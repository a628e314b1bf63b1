/*
 * Checks the three offset texts before a write, and compares the access word asked before a
 * manufacturer offset write.
 */
#include "uOffsetCheck.h"

#include "uLangIniObj.h"
#include "uNumberField.h"
#include "uZR907PubFunc.h"

#include <cmath>

QString TOffsetCheck::Message(const TLangIniObj &lang) const
{
    return Ok ? QString() : lang.offSetValueError;
}

TOffsetCheck CheckOffsets(const QString &temp, const QString &humi, const QString &press, const QString &mark)
{
    TOffsetCheck result;
    const std::array<const QString *, 3> texts = {&temp, &humi, &press};
    // The first bad field ends the check with Ok false and BadField set; the fields after it are
    // not read.
    for (int i = 0; i < 3; ++i) {
        double value = 0.0;
        switch (ReadDecimalNumber(*texts[i], &value, mark)) {
        case ENumberField::Empty:
            // An empty field takes EmptyOffsetValue and skips the range check, which would refuse
            // it.
            result.Values[i] = EmptyOffsetValue;
            continue;
        case ENumberField::NotANumber:
            result.BadField = i;
            return result;
        case ENumberField::Number:
            break;
        }
        // An infinite value would pass a plain comparison and then turn into an undefined
        // byte; it is refused like any other value out of range.
        if (!std::isfinite(value) || value < -OffsetLimit || value > OffsetLimit) {
            result.BadField = i;
            return result;
        }
        result.Values[i] = value;
    }
    result.Ok = true;
    return result;
}

TOffsetCheck CheckOffsets(const QString &temp, const QString &humi, const QString &press)
{
    return CheckOffsets(temp, humi, press, DisplayDecimalPoint());
}

bool IsAccessWord(const QString &text)
{
    // The comparison ignores case, so "VEXO" also matches.
    return text.compare(QLatin1String(AccessWord), Qt::CaseInsensitive) == 0;
}

QString WrongAccessWordText()
{
    return QStringLiteral(u"密码错误！");
}
