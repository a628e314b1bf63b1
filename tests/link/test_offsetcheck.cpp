#include "uOffsetCheck.h"

#include <gtest/gtest.h>

#include <array>

TEST(OffsetCheck, RangeAndValuesToSend)
{
    struct Case
    {
        std::array<const char *, 3> texts;
        bool ok;
        int badField;
        std::array<double, 3> values; // when ok
    };
    const Case cases[] = {
        {{"6.0", "-6.0", "0"}, true, -1, {6.0, -6.0, 0.0}},
        {{"6", "-6", "0.25"}, true, -1, {6.0, -6.0, 0.25}},
        {{"6.1", "0", "0"}, false, 0, {}},
        {{"0", "-6.05", "0"}, false, 1, {}},
        {{"0", "0", "6.01"}, false, 2, {}},
        {{"7", "-9", "0"}, false, 0, {}}, // the first field out of range is named
        // An empty field passes and is sent as 10.0: the logger keeps that channel.
        {{"", "", ""}, true, -1, {10.0, 10.0, 10.0}},
        {{"1.5", "", " "}, true, -1, {1.5, 10.0, 10.0}},
        // A text that is not a number is refused, never sent as 0.
        {{"1.5", "", "abc"}, false, 2, {}},
        {{"-", "0", "0"}, false, 0, {}},
        {{"0", ".", "0"}, false, 1, {}},
        {{"0", "0", "1.2.3"}, false, 2, {}},
        {{"--1", "0", "0"}, false, 0, {}},
        {{"1..5", "0", "0"}, false, 0, {}},
        // Values that are not finite must never reach the byte conversion.
        {{"inf", "0", "0"}, false, 0, {}},
        {{"0", "nan", "0"}, false, 1, {}},
        {{"0", "0", "-1e400"}, false, 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.texts[0] << " | " << c.texts[1] << " | " << c.texts[2]);
        const TOffsetCheck check =
            CheckOffsets(QString::fromUtf8(c.texts[0]), QString::fromUtf8(c.texts[1]), QString::fromUtf8(c.texts[2]));
        EXPECT_EQ(check.Ok, c.ok);
        EXPECT_EQ(check.BadField, c.badField);
        if (c.ok) {
            for (int i = 0; i < 3; ++i)
                EXPECT_DOUBLE_EQ(check.Values[i], c.values[i]) << "field " << i;
        }
    }
}

TEST(OffsetCheck, TheUsersDecimalMarkBesideThePoint)
{
    const TOffsetCheck comma = CheckOffsets("0,5", "-0,2", "0.3", ",");
    ASSERT_TRUE(comma.Ok);
    EXPECT_DOUBLE_EQ(comma.Values[0], 0.5);
    EXPECT_DOUBLE_EQ(comma.Values[1], -0.2);
    EXPECT_DOUBLE_EQ(comma.Values[2], 0.3);
    // Where "," is not the decimal mark "0,5" is refused, not read as 5 or 0.
    const TOffsetCheck point = CheckOffsets("0,5", "0", "0", ".");
    EXPECT_FALSE(point.Ok);
    EXPECT_EQ(point.BadField, 0);
}

TEST(OffsetCheck, AccessWordIgnoresCaseOnly)
{
    for (const char *word : {"vexo", "VEXO", "Vexo", "vExO"})
        EXPECT_TRUE(IsAccessWord(QString::fromUtf8(word))) << word;
    for (const char *word : {"", "vex", "vexoo", " vexo", "vexo ", "vexa"})
        EXPECT_FALSE(IsAccessWord(QString::fromUtf8(word))) << word;
}
