// The record serialiser against hand-written byte listings, its limits, its header handling and
// its errors.
#include "DataTestUtil.h"

#include "uAnalyRecType.h"
#include "uVoxDynamic.h"

#include <QBuffer>
#include <QIODevice>

#include <gtest/gtest.h>

#include <random>

namespace {

using Kind = TTypeKind;
using Opt = TVoxDynamicOption;

// Writes `value` through a QBuffer into a fresh byte array, so the result starts with the header
// that WriteDynamic puts in front. That header is why other tests drop the first 4 bytes and why
// DynamicSize comes out 4 smaller than the array.
QByteArray Encode(const TVoxValue &value, const TypeDescriptor &type, VoxDynamicOptions options = {},
                  uint16_t typeVersion = 1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TVoxDynamic::WriteDynamic(buffer, value, type, typeVersion, options);
    return bytes;
}

// Reads one value from `bytes`; throws what ReadDynamic throws.
TVoxValue Decode(const QByteArray &bytes, const TypeDescriptor &type)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TVoxValue value;
    // ReadDynamic reports a header it will not accept by returning false rather than by throwing,
    // so the helper records a failure and still returns the value.
    if (!TVoxDynamic::ReadDynamic(buffer, value, type, 1))
        ADD_FAILURE() << "header refused";
    // A decode that stops early would leave bytes behind, so each encoding must be read right to
    // its last byte.
    EXPECT_EQ(buffer.pos(), bytes.size()) << "the whole encoding is consumed";
    return value;
}

// A device that accepts only `capacity` bytes and holds none to read.
class TShortDevice : public QIODevice
{
public:
    // The device opens itself in the constructor, so writes reach writeData with no set-up from
    // the test.
    explicit TShortDevice(qint64 capacity) : m_capacity(capacity) { open(QIODevice::ReadWrite); }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char *, qint64) override { return 0; }
    // Returning fewer bytes than asked is a short write. With capacity 3, a 4-byte write takes 3
    // and every later write takes 0.
    qint64 writeData(const char *, qint64 len) override
    {
        const qint64 taken = std::min(len, m_capacity);
        m_capacity -= taken;
        return taken;
    }

private:
    qint64 m_capacity;
};

// A record of 28 bytes that uses every managed kind:
//   0 int32 (plain)   4 8-bit string   8 int32 (plain)   12 dynamic array of int16
//   16 static array of two UTF-16 strings   24 dynamic array of TItem
// TItem, 8 bytes: 0 int32 (plain), 4 UTF-16 string counted in bytes.
struct MixedType
{
    // Item type: 8 bytes with one managed field at offset 4. Its first 4 bytes are copied as they
    // are.
    TypeDescriptorPtr item = TypeDescriptor::Record(8, {{4, TypeDescriptor::WideString()}});
    // Managed fields sit at 4, 12, 16 and 24, listed in ascending order as the descriptor
    // requires. Offsets 0 and 8 are plain bytes taken from the record image.
    TypeDescriptorPtr type =
        TypeDescriptor::Record(28, {{4, TypeDescriptor::AnsiString()},
                                    {12, TypeDescriptor::DynArray(2)},
                                    {16, TypeDescriptor::StaticArray(8, 2, TypeDescriptor::UnicodeString())},
                                    {24, TypeDescriptor::DynArray(8, item)}});

    // The code page is a parameter because only the AnsiCodePage option stores it. Without it, the
    // reader fills in TVoxValue::DefaultCodePage, so the expected read-back value differs per
    // case.
    static TVoxValue Value(uint16_t codePage)
    {
        // The managed slots of the image are zero. What is written for them comes from the field
        // values that follow, in field order.
        QByteArray image = Hex("44332211 00000000 AABBCCDD 00000000 0000000000000000 00000000");
        TVoxValue item = TVoxValue::Record(Hex("07000000 00000000"), {TVoxValue::Utf16String(QStringLiteral("é"))});
        return TVoxValue::Record(image, {TVoxValue::AnsiString("Ab", codePage), TVoxValue::Block(Hex("01000302")),
                                         TVoxValue::Elements({TVoxValue::Utf16String("x"), TVoxValue::Utf16String("")}),
                                         TVoxValue::Elements({item})});
    }
};

// One value under three option sets: each case checks the written bytes, the size DynamicSize
// predicts and the value read back from the listing.
TEST(VoxDynamicEncoding, MixedRecordMatchesTheByteListing)
{
    struct Case
    {
        const char *name;
        VoxDynamicOptions options;
        const char *hex;
        uint16_t codePageReadBack; // without AnsiCodePage the reader gives the system's
    };
    const Case cases[] = {
        {"no options",
         {},
         "01 01 0100"                       // header: format 1, flags bit 0, type version 1
         "44332211"                         // bytes 0..3
         "02000000 4162"                    // "Ab": 32-bit length, bytes, no code page
         "AABBCCDD"                         // bytes 8..11
         "02000000 01000302"                // two int16 in one block
         "01000000 7800"                    // "x" as UTF-16
         "00000000"                         // "" : length only
         "01000000 07000000 01000000 E900", // one TItem: its plain bytes, then "é"
         TVoxValue::DefaultCodePage},
        {"code page, UTF-8, 16-bit counts", Opt::AnsiCodePage | Opt::Utf8Strings | Opt::WordLengths,
         "01 0F 0100"
         "44332211"
         "0200 4162 E404" // code page 1252 after the bytes
         "AABBCCDD"
         "0200 01000302"
         "0100 78"
         "0000"
         "0100 07000000 0200 C3A9",
         1252},
        {"code page only", Opt::AnsiCodePage,
         "01 09 0100 44332211 02000000 4162 E404 AABBCCDD 02000000 01000302 01000000 7800 00000000"
         "01000000 07000000 01000000 E900",
         1252},
    };
    const MixedType mixed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TVoxValue value = MixedType::Value(1252);
        const QByteArray expected = Hex(c.hex);
        EXPECT_EQ(Encode(value, *mixed.type, c.options).toHex(' '), expected.toHex(' '));
        // DynamicSize counts only what follows the header, hence the listing's length minus 4.
        EXPECT_EQ(TVoxDynamic::DynamicSize(value, *mixed.type, c.options), expected.size() - 4);
        // Decoding the hand-written listing, not the encoder's output, checks the reader on its
        // own.
        EXPECT_EQ(Decode(expected, *mixed.type), MixedType::Value(c.codePageReadBack));
    }
}

// Edge values: records with no managed fields, empty arrays and strings, plain static arrays, and
// UTF-16 text that needs surrogate pairs or starts with a BOM.
TEST(VoxDynamicEncoding, EmptyAndPlainValues)
{
    const auto plainRecord = TypeDescriptor::Record(6);
    const auto bytes = TypeDescriptor::DynArray(1);
    const auto ansi = TypeDescriptor::AnsiString();
    const auto wide = TypeDescriptor::UnicodeString();
    const auto plainStatic = TypeDescriptor::StaticArray(4, 2);
    struct Case
    {
        const char *name;
        const TypeDescriptor &type;
        TVoxValue value;
        VoxDynamicOptions options;
        const char *encoding; // after the header
    };
    const Case cases[] = {
        {"record without managed fields: its bytes exactly",
         *plainRecord,
         TVoxValue::Record(Hex("010203040506")),
         {},
         "010203040506"},
        {"empty dynamic array: a zero count", *bytes, TVoxValue::Block({}), {}, "00000000"},
        {"empty dynamic array, 16-bit count", *bytes, TVoxValue::Block({}), Opt::WordLengths, "0000"},
        {"empty 8-bit string: no code page", *ansi, TVoxValue::AnsiString({}), Opt::AnsiCodePage, "00000000"},
        {"empty UTF-16 string, UTF-8", *wide, TVoxValue::Utf16String({}), Opt::Utf8Strings, "00000000"},
        {"plain static array: its bytes", *plainStatic, TVoxValue::Block(Hex("0A0B0C0D")), {}, "0A0B0C0D"},
        {"UTF-16 outside the BMP",
         *wide,
         TVoxValue::Utf16String(QString::fromUtf8("\xF0\x9F\x8C\xA1")),
         {},
         "02000000 3CD8 21DF"},
        {"UTF-16 as UTF-8 keeps a leading BOM", *wide, TVoxValue::Utf16String(QString(QChar(0xFEFF)) + "a"),
         Opt::Utf8Strings, "04000000 EFBBBF 61"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray encoding = Hex(c.encoding);
        const QByteArray written = Encode(c.value, c.type, c.options);
        // `mid(4)` skips the header, which the EncodingsMatch test already pins down.
        EXPECT_EQ(written.mid(4).toHex(' '), encoding.toHex(' '));
        // The size prediction must agree with the bytes actually written for every edge case,
        // including the empty ones, where only a count is stored.
        EXPECT_EQ(TVoxDynamic::DynamicSize(c.value, c.type, c.options), encoding.size());
        TVoxValue back = Decode(written, c.type);
        EXPECT_EQ(back, c.value);
    }
}

// For n samples the body is 192 + 48n bytes, and the encoding adds the 4-byte header. For example,
// 3 samples give 336 and 340 bytes.
TEST(VoxDynamicEncoding, AnalyRecSizeIs192Plus48PerSample)
{
    for (int n : {0, 1, 3, 1000}) {
        SCOPED_TRACE(n);
        const TAnalyRec rec = MakeDataSet(n);
        const TVoxValue value = AnalyRecToVox(rec);
        EXPECT_EQ(TVoxDynamic::DynamicSize(value, AnalyRecType(), TVoxDynamicOption::AnsiCodePage), 192 + 48 * n);
        EXPECT_EQ(Encode(value, AnalyRecType(), TVoxDynamicOption::AnsiCodePage).size(), 196 + 48 * n);
    }
}

// With WordLengths every count is 16 bits, so 65535 is the largest length that fits. Larger ones
// must be refused both when sizing and when writing, for plain and managed arrays and for both
// string kinds.
TEST(VoxDynamicLimits, WordLengthsStopAt65535)
{
    const auto bytes = TypeDescriptor::DynArray(1);
    const auto records = TypeDescriptor::DynArray(4, TypeDescriptor::Record(4, {{0, TypeDescriptor::AnsiString()}}));
    const auto ansi = TypeDescriptor::AnsiString();
    const auto wide = TypeDescriptor::UnicodeString();
    struct Case
    {
        const char *name;
        const TypeDescriptor &type;
        TVoxValue value;
        VoxDynamicOptions options;
        int64_t offending; // 0: fits
    };
    // Each element carries a managed empty string, so this case takes the managed-element path
    // rather than the plain-block one.
    const std::vector<TVoxValue> manyRecords(65536,
                                             TVoxValue::Record(QByteArray(4, '\0'), {TVoxValue::AnsiString({})}));
    // The UTF-8 case shows that the limit applies to the stored byte count. 40000 characters of
    // two UTF-8 bytes each come to 80000 bytes, though the element count is below 65536.
    const Case cases[] = {
        {"65535 elements", *bytes, TVoxValue::Block(QByteArray(65535, 'a')), Opt::WordLengths, 0},
        {"65536 elements", *bytes, TVoxValue::Block(QByteArray(65536, 'a')), Opt::WordLengths, 65536},
        {"65536 managed elements", *records, TVoxValue::Elements(manyRecords), Opt::WordLengths, 65536},
        {"8-bit string of 65536 bytes", *ansi, TVoxValue::AnsiString(QByteArray(65536, 'a')), Opt::WordLengths, 65536},
        {"UTF-16 string of 65536 elements", *wide, TVoxValue::Utf16String(QString(65536, 'a')), Opt::WordLengths,
         65536},
        {"40000 elements are 80000 UTF-8 bytes", *wide, TVoxValue::Utf16String(QString(40000, QChar(0xE9))),
         Opt::WordLengths | Opt::Utf8Strings, 80000},
        {"no limit with 32-bit counts", *bytes, TVoxValue::Block(QByteArray(65536, 'a')), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A zero in `offending` marks a value that fits: it must round-trip instead of failing.
        if (c.offending == 0) {
            const QByteArray written = Encode(c.value, c.type, c.options);
            EXPECT_EQ(Decode(written, c.type), c.value);
            continue;
        }
        const std::string message =
            QStringLiteral("Invalid dynamic array size %1 (max 65535)").arg(c.offending).toStdString();
        // The exception carries the offending size both in its message and through Size(), and
        // both are checked.
        try {
            TVoxDynamic::DynamicSize(c.value, c.type, c.options);
            ADD_FAILURE() << "DynamicSize accepted it";
        } catch (const EVoxDynamicWordLimit &e) {
            EXPECT_EQ(e.what(), message);
            EXPECT_EQ(e.Size(), c.offending);
        }
        // Encode must fail in the same way, so no header or partial body is left as if the value
        // had fit.
        EXPECT_THROW(Encode(c.value, c.type, c.options), EVoxDynamicLimit);
    }
    // 65535 elements carry the 16-bit count FF FF.
    EXPECT_EQ(Encode(TVoxValue::Block(QByteArray(65535, 'a')), *bytes, Opt::WordLengths).mid(4, 2), Hex("FFFF"));
}

// Bit 0 is set on its own and each option adds one bit: Utf8Strings 0x02, WordLengths 0x04,
// AnsiCodePage 0x08, ArchCompat 0x10.
TEST(VoxDynamicHeader, FlagsNameTheOptionsAndTheReaderFollowsThem)
{
    EXPECT_EQ(TVoxDynamic::HeaderFlags({}), 0x01);
    EXPECT_EQ(TVoxDynamic::HeaderFlags(Opt::Utf8Strings), 0x03);
    EXPECT_EQ(TVoxDynamic::HeaderFlags(Opt::WordLengths), 0x05);
    EXPECT_EQ(TVoxDynamic::HeaderFlags(Opt::AnsiCodePage), 0x09);
    EXPECT_EQ(TVoxDynamic::HeaderFlags(Opt::ArchCompat), 0x11);
    // The type version passed to the writer, 0x1234, follows the format and flag bytes, low byte
    // first.
    EXPECT_EQ(Encode(TVoxValue::Block({}), *TypeDescriptor::DynArray(1), {}, 0x1234).left(4), Hex("01013412"));

    // A header without bit 0 and with ArchCompat is read all the same.
    const auto ansi = TypeDescriptor::AnsiString();
    // Flags 0x14 combine ArchCompat with WordLengths and lack bit 0. The reader still honours the
    // 16-bit count.
    EXPECT_EQ(Decode(Hex("01 14 0100 0200 4142"), *ansi), TVoxValue::AnsiString("AB"));
}

// A refused header is not an error. ReadDynamic returns false, moves the stream back to where the
// header began and leaves the value untouched.
TEST(VoxDynamicHeader, RefusedHeaderRestoresThePositionAndKeepsTheValue)
{
    const auto type = TypeDescriptor::AnsiString();
    struct Case
    {
        const char *name;
        const char *header;
        uint16_t expected;
    };
    // A type version that differs from the expected one is refused whether it is higher or lower,
    // and so is any format version other than 1.
    const Case cases[] = {
        {"type version 2 where 1 is expected", "01 09 0200", 1},
        {"format version 2", "02 09 0100", 1},
        {"format version 0", "00 01 0100", 1},
        {"type version 1 where 7 is expected", "01 09 0100", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        // Three leading bytes put the header away from position 0, so restoring the position is
        // told apart from rewinding to the start.
        buffer.setData(Hex("FFFFFF") + Hex(c.header) + Hex("01000000 41"));
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(3);
        TVoxValue value = TVoxValue::AnsiString("kept");
        EXPECT_FALSE(TVoxDynamic::ReadDynamic(buffer, value, *type, c.expected));
        EXPECT_EQ(buffer.pos(), 3);
        EXPECT_EQ(value, TVoxValue::AnsiString("kept"));
    }
}

// The trailing `true` asks WriteDynamic to grow the stream before writing. The encoding itself is
// unchanged and the position ends just after it.
TEST(VoxDynamicStreams, ReserveGrowsTheStreamOnceAndKeepsThePosition)
{
    const TAnalyRec rec = MakeDataSet(10);
    const TVoxValue value = AnalyRecToVox(rec);
    // Header 4, record 192 and ten samples of 48: 676 bytes.
    const int64_t total = 4 + 192 + 480;

    QByteArray bytes = Hex("AABBCC");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    // Writing starts at offset 2, so the third original byte is overwritten and the stream ends at
    // 2 + 676.
    buffer.seek(2);
    TVoxDynamic::WriteDynamic(buffer, value, AnalyRecType(), 1, Opt::AnsiCodePage, true);
    EXPECT_EQ(bytes.size(), 2 + total);
    EXPECT_EQ(buffer.pos(), 2 + total);
    EXPECT_EQ(bytes.left(2), Hex("AABB"));
    EXPECT_EQ(bytes.mid(2), Encode(value, AnalyRecType(), Opt::AnsiCodePage));

    // A stream that is long enough already keeps its size.
    QByteArray longer(2000, 'z');
    QBuffer second(&longer);
    second.open(QIODevice::ReadWrite);
    TVoxDynamic::WriteDynamic(second, value, AnalyRecType(), 1, Opt::AnsiCodePage, true);
    EXPECT_EQ(longer.size(), 2000);
    EXPECT_EQ(second.pos(), total);
}

// Every capacity below the full 340 bytes fails, down to 339, which lacks just the last byte. A
// short write anywhere is an EWriteError and is never silently accepted.
TEST(VoxDynamicStreams, WriteErrorWhenTheStreamTakesLess)
{
    const TAnalyRec rec = MakeDataSet(3);
    for (qint64 capacity : {0, 3, 100, 195 + 48 * 3}) {
        SCOPED_TRACE(capacity);
        TShortDevice device(capacity);
        try {
            TVoxDynamic::WriteDynamic(device, AnalyRecToVox(rec), AnalyRecType());
            ADD_FAILURE() << "no error";
        } catch (const EWriteError &e) {
            EXPECT_STREQ(e.what(), "Stream write error");
        }
    }
}

// Every prefix shorter than the full encoding must throw EReadError, whether it cuts into the
// header, a count or a payload. The value passed in must stay as it was.
TEST(VoxDynamicStreams, EveryTruncationIsAReadErrorAndLeavesTheValue)
{
    const MixedType mixed;
    const QByteArray full = Encode(MixedType::Value(1252), *mixed.type, Opt::AnsiCodePage | Opt::Utf8Strings);
    for (qsizetype length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        QBuffer buffer;
        buffer.setData(full.left(length));
        buffer.open(QIODevice::ReadOnly);
        TVoxValue value = TVoxValue::AnsiString("kept");
        try {
            TVoxDynamic::ReadDynamic(buffer, value, *mixed.type, 1);
            ADD_FAILURE() << "no error";
        } catch (const EReadError &e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
        EXPECT_EQ(value, TVoxValue::AnsiString("kept"));
    }
}

// Each count claims more than the stream could hold, so the reader must refuse it before reserving
// memory for it.
TEST(VoxDynamicStreams, CountsBeyondTheStreamAreRefusedBeforeAllocating)
{
    // Under the sanitizer build an allocation from any of these counts would abort the test.
    const auto samples = TypeDescriptor::DynArray(48);
    const auto strings = TypeDescriptor::DynArray(4, TypeDescriptor::AnsiString());
    const auto nested = TypeDescriptor::DynArray(4, TypeDescriptor::DynArray(8));
    const auto ansi = TypeDescriptor::AnsiString();
    const auto wide = TypeDescriptor::UnicodeString();
    struct Case
    {
        const char *name;
        const TypeDescriptor &type;
        const char *hex;
    };
    // The count asks for two 48-byte samples, but the 96 hex digits hold 48 bytes, one sample.
    const std::string oneShort = "01010100 02000000" + std::string(96, '0');
    const Case cases[] = {
        {"largest sample count", *samples, "01010100 FFFFFF7F"},
        {"one sample more than held", *samples, oneShort.c_str()},
        {"negative count", *samples, "01010100 FFFFFFFF"},
        {"most negative count", *samples, "01010100 00000080"},
        {"managed elements", *strings, "01010100 FFFFFF7F 00000000"},
        {"nested arrays", *nested, "01010100 FFFFFF7F"},
        {"8-bit string", *ansi, "01010100 FFFFFF7F 41"},
        {"code page missing", *ansi, "01090100 01000000 41"},
        {"UTF-16 string", *wide, "01010100 FFFFFF7F 4100"},
        {"UTF-8 string", *wide, "01030100 FFFFFF7F 41"},
        {"16-bit count", *samples, "01050100 FFFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Decode(Hex(c.hex), c.type), EReadError);
    }
}

// The fixed seed 3 makes the 20000 mutations repeat identically on every run.
TEST(VoxDynamicStreams, MutatedEncodingsFailCleanly)
{
    // Under the sanitizer build: no mutation of a nested encoding reads out of bounds or
    // allocates from a damaged count; each either reads or throws one of the serialiser's errors.
    const MixedType mixed;
    const QByteArray full = Encode(MixedType::Value(1252), *mixed.type, Opt::AnsiCodePage | Opt::Utf8Strings);
    std::mt19937 rng(3);
    int read = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes = full;
        for (int k = 0, n = 1 + rng() % 3; k < n; ++k)
            bytes[4 + rng() % (bytes.size() - 4)] = static_cast<char>(rng() % 256);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TVoxValue value;
        try {
            // A true return adds 1, so `read` counts the mutations that still decode. Any
            // exception other than the two caught here fails the test.
            read += TVoxDynamic::ReadDynamic(buffer, value, *mixed.type, 1);
        } catch (const EVoxDynamic &) {
        } catch (const EStreamError &) {
        }
    }
    // More than 100 successful reads shows the mutations are not all caught by one early check.
    EXPECT_GT(read, 100);
}

// A variant field inside a record and interface elements inside an array are both refused, by the
// size computation, the writer and the reader, with the kind named in the exception.
TEST(VoxDynamicErrors, UnsupportedKindsAreRefusedEverywhere)
{
    const auto variantField = TypeDescriptor::Record(20, {{4, TypeDescriptor::Other(Kind::tkVariant)}});
    const auto interfaces = TypeDescriptor::DynArray(4, TypeDescriptor::Other(Kind::tkInterface));
    const TVoxValue record = TVoxValue::Record(QByteArray(20, '\0'), {TVoxValue{}});
    const TVoxValue elements = TVoxValue::Elements({TVoxValue{}});
    struct Case
    {
        const TypeDescriptor &type;
        const TVoxValue &value;
        Kind kind;
        const char *message;
        const char *stored;
    };
    const Case cases[] = {
        {*variantField, record, Kind::tkVariant, "Unsupported field type tkVariant", "01010100 00000000"},
        {*interfaces, elements, Kind::tkInterface, "Unsupported field type tkInterface", "01010100 01000000 0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            TVoxDynamic::DynamicSize(c.value, c.type);
            ADD_FAILURE() << "no error";
        } catch (const EVoxDynamicInvalidType &e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.Kind(), c.kind);
        }
        EXPECT_THROW(Encode(c.value, c.type), EVoxDynamicInvalidType);
        // The stored bytes reach the unsupported element, so the reader refuses when it meets the
        // kind, not at the header.
        EXPECT_THROW(Decode(Hex(c.stored), c.type), EVoxDynamicInvalidType);
    }
}

TEST(VoxDynamicErrors, InvalidTextIsAConversionError)
{
    const auto wide = TypeDescriptor::UnicodeString();
    try {
        // With Utf8Strings a lone surrogate cannot be converted, and writing stops with the
        // conversion error.
        Encode(TVoxValue::Utf16String(QString(QChar(0xD800)) + "a"), *wide, Opt::Utf8Strings);
        ADD_FAILURE() << "a lone surrogate was written";
    } catch (const EVoxDynamic &e) {
        EXPECT_STREQ(e.what(), "UnicodeToUtf8 failed!");
    }
    // Without UTF-8 the elements are stored as they are.
    EXPECT_EQ(Encode(TVoxValue::Utf16String(QString(QChar(0xD800))), *wide).mid(4), Hex("01000000 00D8"));

    // Each stored string holds bytes the reader cannot accept as UTF-8, and reading stops with the
    // conversion error.
    for (const char *stored : {"01030100 02000000 C328", "01030100 01000000 FF", "01030100 03000000 EDA080"}) {
        SCOPED_TRACE(stored);
        try {
            Decode(Hex(stored), *wide);
            ADD_FAILURE() << "invalid UTF-8 was read";
        } catch (const EVoxDynamic &e) {
            EXPECT_STREQ(e.what(), "Utf8ToUnicode failed!");
        }
    }
}

// Descriptors are checked when they are built. Fields must be ascending, must not overlap and must
// end within the record. Static array sizes must fit their count, and a dynamic element size of 0
// is refused.
TEST(VoxDynamicErrors, InconsistentDescriptorsAndValuesAreCallerErrors)
{
    const auto ref = TypeDescriptor::AnsiString();
    EXPECT_THROW(TypeDescriptor::Record(8, {{4, ref}, {2, ref}}), std::invalid_argument); // out of order
    EXPECT_THROW(TypeDescriptor::Record(8, {{0, ref}, {2, ref}}), std::invalid_argument); // overlapping
    EXPECT_THROW(TypeDescriptor::Record(8, {{6, ref}}), std::invalid_argument);           // past the end
    EXPECT_THROW(TypeDescriptor::StaticArray(10, 3), std::invalid_argument);
    EXPECT_THROW(TypeDescriptor::StaticArray(12, 2, ref), std::invalid_argument);
    EXPECT_THROW(TypeDescriptor::DynArray(0), std::invalid_argument);

    const auto rec = TypeDescriptor::Record(8, {{4, ref}});
    // A value that does not match its descriptor is refused with std::invalid_argument: an image
    // shorter than the record, a missing managed field value, or a block that is not a whole
    // number of 2-byte elements.
    EXPECT_THROW(TVoxDynamic::DynamicSize(TVoxValue::Record(QByteArray(7, '\0'), {TVoxValue{}}), *rec),
                 std::invalid_argument);
    EXPECT_THROW(TVoxDynamic::DynamicSize(TVoxValue::Record(QByteArray(8, '\0')), *rec), std::invalid_argument);
    EXPECT_THROW(TVoxDynamic::DynamicSize(TVoxValue::Block(Hex("010203")), *TypeDescriptor::DynArray(2)),
                 std::invalid_argument);
}

} // namespace
