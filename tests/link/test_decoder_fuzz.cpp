// Random and mutated replies fed to every decoder. Run under the sanitizer build, this shows
// that no byte sequence makes a decoder read out of bounds or allocate from an unchecked
// length; the assertions show that whatever a decoder accepts really is a well-formed reply.
#include "LinkTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Runs Crc16 over only the first count bytes, so a caller can leave the two trailing CRC bytes out
// of the sum.
uint16_t CrcOf(const QByteArray &bytes, qsizetype count)
{
    return Crc16(reinterpret_cast<const uint8_t *>(bytes.constData()), count);
}

bool HasValidCrc(const QByteArray &b)
{
    // Under three bytes there is no byte left to check once the two CRC bytes are taken off, so
    // such replies never count as valid.
    if (b.size() < 3)
        return false;
    // The received CRC is the last two bytes, low byte first: a reply ending in 0x34 0x12 carries
    // 0x1234.
    const uint16_t received = static_cast<uint8_t>(b[b.size() - 2]) | (static_cast<uint8_t>(b[b.size() - 1]) << 8);
    return CrcOf(b, b.size() - 2) == received;
}

QByteArray Mutate(QByteArray reply, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    // Picks one of five mutations; cases 0 to 3 all start from the reply as it stands.
    switch (rng() % 5) {
    case 0: // flip a few bytes
        // One to three positions are overwritten; the isEmpty test keeps rng() % reply.size() from
        // dividing by zero.
        for (int k = 0, n = 1 + rng() % 3; k < n && !reply.isEmpty(); ++k)
            reply[rng() % reply.size()] = static_cast<char>(byte(rng));
        break;
    case 1: // cut short
        // Keeps a random prefix strictly shorter than the reply, possibly empty; an empty reply
        // stays empty instead of taking a modulo by zero.
        reply.truncate(reply.isEmpty() ? 0 : rng() % reply.size());
        break;
    case 2: // lengthen
        for (int k = 0, n = 1 + rng() % 40; k < n; ++k)
            reply.append(static_cast<char>(byte(rng)));
        break;
    case 3: // a wild length or count field
        // Only offsets 2 through 7 are hit; the size check keeps offset 7 inside the array.
        if (reply.size() > 7)
            reply[2 + rng() % 6] = static_cast<char>(byte(rng));
        break;
    default: // random bytes that still begin with the header
        reply = Bytes("abcd");
        // n runs from 0 to 63, so the header alone is also tried.
        for (int k = 0, n = rng() % 64; k < n; ++k)
            reply.append(static_cast<char>(byte(rng)));
    }
    return reply;
}

void DecodeEverything(const QByteArray &reply)
{
    // All decoders see the same hex text, and each gets a fresh TComPortCmd so no decode starts
    // from state another one left.
    const QByteArray hex = TextToHex(reply);
    {
        TComPortCmd cmd;
        cmd.ReplyText = hex;
        if (cmd.DecodeConnect()) {
            EXPECT_TRUE(HasValidCrc(reply));
            // An accepted Connect reply counts everything after its first three bytes in byte 2: a
            // 16-byte reply carries 13 there.
            EXPECT_EQ(reply.size(), static_cast<uint8_t>(reply[2]) + 3);
            EXPECT_GE(reply.size(), 16);
        }
    }
    {
        TComPortCmd cmd;
        cmd.ReplyText = hex;
        if (cmd.DecodeReadInfo()) {
            EXPECT_TRUE(HasValidCrc(reply));
            EXPECT_GE(reply.size(), 46);
        }
    }
    {
        TComPortCmd cmd;
        cmd.ReplyText = hex;
        if (cmd.DecodeReadOffset()) {
            EXPECT_TRUE(HasValidCrc(reply));
            EXPECT_GE(reply.size(), 18);
        }
    }
    {
        TComPortCmd cmd;
        cmd.ReplyText = hex;
        if (cmd.DecodeAck()) {
            EXPECT_EQ(reply.size(), 7);
            EXPECT_EQ(reply[4], 0);
        }
    }
    // The same reply is tried with four model numbers; a rejected download must leave RecordCount
    // at zero.
    for (int model : {0, 1, 2, 5}) {
        TComPortCmd cmd;
        cmd.ReplyText = hex;
        if (!cmd.CheckDownload()) {
            EXPECT_EQ(cmd.RecordCount, 0);
            continue;
        }
        // An 8-byte header plus 12 bytes per record must fit in what arrived, so 5 records need at
        // least 68 bytes; the widening cast keeps a wild count from overflowing the sum.
        EXPECT_LE(8 + 12 * static_cast<qsizetype>(cmd.RecordCount), reply.size());
        cmd.DecodeSamples(model);
        EXPECT_EQ(cmd.DataSet.Values.size(), static_cast<size_t>(cmd.RecordCount));
    }
}

QByteArray ReadInfoFrame()
{
    // A ReadInfo frame with a 40-byte payload, ten 'Z' then thirty 0x01.
    return TComPortCmd::BuildFrame(cmdReadInfo, QByteArray(10, 'Z') + QByteArray(30, '\x01'));
}

} // namespace

TEST(DecoderFuzz, MutatedAndRandomRepliesNeverBreakADecoder)
{
    QByteArray records;
    // The signed field steps by 37 from -100, so negative and positive values are both present.
    for (int i = 0; i < 5; ++i)
        records += SampleRecord(2025, 1 + i, 3, 4, 5, 6, static_cast<int16_t>(-100 + 37 * i), 400, 10000);
    // One seed per decoder, plus a download with no records.
    const QByteArray seeds[] = {
        TComPortCmd::BuildFrame(cmdConnect, QByteArray(10, 'L')),
        ReadInfoFrame(),
        TComPortCmd::BuildFrame(cmdReadOffset, QByteArray(12, '\x02')),
        Bytes("abcd04120000aa"),
        DownloadReply(records),
        DownloadReply({}),
    };
    // A fixed seed makes a failing round repeat exactly on the next run.
    std::mt19937 rng(907);
    for (const QByteArray &seed : seeds)
        DecodeEverything(seed);
    for (int round = 0; round < 20000; ++round) {
        QByteArray reply = seeds[rng() % std::size(seeds)];
        // One to three mutations are stacked, each on the result of the last.
        for (int k = 0, n = 1 + rng() % 3; k < n; ++k)
            reply = Mutate(reply, rng);
        DecodeEverything(reply);
        // Stops at the first failing round and prints its bytes as hex, so the reply can be
        // rebuilt.
        if (HasFailure())
            FAIL() << "round " << round << ": " << reply.toHex(' ').toStdString();
    }
}

TEST(DecoderFuzz, HandWrittenTextNeverBreaksADecoder)
{
    // ReplyText normally comes from TextToHex, but the decoders must survive any text.
    for (const char *text : {"AB", "AB CD", "AB,CD,,", " , ", "ABCD", "AB CD 0", "AB CD FFFFFFFFF 11 22",
                             "AB CD 03 51 70", "AB CD 00 00 FF FF FF FF", "AB CD 00 00 0E 00 00 00 1 2 3 4 5 6 7 8"}) {
        SCOPED_TRACE(text);
        // One command object serves every decoder here, so each decoder also starts from whatever
        // state the one before left behind.
        TComPortCmd cmd;
        for (auto decode : {&TComPortCmd::DecodeConnect, &TComPortCmd::DecodeReadInfo, &TComPortCmd::DecodeReadOffset,
                            &TComPortCmd::DecodeAck, &TComPortCmd::CheckDownload}) {
            cmd.ReplyText = text;
            // DecodeSamples runs only after CheckDownload has accepted the text, as the fuzz loop
            // does.
            if ((cmd.*decode)() && decode == &TComPortCmd::CheckDownload)
                cmd.DecodeSamples(1);
        }
    }
}
