#include "uWriteInfoCheck.h"

#include "uLangIniObj.h"

#include <limits>

namespace {

constexpr int64_t MaxLogInterval = 86400; // one day
constexpr int64_t MaxDelay = 604800;      // one week
constexpr int64_t MaxCh1High = 80, MinCh1Low = -40;
constexpr int64_t MaxCh2High = 100, MinCh2Low = 0;

TWriteInfoCheck Fail(EWriteInfoField field, const char *key)
{
    return TWriteInfoCheck{false, field, key};
}

// The checks of one pair of alarm limits; Ok when they pass.
TWriteInfoCheck CheckLimits(const QString &high, const QString &low, int64_t maxHigh, int64_t minLow,
                            EWriteInfoField highField, EWriteInfoField lowField, const char *key)
{
    if (high.isEmpty())
        return Fail(highField, key);
    if (low.isEmpty())
        return Fail(lowField, key);
    const int64_t highValue = SettingsFieldValue(high), lowValue = SettingsFieldValue(low);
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

int64_t SettingsFieldValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+')))
        negative = trimmed[i++] == QLatin1Char('-');
    if (i == trimmed.size())
        return 0;
    // Accumulated as a negative number, whose range is one larger.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool saturated = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        const int digit = c.unicode() - '0';
        if (saturated || value < (lowest + digit) / 10)
            saturated = true;
        else
            value = value * 10 - digit;
    }
    if (saturated)
        return negative ? lowest : std::numeric_limits<int64_t>::max();
    if (!negative)
        return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
    return value;
}

TWriteInfoCheck CheckWriteInfo(const TWriteInfoTexts &texts)
{
    if (texts.LogInterval.isEmpty())
        return Fail(EWriteInfoField::LogInterval, "logIntervalHint");
    const int64_t interval = SettingsFieldValue(texts.LogInterval);
    // Zero, and a negative interval that only a caller without the field's filter can give.
    if (interval > MaxLogInterval || interval <= 0)
        return Fail(EWriteInfoField::LogInterval, "logIntervalHint");

    if (texts.DelayTimer.isEmpty())
        return Fail(EWriteInfoField::DelayTimer, "delayHint");
    const int64_t delay = SettingsFieldValue(texts.DelayTimer);
    if (delay > MaxDelay || delay < 0)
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
