#include "uWriteInfoCheck.h"

#include "uLangIniObj.h"
#include "uNumberField.h"

namespace {

constexpr int64_t MaxLogInterval = 86400; // one day
constexpr int64_t MaxDelay = 604800;      // one week
constexpr int64_t MaxCh1High = 80, MinCh1Low = -40;
constexpr int64_t MaxCh2High = 100, MinCh2Low = 0;

TWriteInfoCheck Fail(EWriteInfoField field, const char *key)
{
    return TWriteInfoCheck{false, field, key};
}

// A field's whole number; false when it is empty or not a number (the dialog's filters keep
// letters out, but not "4-0" or "--1", and the command line keeps out less).
bool FieldValue(const QString &text, int64_t *value)
{
    return ReadWholeNumber(text, value) == ENumberField::Number;
}

// The checks of one pair of alarm limits; Ok when they pass.
TWriteInfoCheck CheckLimits(const QString &high, const QString &low, int64_t maxHigh, int64_t minLow,
                            EWriteInfoField highField, EWriteInfoField lowField, const char *key)
{
    int64_t highValue = 0, lowValue = 0;
    if (!FieldValue(high, &highValue))
        return Fail(highField, key);
    if (!FieldValue(low, &lowValue))
        return Fail(lowField, key);
    if (highValue > maxHigh)
        return Fail(highField, key);
    if (lowValue < minLow || lowValue >= highValue)
        return Fail(lowField, key);
    return {};
}

} // namespace

QString TWriteInfoCheck::Message(const TLangIniObj &lang) const
{
    if (!MessageKey)
        return QString();
    for (const TLangIniObj::TLangKey &key : TLangIniObj::Keys()) {
        if (qstrcmp(key.Key, MessageKey) == 0)
            return lang.*key.Field;
    }
    return QString();
}

TWriteInfoCheck CheckWriteInfo(const TWriteInfoTexts &texts)
{
    int64_t interval = 0;
    // Zero, and a negative interval that only a caller without the field's filter can give.
    if (!FieldValue(texts.LogInterval, &interval) || interval > MaxLogInterval || interval <= 0)
        return Fail(EWriteInfoField::LogInterval, "logIntervalHint");

    int64_t delay = 0;
    if (!FieldValue(texts.DelayTimer, &delay) || delay > MaxDelay || delay < 0)
        return Fail(EWriteInfoField::DelayTimer, "delayHint");

    if (TWriteInfoCheck ch1 = CheckLimits(texts.CH1High, texts.CH1Low, MaxCh1High, MinCh1Low, EWriteInfoField::CH1High,
                                          EWriteInfoField::CH1Low, "tempRang");
        !ch1.Ok)
        return ch1;
    return CheckLimits(texts.CH2High, texts.CH2Low, MaxCh2High, MinCh2Low, EWriteInfoField::CH2High,
                       EWriteInfoField::CH2Low, "humiRang");
}

bool IsDeviceNameText(const QString &text)
{
    if (text.size() > DeviceNameMaxLength)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')))
            return false;
    }
    return true;
}
