/*
 * Builds the logger's command frames, writes them byte by byte to the port, and decodes the
 * replies into device info, offsets and download samples. A frame is AB CD, a length byte counting
 * the command, payload and CRC, then the command, the payload and a two-byte CRC taken over the
 * frame's hex text. Send stores the request's kind in PendingKind. The checks in CheckFrame or
 * CheckDownload run before any field offset is read, and DecodeSamples uses the RecordCount that
 * CheckDownload left. DeviceInfoTexts turns decoded info into the setup dialog's strings.
 */
#include "uComPortBasic.h"

#include <cmath>

namespace {

// Lengths of the replies as their decoders read them: the fixed offsets plus the CRC.
constexpr qsizetype kConnectReplySize = 16;
constexpr qsizetype kReadInfoReplySize = 46;
constexpr qsizetype kReadOffsetReplySize = 18;
constexpr qsizetype kAckReplySize = 7;
// A download reply has eight fields before its records, with a four-byte count N in fields 4 to 7.
// The two sum bytes at the end fall into N as well: 1440 records give N = 17282, and 17282 / 12
// still yields 1440.
constexpr qsizetype kDownloadHeaderSize = 8;
constexpr qsizetype kSampleRecordSize = 12;

// With an empty payload the length byte is 3 and the whole frame is 6 bytes.
QByteArray SixByteFrame(uint8_t command)
{
    return TComPortCmd::BuildFrame(command, {});
}

// A number typed into the setup dialog, or `fallback` when the text is not one.
long long TextToNumber(const QString &text, long long fallback)
{
    // Trimming lets " 60 " parse as 60. Empty or non-numeric text gives the fallback, which
    // WriteInfoFrame sets to 5 for the log interval and to 0 elsewhere.
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

// Writes the low byte first and drops bits above the width, so 0x012345 with width 3 becomes 45 23
// 01.
void AppendLE(QByteArray &out, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The low byte of a signed value, as SignedByteToHex writes it and the logger reads it.
char SignedByte(long long value)
{
    // The value is masked to 32 bits before the int conversion, so a large long long does not
    // overflow int.
    return static_cast<char>(HexToInt(SignedByteToHex(static_cast<int>(value & 0xFFFFFFFF))) & 0xFF);
}

// Name bytes of the Connect and ReadInfo replies: zero bytes skipped, leading and trailing
// spaces and control characters trimmed.
QString NameFromFields(const TReplyFields &fields, qsizetype first, int count)
{
    // Each non-zero byte becomes the character with that code, and anything at or below a space is
    // trimmed, so "  Lab1" padded with zeros gives "Lab1".
    QString name;
    for (qsizetype i = first; i < first + count; ++i) {
        const int b = fields.Value(i) & 0xFF;
        if (b != 0)
            name.append(QChar(b));
    }
    qsizetype start = 0, end = name.size();
    while (start < end && name[start].unicode() <= 0x20)
        ++start;
    while (end > start && name[end - 1].unicode() <= 0x20)
        --end;
    return name.mid(start, end - start);
}

} // namespace

// --- frame building --------------------------------------------------------------------------

QByteArray TComPortCmd::BuildFrame(uint8_t command, const QByteArray &payload)
{
    const int len = static_cast<int>(payload.size()) + 3; // command, payload, two CRC bytes
    QByteArray frame;
    frame.reserve(len + 3);
    frame.append(char(0xAB)).append(char(0xCD)).append(static_cast<char>(len)).append(static_cast<char>(command));
    frame.append(payload);
    // The CRC is taken of the frame's hex text, as the logger's documentation gives it.
    const QByteArray hex = TextToHex(frame).replace(' ', QByteArray());
    const QByteArray crc = HexCrc(hex);
    // The CRC's last two hex digits are sent first, so a CRC text "1A2B" goes out as 2B 1A.
    // CheckFrame rebuilds it in that order.
    frame.append(static_cast<char>(HexToInt(crc.mid(2, 2))));
    frame.append(static_cast<char>(HexToInt(crc.mid(0, 2))));
    return frame;
}

QByteArray TComPortCmd::SyncTimeFrame(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    QByteArray payload;
    // The year goes as two digits, 2024 as 24, followed by month, day, hour, minute and second,
    // one byte each.
    for (int part : {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()})
        payload.append(static_cast<char>(part));
    return BuildFrame(cmdSyncTime, payload);
}

QByteArray TComPortCmd::OffsetFrame(uint8_t command, double temp, double humi, double press)
{
    QByteArray payload;
    for (double v : {temp, humi, press}) {
        // Tenths, truncated toward zero; out-of-range values keep only their low byte.
        const double tenths = std::trunc(v * 10);
        const long long raw = std::isfinite(tenths) && std::fabs(tenths) < 1e9 ? static_cast<long long>(tenths) : 0;
        payload.append(SignedByte(raw));
    }
    return BuildFrame(command, payload);
}

QByteArray TComPortCmd::WriteInfoFrame(const QString &name, const QString &logInterval, int loopRecord, int startMode,
                                       const QString &delay, const QString &ch1High, const QString &ch1Low,
                                       const QString &ch2High, const QString &ch2Low)
{
    QByteArray payload;
    // Each character of the padded name keeps only the low byte of its code. After it come the
    // interval (3 bytes), loop flag, start mode, delay (4 bytes) and the four limits.
    for (QChar c : PadLeft(name, 10))
        payload.append(static_cast<char>(c.unicode() & 0xFF));
    AppendLE(payload, static_cast<uint32_t>(TextToNumber(logInterval, 5)), 3);
    payload.append(static_cast<char>(loopRecord != 0 ? 1 : 0));
    payload.append(static_cast<char>(startMode & 0xFF));
    AppendLE(payload, static_cast<uint32_t>(TextToNumber(delay, 0)), 4);
    payload.append(SignedByte(TextToNumber(ch1High, 0)));
    payload.append(SignedByte(TextToNumber(ch1Low, 0)));
    // Channel 2 limits are sent as their plain low byte and do not go through SignedByte.
    payload.append(static_cast<char>(TextToNumber(ch2High, 0) & 0xFF));
    payload.append(static_cast<char>(TextToNumber(ch2Low, 0) & 0xFF));
    return BuildFrame(cmdWriteInfo, payload);
}

// --- requests --------------------------------------------------------------------------------

bool TComPortCmd::Send(int32_t kind, const QByteArray &frame, bool purgeRx, bool purgeTx)
{
    // Without a port nothing is written, PendingKind stays as it was and FrameSent is not called.
    if (!Port)
        return false;
    // Purging first keeps stale bytes from mixing with the coming reply.
    if (purgeRx || purgeTx)
        Port->Purge(purgeRx, purgeTx);
    // One write per byte: the logger's UART takes the frame byte by byte.
    for (char b : frame)
        Port->WriteByte(static_cast<uint8_t>(b));
    PendingKind = kind;
    if (FrameSent)
        FrameSent(frame);
    return true;
}

// Connect, ReadInfo, DeleteData, DownloadData and RestoreDefaults purge both directions. SyncTime,
// the offset writes and WriteInfo purge only transmit. ReadOffset and Disconnect purge nothing.
bool TComPortCmd::Connect()
{
    return Send(pkConnect, SixByteFrame(cmdConnect), true, true);
}
bool TComPortCmd::ReadInfo()
{
    return Send(pkReadInfo, SixByteFrame(cmdReadInfo), true, true);
}
bool TComPortCmd::SyncTime()
{
    return SyncTime(QDateTime::currentDateTime());
}
bool TComPortCmd::SyncTime(const QDateTime &moment)
{
    return Port && Send(pkSyncTime, SyncTimeFrame(moment), false, true);
}
bool TComPortCmd::ReadOffset()
{
    return Send(pkReadOffset, SixByteFrame(cmdReadOffset), false, false);
}
bool TComPortCmd::WriteUserOffset(double temp, double humi, double press)
{
    return Port && Send(pkWriteUserOffset, OffsetFrame(cmdWriteUserOffset, temp, humi, press), false, true);
}
bool TComPortCmd::WriteFactoryOffset(double temp, double humi, double press)
{
    return Port && Send(pkWriteFactoryOffset, OffsetFrame(cmdWriteFactoryOffset, temp, humi, press), false, true);
}
bool TComPortCmd::DeleteData()
{
    return Send(pkDeleteData, SixByteFrame(cmdDeleteData), true, true);
}
bool TComPortCmd::DownloadData()
{
    return Send(pkDownloadData, SixByteFrame(cmdDownloadData), true, true);
}
bool TComPortCmd::RestoreDefaults()
{
    return Send(pkRestoreDefaults, SixByteFrame(cmdRestoreDefaults), true, true);
}
bool TComPortCmd::WriteInfo(const QString &name, const QString &logInterval, int loopRecord, int startMode,
                            const QString &delay, const QString &ch1High, const QString &ch1Low, const QString &ch2High,
                            const QString &ch2Low)
{
    return Port &&
           Send(pkWriteInfo,
                WriteInfoFrame(name, logInterval, loopRecord, startMode, delay, ch1High, ch1Low, ch2High, ch2Low),
                false, true);
}
bool TComPortCmd::Disconnect()
{
    return Send(pkDisconnect, SixByteFrame(cmdDisconnect), false, false);
}

// --- decoders --------------------------------------------------------------------------------

bool TComPortCmd::Fail()
{
    // Clearing text and fields keeps a later decoder from reading this rejected reply.
    ReplyText.clear();
    ReplyFields.Clear();
    ReplyOk = false;
    return false;
}

// Fields hold hex text. The length field counts everything after itself, so with the field count
// checked a 16-field Connect reply must carry length 13 (16 = 13 + 3).
bool TComPortCmd::CheckFrame(bool checkFieldCount, qsizetype minCount)
{
    if (ReplyText.isEmpty())
        return Fail();
    ReplyFields.Assign(ReplyText);
    const qsizetype count = ReplyFields.Count();
    if (count < 2)
        return Fail();
    HeaderText = ReplyFields[0].toByteArray() + ReplyFields[1].toByteArray();
    // The header is compared as text, so fields written "ab" and "cd" fail here.
    if (HeaderText != "ABCD")
        return Fail();
    if (count < 3)
        return Fail();
    ReplyLength = HexToInt(ReplyFields[2]);
    if (checkFieldCount && count != ReplyLength + 3)
        return Fail();
    // A frame too short for the offsets its decoder reads is refused before any is read.
    if (count < minCount)
        return Fail();
    QByteArray body;
    body.reserve((count - 2) * 2);
    // The CRC input is the hex text of every field except the two CRC fields, joined together.
    for (qsizetype i = 0; i < count - 2; ++i)
        body.append(ReplyFields[i].data(), ReplyFields[i].size());
    const QByteArray crc = HexCrc(body);
    const QByteArray received = ReplyFields[count - 1].toByteArray() + ReplyFields[count - 2].toByteArray();
    // Both sides are compared as numbers, so upper- or lower-case hex digits match; an empty CRC
    // fails.
    if (crc.isEmpty() || HexToInt(crc) != HexToInt(received))
        return Fail();
    ReplyOk = true;
    return true;
}

bool TComPortCmd::DecodeConnect()
{
    if (!CheckFrame(true, kConnectReplySize))
        return false;
    // The name lies in fields 4 to 13.
    DeviceInfo.DeviceName = NameFromFields(ReplyFields, 4, 10);
    return true;
}

bool TComPortCmd::DecodeReadInfo()
{
    // The field count is not matched to the length here; only the minimum of 46 fields is
    // required.
    if (!CheckFrame(false, kReadInfoReplySize))
        return false;
    const TReplyFields &f = ReplyFields;
    TDeviceInfo &info = DeviceInfo;
    info.DeviceName = NameFromFields(f, 4, 10);
    info.Model = static_cast<int16_t>(f.Value(15));
    info.IdSerial.clear();
    for (qsizetype i = 16; i <= 19; ++i)
        info.IdSerial += QString::fromLatin1(f[i].toByteArray());
    info.LogInterval = static_cast<int32_t>(f.ValueLE(20, 3));
    info.LogCount = static_cast<int32_t>(f.ValueLE(23, 2));
    info.LogCapacity = static_cast<int32_t>(f.ValueLE(25, 2));
    info.FlashTime = f.Value(27);
    info.LoopRecord = static_cast<int16_t>(f.Value(28));
    info.StartMode = f.Value(29);
    info.DelayTime = static_cast<int32_t>(f.ValueLE(30, 4));
    info.Ch1High = HexToSigned8(f[34]);
    info.Ch1Low = HexToSigned8(f[35]);
    info.Ch2High = f.Value(36);
    info.Ch2Low = f.Value(37);
    // The clock stores a two-digit year, so fields 24, 5, 1 become "2024-05-01".
    info.DeviceClock = QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", f.Value(38) + 2000, f.Value(39), f.Value(40),
                                         f.Value(41), f.Value(42), f.Value(43));
    return true;
}

bool TComPortCmd::DecodeReadOffset()
{
    if (!CheckFrame(false, kReadOffsetReplySize))
        return false;
    const TReplyFields &f = ReplyFields;
    const auto signed16 = [&f](qsizetype i) {
        const uint32_t v = f.ValueLE(i, 2);
        // A raw value of 65526 becomes -10, that is -1.0 after scaling.
        return static_cast<int>(v >= 32768 ? static_cast<int>(v) - 65536 : static_cast<int>(v));
    };
    const auto signed8 = [&f](qsizetype i) { return HexToSigned8(f[i]); };
    TOffsetInfo &o = OffsetInfo;
    o.CurTemp = signed16(4) * 0.1;
    o.UserTempOffset = signed8(6) * 0.1;
    // Humidity is unsigned, unlike temperature and pressure.
    o.CurHumi = f.ValueLE(7, 2) * 0.1;
    o.UserHumiOffset = signed8(9) * 0.1;
    o.CurPress = signed16(10) * 0.1;
    o.UserPressOffset = signed8(12) * 0.1;
    o.FactTempOffset = signed8(13) * 0.1;
    o.FactHumiOffset = signed8(14) * 0.1;
    o.FactPressOffset = signed8(15) * 0.1;
    return true;
}

bool TComPortCmd::DecodeAck()
{
    if (ReplyText.isEmpty())
        return Fail();
    ReplyFields.Assign(ReplyText);
    // An acknowledgement must be exactly 7 fields with field 4 zero; its CRC is not checked.
    if (ReplyFields.Count() != kAckReplySize)
        return Fail();
    HeaderText = ReplyFields[0].toByteArray() + ReplyFields[1].toByteArray();
    if (HeaderText != "ABCD" || ReplyFields.Value(4) != 0)
        return Fail();
    ReplyLength = ReplyFields.Value(2);
    ReplyOk = true;
    return true;
}

bool TComPortCmd::CheckDownload()
{
    // Reset first, so every failure path leaves RecordCount at 0.
    RecordCount = 0;
    if (ReplyText.isEmpty())
        return Fail();
    ReplyFields.Assign(ReplyText);
    const qsizetype count = ReplyFields.Count();
    // The header is checked by value here, unlike the text comparison in CheckFrame.
    if (count < 2 || ReplyFields.Value(0) != 0xAB || ReplyFields.Value(1) != 0xCD)
        return Fail();
    HeaderText = "ABCD";
    // N counts the bytes after its own field; it must match what arrived. A reply too short to
    // hold N fails here as well.
    if (count < kDownloadHeaderSize)
        return Fail();
    const uint32_t n = ReplyFields.ValueLE(4, 4);
    if (static_cast<qsizetype>(n) != count - kDownloadHeaderSize)
        return Fail();
    RecordCount = static_cast<int32_t>(n / kSampleRecordSize);
    // An empty log is accepted without a checksum.
    if (RecordCount == 0) {
        ReplyOk = true;
        return true;
    }
    // The check is a 16-bit sum of every field except the last two; for example 0x1234A masks to
    // 0x234A and expects 0x23 in the last field and 0x4A in the one before it.
    uint32_t sum = 0;
    for (qsizetype i = 0; i < count - 2; ++i)
        sum += static_cast<uint32_t>(ReplyFields.Value(i));
    const uint32_t expected =
        static_cast<uint32_t>(ReplyFields.Value(count - 1)) * 256 + static_cast<uint32_t>(ReplyFields.Value(count - 2));
    if ((sum & 0xFFFF) != expected) {
        RecordCount = 0;
        return Fail();
    }
    ReplyOk = true;
    return true;
}

void TComPortCmd::DecodeSamples(int model)
{
    TAnalyRec &set = DataSet;
    set.Values.clear();
    // RecordCount was derived from the bytes actually received, so every record lies inside
    // the reply; still, never trust it beyond what the fields hold.
    const qsizetype available = std::max<qsizetype>(0, (ReplyFields.Count() - kDownloadHeaderSize) / kSampleRecordSize);
    const qsizetype records = std::min<qsizetype>(RecordCount, available);
    set.Values.assign(static_cast<size_t>(records), TAnalyValueRec{});
    set.Count = static_cast<int32_t>(records);
    set.DeviceName = CutShortString(DeviceInfo.DeviceName.left(10).toLatin1(), TAnalyRec::DeviceNameCapacity);
    set.Model = model;

    const TReplyFields &f = ReplyFields;
    const bool climate = model == ModelZR907B || model == ModelZR907C;
    for (qsizetype i = 0; i < records; ++i) {
        const qsizetype at = kDownloadHeaderSize + kSampleRecordSize * i;
        // A record with an impossible date is skipped. Its slot keeps the default value from
        // assign and is still counted in Count.
        const auto time = EncodeDateTime(f.Value(at) + 2000, f.Value(at + 1), f.Value(at + 2), f.Value(at + 3),
                                         f.Value(at + 4), f.Value(at + 5));
        if (!time)
            continue;
        const uint32_t rawT = f.ValueLE(at + 6, 2);
        TAnalyValueRec v;
        v.Time = *time;
        // Temperature is signed tenths: 0xFF9C is -100, which gives -10.0 °C.
        v.TempC = (rawT >= 32768 ? static_cast<int>(rawT) - 65536 : static_cast<int>(rawT)) * 0.1;
        v.TempF = CelsiusToFahrenheit(v.TempC);
        if (climate) {
            // Only models B and C carry humidity and pressure; other models leave both, and the
            // dew point, at their defaults.
            v.Humidity = f.ValueLE(at + 8, 2) * 0.1;
            v.Pressure = f.ValueLE(at + 10, 2) * 0.1;
            // A dry reading (0.0 %RH) has no dew point; the measurement is still real, so only
            // the dew point is left 0 rather than voiding the whole sample.
            v.DewPoint = DewPoint(v.TempC, v.Humidity).value_or(0.0);
        }
        set.Values[static_cast<size_t>(i)] = v;
    }
}

// --- texts of the setup dialog -----------------------------------------------------------------

TDeviceInfoTexts DeviceInfoTexts(const TDeviceInfo &info)
{
    TDeviceInfoTexts t;
    t.UserName = info.DeviceName;
    t.Model = info.Model;
    // An unknown model leaves ModelKnown, ProductModel and ProductType as TDeviceInfoTexts sets
    // them by default.
    switch (info.Model) {
    case ModelZR907A:
        t.ModelKnown = true;
        t.ProductModel = QStringLiteral("ZR907A");
        // The leading space lets the type follow the model text directly.
        t.ProductType = QStringLiteral(" Temperature Datalogger");
        break;
    case ModelZR907B:
        t.ModelKnown = true;
        t.ProductModel = QStringLiteral("ZR907B");
        t.ProductType = QStringLiteral(" Hygro-Thermometer Datalogger");
        break;
    case ModelZR907C:
        t.ModelKnown = true;
        t.ProductModel = QStringLiteral("ZR907C");
        t.ProductType = QStringLiteral(" Humidity/Temperature/Pressure Datalogger");
        break;
    default:
        break;
    }
    t.IdSerial = info.IdSerial;
    t.LogInterval = QString::number(info.LogInterval);
    t.LogCount = QStringLiteral("%1/%2").arg(info.LogCount).arg(info.LogCapacity);
    // Integer percent: 300 of 1000 gives "300/1000  30%", while 5 of 1000 rounds down to 0 and
    // gets no percent. A capacity of 0 skips the division.
    if (info.LogCapacity > 0) {
        const long long percent = static_cast<long long>(info.LogCount) * 100 / info.LogCapacity;
        if (percent != 0)
            t.LogCount += QStringLiteral("  %1%").arg(percent);
    }
    t.FlashTime = info.FlashTime;
    t.StartMode = info.StartMode;
    t.DelayTime = QString::number(info.DelayTime);
    t.LoopRecord = info.LoopRecord != 0;
    t.Ch1High = QString::number(info.Ch1High);
    t.Ch1Low = QString::number(info.Ch1Low);
    t.Ch2High = QString::number(info.Ch2High);
    t.Ch2Low = QString::number(info.Ch2Low);
    t.CurDateTime = info.DeviceClock;
    return t;
}
