/*
 * Checks the validation of the setup dialog's fields: the log interval, the delay, and the high
 * and low limits of two channels. Each text must be a whole number within its range, and each low
 * limit must be strictly below its high limit. Checks run in a fixed order, interval, delay,
 * channel 1, then channel 2, and the first failure names its field and the key of its message. The
 * message is then looked up in a TLangIniObj, so the wording comes from the language object.
 * Device names are checked separately as short ASCII letter-and-digit texts.
 */
#include "uLangIniObj.h"
#include "uWriteInfoCheck.h"

#include <gtest/gtest.h>

namespace {

// Valid settings; each case changes one or two fields.
TWriteInfoTexts Valid()
{
    // Every value lies inside its range, so a case that changes only one or two fields fails, if
    // at all, on exactly those fields.
    return TWriteInfoTexts{"60", "0", "40", "-10", "80", "20"};
}

} // namespace

TEST(WriteInfoCheck, BoundariesInOrder)
{
    using F = EWriteInfoField;
    struct Case
    {
        const char *name;
        TWriteInfoTexts texts;
        F field; // None: accepted
        const char *key;
    };
    // The generic lambda copies the valid texts, applies one change and returns the copy, so each
    // case differs from Valid only where it says.
    auto with = [](auto change) {
        TWriteInfoTexts t = Valid();
        change(t);
        return t;
    };
    // From the cases below, the accepted ranges are interval 1 to 86400, delay 0 to 604800,
    // channel 1 from -40 to 80 and channel 2 from 0 to 100. A low limit equal to or above its high
    // limit is blamed on the low field.
    const Case cases[] = {
        {"valid", Valid(), F::None, nullptr},
        {"interval 86400", with([](auto &t) { t.LogInterval = "86400"; }), F::None, nullptr},
        {"interval 1", with([](auto &t) { t.LogInterval = "1"; }), F::None, nullptr},
        {"interval 86401", with([](auto &t) { t.LogInterval = "86401"; }), F::LogInterval, "logIntervalHint"},
        {"interval 0", with([](auto &t) { t.LogInterval = "0"; }), F::LogInterval, "logIntervalHint"},
        {"interval empty", with([](auto &t) { t.LogInterval = ""; }), F::LogInterval, "logIntervalHint"},
        {"interval not a number", with([](auto &t) { t.LogInterval = "x"; }), F::LogInterval, "logIntervalHint"},
        {"interval two numbers", with([](auto &t) { t.LogInterval = "6-0"; }), F::LogInterval, "logIntervalHint"},
        {"delay not a number", with([](auto &t) { t.DelayTimer = "-"; }), F::DelayTimer, "delayHint"},
        // Texts the limit fields' filters let in that are no number: refused, not sent as 0
        // (which lies within both ranges).
        {"ch1 high 4-0", with([](auto &t) { t.CH1High = "4-0"; }), F::CH1High, "tempRang"},
        {"ch1 low --1", with([](auto &t) { t.CH1Low = "--1"; }), F::CH1Low, "tempRang"},
        {"ch1 low -", with([](auto &t) { t.CH1Low = "-"; }), F::CH1Low, "tempRang"},
        {"ch2 high 8 0", with([](auto &t) { t.CH2High = "8 0"; }), F::CH2High, "humiRang"},
        {"interval negative", with([](auto &t) { t.LogInterval = "-5"; }), F::LogInterval, "logIntervalHint"},
        {"interval huge", with([](auto &t) { t.LogInterval = "99999999999999999999999"; }), F::LogInterval,
         "logIntervalHint"},
        {"delay 604800", with([](auto &t) { t.DelayTimer = "604800"; }), F::None, nullptr},
        {"delay 604801", with([](auto &t) { t.DelayTimer = "604801"; }), F::DelayTimer, "delayHint"},
        {"delay empty", with([](auto &t) { t.DelayTimer = ""; }), F::DelayTimer, "delayHint"},
        {"delay negative", with([](auto &t) { t.DelayTimer = "-1"; }), F::DelayTimer, "delayHint"},
        {"delay beyond 64 bits", with([](auto &t) { t.DelayTimer = "18446744073709551616"; }), F::DelayTimer,
         "delayHint"},
        {"ch1 80/-40", with([](auto &t) { t.CH1High = "80", t.CH1Low = "-40"; }), F::None, nullptr},
        {"ch1 high 81", with([](auto &t) { t.CH1High = "81"; }), F::CH1High, "tempRang"},
        {"ch1 low -41", with([](auto &t) { t.CH1Low = "-41"; }), F::CH1Low, "tempRang"},
        {"ch1 equal", with([](auto &t) { t.CH1High = "5", t.CH1Low = "5"; }), F::CH1Low, "tempRang"},
        {"ch1 low above high", with([](auto &t) { t.CH1High = "5", t.CH1Low = "6"; }), F::CH1Low, "tempRang"},
        {"ch1 high empty", with([](auto &t) { t.CH1High = ""; }), F::CH1High, "tempRang"},
        {"ch1 low empty", with([](auto &t) { t.CH1Low = ""; }), F::CH1Low, "tempRang"},
        {"ch2 100/0", with([](auto &t) { t.CH2High = "100", t.CH2Low = "0"; }), F::None, nullptr},
        {"ch2 high 101", with([](auto &t) { t.CH2High = "101"; }), F::CH2High, "humiRang"},
        {"ch2 equal", with([](auto &t) { t.CH2High = "30", t.CH2Low = "30"; }), F::CH2Low, "humiRang"},
        {"ch2 low negative", with([](auto &t) { t.CH2Low = "-1"; }), F::CH2Low, "humiRang"},
        {"ch2 empty", with([](auto &t) { t.CH2High = ""; }), F::CH2High, "humiRang"},
        // The first failing check wins.
        {"interval before delay", with([](auto &t) { t.LogInterval = "0", t.DelayTimer = ""; }), F::LogInterval,
         "logIntervalHint"},
        {"delay before limits", with([](auto &t) { t.DelayTimer = "604801", t.CH1High = "81"; }), F::DelayTimer,
         "delayHint"},
        {"ch1 before ch2", with([](auto &t) { t.CH1Low = "-41", t.CH2High = "101"; }), F::CH1Low, "tempRang"},
    };
    // Ok must be true exactly when no field is named. EXPECT_STREQ also accepts the null key of an
    // accepted case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TWriteInfoCheck check = CheckWriteInfo(c.texts);
        EXPECT_EQ(check.Ok, c.field == F::None);
        EXPECT_EQ(check.Field, c.field);
        EXPECT_STREQ(check.MessageKey, c.key);
    }
}

TEST(WriteInfoCheck, DeviceNameText)
{
    // An empty name passes, and ten characters is the longest allowed.
    for (const char *name : {"", "Lab1", "ZR907B", "abcdefghij"})
        EXPECT_TRUE(IsDeviceNameText(QString::fromUtf8(name))) << name;
    // Space, tab, hyphen, non-ASCII letters and an eleventh character are each enough to refuse a
    // name.
    for (const char *name : {"Lab 1", "abcdefghijk", "Läb", "a-b", "名字", "a\tb"})
        EXPECT_FALSE(IsDeviceNameText(QString::fromUtf8(name))) << name;
}

TEST(WriteInfoCheck, MessageComesFromTheLanguageObject)
{
    // The language object is built without shared info and its texts are set by hand, so the test
    // reads no language file.
    TLangIniObj lang(nullptr);
    lang.logIntervalHint = "interval text";
    lang.delayHint = "delay text";
    lang.tempRang = "temperature text";
    lang.humiRang = "humidity text";
    // Each later step adds a failure in an earlier-checked field, so the message must move back to
    // that field, which proves the checking order: channel 2, then channel 1, delay and interval.
    TWriteInfoTexts texts = Valid();
    EXPECT_EQ(CheckWriteInfo(texts).Message(lang), QString());
    texts.CH2Low = "-1";
    EXPECT_EQ(CheckWriteInfo(texts).Message(lang), "humidity text");
    texts.CH1High = "";
    EXPECT_EQ(CheckWriteInfo(texts).Message(lang), "temperature text");
    texts.DelayTimer = "";
    EXPECT_EQ(CheckWriteInfo(texts).Message(lang), "delay text");
    texts.LogInterval = "";
    EXPECT_EQ(CheckWriteInfo(texts).Message(lang), "interval text");
}
