/*
 * Tests how TComPortCmd builds request frames and decodes replies. A frame is two header bytes, a
 * length byte, the command byte, the payload and two CRC bytes. The length counts the command,
 * payload and CRC, so a request without a payload is 6 bytes with length 3. Requests go out one
 * WriteByte per byte through an attached IComPort, after an optional purge, and record the
 * PendingKind. Decoders read the reply from ReplyText as hex text and clear it when they reject
 * the reply.
 */
#include "LinkTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Describes one payload-free request with its expected 6-byte frame. purges says whether any purge
// is expected, and purgeRx and purgeTx say which buffers that purge clears.
struct SixByteCase
{
    const char *name;
    bool (TComPortCmd::*send)();
    const char *frame;
    int kind;
    bool purgeRx, purgeTx, purges;
};

} // namespace

TEST(ComPortCmd, FixedRequestsWriteExactFramesOneByteAtATime)
{
    const SixByteCase cases[] = {
        {"Connect", &TComPortCmd::Connect, "abcd035170f3", pkConnect, true, true, true},
        {"ReadInfo", &TComPortCmd::ReadInfo, "abcd03117103", pkReadInfo, true, true, true},
        {"ReadOffset", &TComPortCmd::ReadOffset, "abcd0317f101", pkReadOffset, false, false, false},
        {"DeleteData", &TComPortCmd::DeleteData, "abcd0318b105", pkDeleteData, true, true, true},
        {"DownloadData", &TComPortCmd::DownloadData, "abcd031970c5", pkDownloadData, true, true, true},
        {"RestoreDefaults", &TComPortCmd::RestoreDefaults, "abcd0320b0d7", pkRestoreDefaults, true, true, true},
        {"Disconnect", &TComPortCmd::Disconnect, "abcd0354b0f0", pkDisconnect, false, false, false},
    };
    for (const SixByteCase &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingPort port;
        TComPortCmd cmd;
        cmd.Port = &port;
        EXPECT_TRUE((cmd.*c.send)());
        EXPECT_EQ(port.written, Bytes(c.frame));
        EXPECT_EQ(port.writeCalls, 6);
        EXPECT_EQ(cmd.PendingKind, c.kind);
        // The constant frame is exactly what the builder computes.
        EXPECT_EQ(TComPortCmd::BuildFrame(static_cast<uint8_t>(Bytes(c.frame)[3]), {}), Bytes(c.frame));
        if (c.purges) {
            ASSERT_EQ(port.purges.size(), 1u);
            EXPECT_EQ(port.purges[0].rx, c.purgeRx);
            EXPECT_EQ(port.purges[0].tx, c.purgeTx);
        } else {
            EXPECT_TRUE(port.purges.empty());
        }

        // With no Port attached, a send returns false and leaves PendingKind at pkNone.
        TComPortCmd unattached;
        EXPECT_FALSE((unattached.*c.send)());
        EXPECT_EQ(unattached.PendingKind, pkNone);
    }
}

TEST(ComPortCmd, BuiltRequests)
{
    TRecordingPort port;
    TComPortCmd cmd;
    cmd.Port = &port;

    // The payload is year minus 2000 (0x18 = 24), month, day, hour, minute and second, one byte
    // each, so the length is 9. Only the transmit side is purged here.
    EXPECT_TRUE(cmd.SyncTime(QDateTime(QDate(2024, 5, 17), QTime(9, 3, 7))));
    EXPECT_EQ(port.written, Bytes("abcd0912180511090307a64a"));
    EXPECT_EQ(cmd.PendingKind, pkSyncTime);
    ASSERT_EQ(port.purges.size(), 1u);
    EXPECT_FALSE(port.purges[0].rx);
    EXPECT_TRUE(port.purges[0].tx);

    // Resetting the recording port clears the bytes, the call count and the purges before the next
    // request.
    port = {};
    // The offsets go out in tenths as signed bytes: -1.5 becomes -15 = 0xf1, 2.3 becomes 23 =
    // 0x17, and 0 becomes 0x00.
    EXPECT_TRUE(cmd.WriteUserOffset(-1.5, 2.3, 0));
    EXPECT_EQ(port.written, Bytes("abcd0616f11700c39c"));
    EXPECT_EQ(cmd.PendingKind, pkWriteUserOffset);

    port = {};
    EXPECT_TRUE(cmd.WriteFactoryOffset(-1.5, 2.3, 0));
    // The factory offset uses the same payload as the user offset under its own command byte.
    EXPECT_EQ(port.written.mid(0, 7), Bytes("abcd0622f11700"));
    EXPECT_EQ(port.written, TComPortCmd::BuildFrame(cmdWriteFactoryOffset, Bytes("f11700")));
    EXPECT_EQ(cmd.PendingKind, pkWriteFactoryOffset);

    port = {};
    // The name is right-aligned in 10 bytes with leading spaces (7 × 0x20, then "ABC"). Next come
    // the interval 60 in 3 little-endian bytes, the two integer arguments as one byte each, and
    // the delay in 4 bytes. The four alarm limits follow as signed bytes: 40 = 0x28, -10 = 0xf6,
    // 80 = 0x50 and 20 = 0x14.
    EXPECT_TRUE(cmd.WriteInfo("ABC", "60", 0, 0, "0", "40", "-10", "80", "20"));
    EXPECT_EQ(port.written, Bytes("abcd1a1020202020202020414243"
                                  "3c0000"
                                  "00"
                                  "00"
                                  "00000000"
                                  "28f65014"
                                  "5eae"));
    // 29 writes are 2 header bytes, 1 length byte and the 26 bytes the length counts.
    EXPECT_EQ(port.writeCalls, 29);
    EXPECT_EQ(cmd.PendingKind, pkWriteInfo);

    TComPortCmd unattached;
    EXPECT_FALSE(unattached.SyncTime());
    EXPECT_FALSE(unattached.WriteUserOffset(1, 1, 1));
    EXPECT_FALSE(unattached.WriteInfo("A", "1", 0, 0, "0", "0", "0", "0", "0"));
}

// WriteInfoFrame builds the frame without a port. Byte 4 is where the payload starts, right after
// the two header bytes, the length and the command.
TEST(ComPortCmd, WriteInfoFieldEncoding)
{
    // Text that is not a number: interval 5, delay and alarms 0; alarms keep their low byte.
    const QByteArray frame =
        TComPortCmd::WriteInfoFrame("LONGNAME-OVER-10", "x", 1, 1, "86400", "-40", "abc", "255", "");
    // The name is cut to its first 10 characters.
    EXPECT_EQ(frame.mid(4, 10), QByteArray("LONGNAME-O"));
    EXPECT_EQ(frame.mid(14, 3), Bytes("050000"));
    EXPECT_EQ(frame.mid(17, 2), Bytes("0101"));
    // 86400 = 0x015180, which is stored little-endian as 80 51 01 00.
    EXPECT_EQ(frame.mid(19, 4), Bytes("80510100"));
    // -40 keeps its two's-complement low byte 0xd8, and 255 becomes 0xff.
    EXPECT_EQ(frame.mid(23, 4), Bytes("d800ff00"));
}

namespace {

// Builds a command that holds only the reply, as the hex text the decoders read.
TComPortCmd Decoding(const QByteArray &reply)
{
    TComPortCmd cmd;
    cmd.ReplyText = TextToHex(reply);
    return cmd;
}

// The offsets are within the payload: name 0–9, model 11, serial 12–15, interval 16–18, count
// 19–20, capacity 21–22, flash 23, loop 24, start mode 25, delay 26–29, alarms 30–33 and clock
// 34–39.
QByteArray ReadInfoPayload()
{
    QByteArray p;
    p += QByteArray("\0 LOG-01\0\0 ", 10); // name with zero bytes and spaces to drop
    p += Bytes("00");                      // unused
    p += Bytes("01");                      // model B
    p += Bytes("1a2b3c4d");                // serial
    p += Bytes("3c0000");                  // interval 60
    p += Bytes("d204");                    // count 1234
    p += Bytes("803e");                    // capacity 16000
    p += Bytes("07");                      // flash time
    p += Bytes("01");                      // loop on
    p += Bytes("01");                      // start after delay
    p += Bytes("100e0000");                // delay 3600
    p += Bytes("28d85014");                // 40, -40, 80, 20
    p += Bytes("180511090307");            // 2024-05-17 09:03:07
    return p;
}

} // namespace

// An acknowledgement is exactly 7 bytes: header, length 04, command, status and two CRC bytes.
// Status 0 is success. A rejected reply also clears ReplyText, while an accepted one keeps it.
TEST(ComPortCmd, Acknowledgement)
{
    struct Case
    {
        const char *reply;
        bool ok;
    };
    for (const Case &c : {Case{"abcd04120000aa", true},    // wrong CRC is not examined
                          Case{"abcd04120100aa", false},   // status 1
                          Case{"abcd041200", false},       // too short
                          Case{"abcd04120000aabb", false}, // one byte too many
                          Case{"abce04120000aa", false},   // header
                          Case{"", false}}) {
        SCOPED_TRACE(c.reply);
        TComPortCmd cmd = Decoding(Bytes(c.reply));
        EXPECT_EQ(cmd.DecodeAck(), c.ok);
        EXPECT_EQ(cmd.ReplyOk, c.ok);
        EXPECT_EQ(cmd.ReplyText.isEmpty(), !c.ok);
    }
}

// A refusal is an acknowledgement that arrived whole (its CRC checks) with a status other than 0:
// the logger understood and declined, which is not a damaged reply.
TEST(ComPortCmd, Refusal)
{
    // In this 7-byte frame index 4 is the status byte, so flipping a bit at index 5 damages the
    // first CRC byte. Unlike DecodeAck, IsRefusal checks the CRC and takes raw bytes rather than
    // hex text.
    const QByteArray refused = TComPortCmd::BuildFrame(0x12, QByteArray(1, '\x01'));
    QByteArray damaged = refused;
    damaged[5] = char(damaged[5] ^ 0x01);
    struct Case
    {
        const char *name;
        QByteArray reply;
        bool refusal;
    };
    for (const Case &c : {Case{"status 1", refused, true},
                          Case{"status 2", TComPortCmd::BuildFrame(0x19, QByteArray(1, '\x02')), true},
                          Case{"accepted", TComPortCmd::BuildFrame(0x12, QByteArray(1, '\x00')), false},
                          Case{"CRC wrong", damaged, false},
                          Case{"longer", refused + 'x', false},
                          Case{"nothing", QByteArray(), false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TComPortCmd::IsRefusal(c.reply), c.refusal);
    }
}

TEST(ComPortCmd, ConnectReply)
{
    // The 10-byte payload carries the name with padding around it. DeviceName keeps only "Cold-1".
    TComPortCmd cmd = Decoding(TComPortCmd::BuildFrame(0x22, QByteArray("\x01 Cold-1  \0", 10)));
    ASSERT_TRUE(cmd.DecodeConnect());
    EXPECT_EQ(cmd.DeviceInfo.DeviceName, QString("Cold-1"));

    // The command byte is not compared with the request.
    EXPECT_TRUE(Decoding(TComPortCmd::BuildFrame(0x11, QByteArray(10, 'A'))).DecodeConnect());

    // The payload length must be exactly 10. A flipped last CRC bit, one extra byte, or a 3-byte
    // payload are each rejected, and each clears ReplyText.
    QByteArray badCrc = TComPortCmd::BuildFrame(cmdConnect, QByteArray(10, 'A'));
    badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 1);
    QByteArray wrongLen = TComPortCmd::BuildFrame(cmdConnect, QByteArray(10, 'A'));
    wrongLen.append('\0');
    for (const QByteArray &bad : {badCrc, wrongLen, TComPortCmd::BuildFrame(cmdConnect, QByteArray(3, 'A'))}) {
        TComPortCmd failing = Decoding(bad);
        EXPECT_FALSE(failing.DecodeConnect());
        EXPECT_TRUE(failing.ReplyText.isEmpty());
    }
}

TEST(ComPortCmd, ReadInfoReply)
{
    // Worked values, read little-endian: d204 is 0x04d2 = 1234, 803e is 0x3e80 = 16000, and
    // 100e0000 is 3600. The alarm bytes are signed, so 0xd8 is -40. The serial comes out as
    // upper-case hex, and the clock bytes 18 05 11 09 03 07 read as 2024-05-17 09:03:07.
    TComPortCmd cmd = Decoding(TComPortCmd::BuildFrame(cmdReadInfo, ReadInfoPayload()));
    ASSERT_TRUE(cmd.DecodeReadInfo());
    const TDeviceInfo &i = cmd.DeviceInfo;
    EXPECT_EQ(i.DeviceName, QString("LOG-01"));
    EXPECT_EQ(i.Model, 1);
    EXPECT_EQ(i.IdSerial, QString("1A2B3C4D"));
    EXPECT_EQ(i.LogInterval, 60);
    EXPECT_EQ(i.LogCount, 1234);
    EXPECT_EQ(i.LogCapacity, 16000);
    EXPECT_EQ(i.FlashTime, 7);
    EXPECT_EQ(i.LoopRecord, 1);
    EXPECT_EQ(i.StartMode, 1);
    EXPECT_EQ(i.DelayTime, 3600);
    EXPECT_EQ(i.Ch1High, 40);
    EXPECT_EQ(i.Ch1Low, -40);
    EXPECT_EQ(i.Ch2High, 80);
    EXPECT_EQ(i.Ch2Low, 20);
    EXPECT_EQ(i.DeviceClock, QString("2024-05-17 09:03:07"));

    // A frame that passes header and CRC but ends before offset 43 is refused.
    EXPECT_FALSE(Decoding(TComPortCmd::BuildFrame(cmdReadInfo, ReadInfoPayload().left(30))).DecodeReadInfo());
}

TEST(ComPortCmd, DeviceInfoTexts)
{
    // Model 2 gives the "ZR907C" texts. 1234 of 16000 is 7.7 %, shown as 7 %.
    TDeviceInfo info;
    info.Model = 2;
    info.LogCount = 1234;
    info.LogCapacity = 16000;
    TDeviceInfoTexts t = DeviceInfoTexts(info);
    EXPECT_EQ(t.LogCount, QString("1234/16000  7%"));
    EXPECT_EQ(t.ProductModel, QString("ZR907C"));
    EXPECT_EQ(t.ProductType, QString(" Humidity/Temperature/Pressure Datalogger"));

    // 50 of 16000 is below 1 %, and no percentage is appended. A capacity of 0 also shows only the
    // counts.
    info.LogCount = 50;
    EXPECT_EQ(DeviceInfoTexts(info).LogCount, QString("50/16000"));
    info.LogCapacity = 0;
    EXPECT_EQ(DeviceInfoTexts(info).LogCount, QString("50/0"));
    // A model number outside the known ones reports ModelKnown false.
    info.Model = 7;
    EXPECT_FALSE(DeviceInfoTexts(info).ModelKnown);
}

TEST(ComPortCmd, ReadOffsetReply)
{
    // -12.5 °C, user +0.3, 55.1 %RH, user -0.2, 1013.2 hPa, user -1.0, factory 0.1, -0.1, 1.2
    const QByteArray payload = Bytes("83ff"
                                     "03"
                                     "2702"
                                     "fe"
                                     "9427"
                                     "f6"
                                     "01"
                                     "ff"
                                     "0c");
    TComPortCmd cmd = Decoding(TComPortCmd::BuildFrame(cmdReadOffset, payload));
    ASSERT_TRUE(cmd.DecodeReadOffset());
    const TOffsetInfo &o = cmd.OffsetInfo;
    EXPECT_DOUBLE_EQ(o.CurTemp, -125 * 0.1);
    EXPECT_DOUBLE_EQ(o.UserTempOffset, 3 * 0.1);
    EXPECT_DOUBLE_EQ(o.CurHumi, 551 * 0.1);
    EXPECT_DOUBLE_EQ(o.UserHumiOffset, -2 * 0.1);
    EXPECT_DOUBLE_EQ(o.CurPress, 10132 * 0.1);
    EXPECT_DOUBLE_EQ(o.UserPressOffset, -10 * 0.1);
    EXPECT_DOUBLE_EQ(o.FactTempOffset, 0.1);
    EXPECT_DOUBLE_EQ(o.FactHumiOffset, -0.1);
    EXPECT_DOUBLE_EQ(o.FactPressOffset, 12 * 0.1);
    // Cutting the 12-byte payload to 8 bytes makes the decoder refuse it.
    EXPECT_FALSE(Decoding(TComPortCmd::BuildFrame(cmdReadOffset, payload.left(8))).DecodeReadOffset());
}

TEST(ComPortCmd, DownloadCheck)
{
    // A download reply is header abcd0000, then a 4-byte little-endian N equal to the record bytes
    // plus 2, then the 12-byte records, then a 2-byte little-endian sum of every earlier byte. Two
    // records give N = 26.
    const QByteArray two =
        SampleRecord(2024, 5, 17, 9, 0, 0, 250, 500, 10132) + SampleRecord(2024, 5, 17, 9, 1, 0, -15, 655, 9999);
    QByteArray badSum = DownloadReply(two);
    badSum[badSum.size() - 2] = static_cast<char>(badSum[badSum.size() - 2] ^ 0x10);
    QByteArray wrongN = DownloadReply(two);
    // Adding 12 to N announces three records while only two follow, so the length check fails.
    wrongN[4] = static_cast<char>(wrongN[4] + 12);
    QByteArray emptyLogBadSum = Bytes("abcd0000"
                                      "0a000000") +
                                QByteArray(10, '\x55'); // N 10: no record

    struct Case
    {
        const char *name;
        QByteArray reply;
        bool ok;
        int records;
    };
    // When N is below 12 no record is present and the checksum is not examined. Otherwise N and
    // the sum must both agree. RecordCount stays 0 on any failure.
    const Case cases[] = {
        {"two records", DownloadReply(two), true, 2},
        {"bad checksum", badSum, false, 0},
        {"N does not match", wrongN, false, 0},
        {"N below 12, checksum ignored", emptyLogBadSum, true, 0},
        {"no record, just the checksum", DownloadReply({}), true, 0},
        {"header only", Bytes("abcd0000"), false, 0},
        {"wrong header", Bytes("abce0000") + DownloadReply(two).mid(4), false, 0},
        {"empty", {}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TComPortCmd cmd = Decoding(c.reply);
        EXPECT_EQ(cmd.CheckDownload(), c.ok);
        EXPECT_EQ(cmd.RecordCount, c.records);
    }
}

TEST(ComPortCmd, SampleDecoder)
{
    // The record with month 0 and the one with humidity 0 are kept in the set, so the count stays
    // 4 for every model.
    const QByteArray records = SampleRecord(2024, 5, 17, 9, 0, 0, 250, 500, 10132) + // normal
                               SampleRecord(2024, 0, 17, 9, 1, 0, 250, 500, 10132) + // month 0
                               SampleRecord(2024, 5, 17, 9, 2, 0, -400, 0, 10132) +  // humidity 0
                               SampleRecord(2024, 5, 17, 9, 3, 0, 200, 600, 9870);   // after bad ones
    for (int model : {0, 1, 2}) {
        SCOPED_TRACE(model);
        TComPortCmd cmd = Decoding(DownloadReply(records));
        cmd.DeviceInfo.DeviceName = "FREEZER-NO-7";
        ASSERT_TRUE(cmd.CheckDownload());
        cmd.DecodeSamples(model);
        const TAnalyRec &set = cmd.DataSet;
        ASSERT_EQ(set.Values.size(), 4u);
        EXPECT_EQ(set.Count, 4);
        EXPECT_EQ(set.Model, model);
        // The device name is cut to its first 10 bytes.
        EXPECT_EQ(set.DeviceName, QByteArray("FREEZER-NO"));

        const TAnalyValueRec &first = set.Values[0];
        EXPECT_EQ(first.Time, EncodeDateTime(2024, 5, 17, 9, 0, 0).value());
        // 250 tenths is 25.0 °C, which is 77.0 °F.
        EXPECT_DOUBLE_EQ(first.TempC, 25.0);
        EXPECT_DOUBLE_EQ(first.TempF, 77.0);
        // An impossible date (month 0) zeroes that record's time and temperature instead of
        // dropping it.
        EXPECT_EQ(set.Values[1].Time, 0.0);
        EXPECT_EQ(set.Values[1].TempC, 0.0);
        const TAnalyValueRec &last = set.Values[3];
        EXPECT_DOUBLE_EQ(last.TempC, 20.0);
        // Model 0 reports no humidity, pressure or dew point, so all three stay 0 for every
        // record.
        if (model == 0) {
            for (const TAnalyValueRec &v : set.Values) {
                EXPECT_EQ(v.Humidity, 0.0);
                EXPECT_EQ(v.Pressure, 0.0);
                EXPECT_EQ(v.DewPoint, 0.0);
            }
            EXPECT_DOUBLE_EQ(set.Values[2].TempC, -40.0); // humidity 0 does not matter for model A
        } else {
            // 500 tenths is 50.0 %RH and 10132 tenths is 1013.2 hPa. At 25.0 °C this gives a dew
            // point of 13.9. The last record, at 20.0 °C and 60.0 %RH, gives 12.0.
            EXPECT_DOUBLE_EQ(first.Humidity, 50.0);
            EXPECT_DOUBLE_EQ(first.Pressure, 1013.2);
            EXPECT_DOUBLE_EQ(first.DewPoint, 13.9);
            // 0.0 %RH has no dew point; the reading itself is kept, only the dew point is 0.
            const TAnalyValueRec &dry = set.Values[2];
            EXPECT_EQ(dry.Time, EncodeDateTime(2024, 5, 17, 9, 2, 0).value());
            EXPECT_DOUBLE_EQ(dry.TempC, -40.0);
            EXPECT_DOUBLE_EQ(dry.TempF, -40.0);
            EXPECT_EQ(dry.Humidity, 0.0);
            EXPECT_DOUBLE_EQ(dry.Pressure, 1013.2);
            EXPECT_EQ(dry.DewPoint, 0.0);
            EXPECT_DOUBLE_EQ(last.DewPoint, 12.0);
        }
    }
}
