/*
 * Checks the low-level helpers used to build and read the logger's frames: the CRC-16 over raw
 * bytes and over hex text, hex-to-integer readings with 8- and 16-bit sign handling, signed byte
 * to hex, spaced hex dumps and the field list that reads them back. It also covers padding, the
 * min, max and sum of a vector, and reading a file's version. Each test calls the helpers
 * directly, with no port or device involved.
 */
#include "uSysFunc.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(SysFunc, Crc16OfKnownBuffers)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(Crc16(abc, 3), 0x5749);
    // The expected CRC here is the same value HexCrc must give for the text "ABCD0351" below, so
    // the byte and text forms are pinned to one result.
    const uint8_t connect[] = {0xAB, 0xCD, 0x03, 0x51};
    EXPECT_EQ(Crc16(connect, 4), 0xF370);
    // An empty buffer, even with a null pointer, gives 0xFFFF rather than failing.
    EXPECT_EQ(Crc16(nullptr, 0), 0xFFFF);
}

TEST(SysFunc, HexCrc)
{
    struct Case
    {
        const char *in, *out;
    };
    // Lower-case digits are read like upper case, the result is always upper case, and text with
    // no hex pair gives an empty result.
    for (const Case &c : {Case{"ABCD0351", "F370"}, Case{"abcd0351", "F370"},
                          Case{"ABCD0351 garbage", "F370"}, // stops at the first non-digit
                          Case{"", ""}, Case{"ZZ", ""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(HexCrc(c.in), QByteArray(c.out));
    }
    const uint8_t three[] = {0xAB, 0xCD, 0x03};
    EXPECT_EQ(HexCrc("ABCD03").toUInt(nullptr, 16), Crc16(three, 3));
    // Only whole digit pairs become bytes, so an odd last digit is dropped before the CRC is
    // computed.
    EXPECT_EQ(HexCrc("ABCD035"), HexCrc("ABCD03")); // a lone last digit forms no byte
}

TEST(SysFunc, HexConversions)
{
    struct Case
    {
        const char *text;
        int plain, s8, s16;
    };
    // The 8-bit reading turns two-digit values from 80 up into negatives, but leaves longer texts
    // as they are ("FF9C" stays 65436). The 16-bit reading does the same at four digits: "FF9C" is
    // 65436 - 65536 = -100. "FFFFFFFF" wraps to -1 in all three.
    for (const Case &c : {Case{"FF", 255, -1, 255}, Case{"80", 128, -128, 128}, Case{"7F", 127, 127, 127},
                          Case{"00", 0, 0, 0}, Case{"ff", 255, -1, 255}, Case{"FF9C", 65436, 65436, -100},
                          Case{"8000", 32768, 32768, -32768}, Case{"", 0, 0, 0}, Case{"FFFFFFFF", -1, -1, -1}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToInt(c.text), c.plain);
        EXPECT_EQ(HexToSigned8(c.text), c.s8);
        EXPECT_EQ(HexToSigned16(c.text), c.s16);
    }
}

TEST(SysFunc, SignedByteToHex)
{
    struct Case
    {
        int value;
        const char *text;
    };
    // Negatives are written as their byte value, e.g. -60 becomes 256 - 60 = 196 = C4. Small
    // values get a leading zero ("05"), and values beyond a byte are not cut ("12C").
    for (const Case &c : {Case{-1, "FF"}, Case{-60, "C4"}, Case{100, "64"}, Case{0, "00"}, Case{5, "05"},
                          Case{-40, "D8"}, Case{-128, "80"}, Case{300, "12C"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SignedByteToHex(c.value), QByteArray(c.text));
    }
}

TEST(SysFunc, TextToHexAndFields)
{
    EXPECT_EQ(TextToHex(QByteArray::fromHex("abcd03")), QByteArray("AB CD 03"));
    EXPECT_EQ(TextToHex(QByteArray::fromHex("00ff")), QByteArray("00 FF"));
    EXPECT_TRUE(TextToHex("").isEmpty());

    // Fields split at spaces and commas whichever way the text was made.
    for (const char *text : {"AB CD 03", "AB,CD,03", "AB  CD , 03 "}) {
        SCOPED_TRACE(text);
        TReplyFields f;
        f.Assign(text);
        ASSERT_EQ(f.Count(), 3);
        EXPECT_EQ(f[0], "AB");
        // Indexes outside the list give 0 from Value and an empty text from operator[], with no
        // error.
        EXPECT_EQ(f.Value(2), 3);
        EXPECT_EQ(f.Value(3), 0); // outside the list
        EXPECT_TRUE(f[-1].isEmpty());
    }
    TReplyFields f;
    f.Assign("34 12 00 00");
    // The first field is the least significant byte: 34 then 12 reads as 0x1234, and the two zero
    // bytes added at width 4 change nothing.
    EXPECT_EQ(f.ValueLE(0, 2), 0x1234u);
    EXPECT_EQ(f.ValueLE(0, 4), 0x1234u);
}

TEST(SysFunc, PadLeft)
{
    // Short text is right-aligned with spaces, and longer text keeps its leftmost characters up to
    // the width.
    EXPECT_EQ(PadLeft("ABC", 10), QString("       ABC"));
    EXPECT_EQ(PadLeft("ABCDEFGHIJKL", 10), QString("ABCDEFGHIJ"));
    EXPECT_EQ(PadLeft("", 3), QString("   "));
}

TEST(SysFunc, ArrayHelpers)
{
    const std::vector<int> v{3, -7, 12, 0};
    EXPECT_EQ(MaxOf(v), 12);
    EXPECT_EQ(MinOf(v), -7);
    EXPECT_EQ(SumOf(v), 8);
    const std::vector<int> empty;
    // An empty vector gives 0 for all three helpers instead of failing.
    EXPECT_EQ(MaxOf(empty), 0);
    EXPECT_EQ(MinOf(empty), 0);
    EXPECT_EQ(SumOf(empty), 0);
}

TEST(SysFunc, GetFileVersion)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    // applicationFilePath needs a QCoreApplication to exist, so one is built here from a
    // one-argument command line.
    QCoreApplication app(argc, argv);
    const auto self = GetFileVersion(QCoreApplication::applicationFilePath());
    EXPECT_NE(self, (std::array<uint16_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(GetFileVersion("/nonexistent/ZR907ABC"), (std::array<uint16_t, 4>{0, 0, 0, 0}));
    // A missing file and a file without version data both give all zeros.
    EXPECT_EQ(GetFileVersion("/etc/hostname"), (std::array<uint16_t, 4>{0, 0, 0, 0}));
}
