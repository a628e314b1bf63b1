/*
 * An emulated logger's request handling and state. Receive gathers incoming bytes into a buffer,
 * resynchronises on the AB CD header, checks the length byte and CRC, and hands each whole request
 * to Answer. Answer lets NoReply faults swallow the request, has Execute run the command against
 * the settings, offsets, samples and clock, then lets content faults alter the reply bytes and
 * Split and Unplug faults shape them into a TReplyPlan. The clock is a base in logger seconds plus
 * the monotonic milliseconds since an anchor, and both are reset together by SyncTime. Samples are
 * generated from ClimateAt and the seed at construction and only ever cleared afterwards.
 */
#include "uLoggerModel.h"

#include "uComPortBasic.h"

#include <QTimeZone>

#include <chrono>

// With QtInfoMsg as the default threshold, the qCDebug traces of requests, replies and faults stay
// hidden until debug output is enabled for this category.
Q_LOGGING_CATEGORY(lcSim, "zr907.sim", QtInfoMsg)

namespace {

constexpr uint8_t kHead0 = 0xAB;
constexpr uint8_t kHead1 = 0xCD;
constexpr int kMaxSamples = 65535;   // LogCount is 16 bits on the wire
constexpr int kMaxOffsetTenths = 60; // offsets range over -6.0 to +6.0
// Status bytes carried by an ack reply.
constexpr uint8_t kStatusDone = 0;
constexpr uint8_t kStatusRefused = 1;

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The len byte a request of `command` carries, or -1 for a command the logger does not know.
int RequestLen(uint8_t command)
{
    // len counts the command byte, the payload and the two CRC bytes, so the payload is len - 3
    // bytes: none for the plain commands, 6 for SyncTime's date and time, 3 for the offsets and 23
    // for WriteInfo.
    switch (command) {
    case cmdConnect:
    case cmdReadInfo:
    case cmdReadOffset:
    case cmdDeleteData:
    case cmdDownloadData:
    case cmdRestoreDefaults:
    case cmdDisconnect:
        return 3;
    case cmdSyncTime:
        return 9;
    case cmdWriteUserOffset:
    case cmdWriteFactoryOffset:
        return 6;
    case cmdWriteInfo:
        return 26;
    default:
        return -1;
    }
}

bool IsAckCommand(uint8_t command)
{
    // Commands whose reply is a single status byte; the others answer with data, so a Status fault
    // never replaces their reply.
    return command != cmdConnect && command != cmdReadInfo && command != cmdReadOffset && command != cmdDownloadData;
}

uint8_t Byte(QByteArrayView bytes, qsizetype i)
{
    return static_cast<uint8_t>(bytes[i]);
}

// Low byte first: bytes 10 27 00 with width 3 give 0x002710 = 10000.
uint32_t LittleEndian(QByteArrayView bytes, qsizetype at, int width)
{
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | Byte(bytes, at + i);
    return v;
}

// Low byte first, exactly `width` bytes; higher bits of `value` are dropped.
void AppendLE(QByteArray &out, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Six bytes: year - 2000, month, day, hour, minute, second. The year keeps only its low byte,
// which is why ValidateConfig limits years to 2000 to 2255.
void AppendClock(QByteArray &out, TLoggerSeconds seconds)
{
    const QDateTime t = LoggerSecondsToDateTime(seconds);
    for (int part : {t.date().year() - 2000, t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                     t.time().second()})
        out.append(static_cast<char>(part & 0xFF));
}

QByteArray Ack(uint8_t command, uint8_t status)
{
    return TComPortCmd::BuildFrame(command, QByteArray(1, char(status)));
}

// The download reply as the logger frames it: AB CD, the command and a zero, N, the records and
// the additive checksum of everything before it.
void SealDownload(QByteArray &reply)
{
    // A 16-bit additive sum rather than the CRC the other replies use, appended low byte first.
    uint32_t sum = 0;
    for (char c : reply)
        sum += static_cast<uint8_t>(c);
    AppendLE(reply, sum & 0xFFFF, 2);
}

} // namespace

// The reply as one byte string, whatever chunks it was split into.
QByteArray TReplyPlan::Bytes() const
{
    QByteArray all;
    for (const QByteArray &chunk : Chunks)
        all.append(chunk);
    return all;
}

QString ValidateConfig(const TLoggerConfig &c)
{
    // Checks run in order and the first failure is returned, so one call reports at most one
    // problem.
    if (c.Model < 0 || c.Model > 2)
        return QStringLiteral("the model must be 0 (ZR907A), 1 (ZR907B) or 2 (ZR907C)");
    if (c.Name.size() > 10)
        return QStringLiteral("the name holds at most 10 characters");
    if (c.Capacity < 1 || c.Capacity > kMaxSamples)
        return QStringLiteral("the capacity must lie between 1 and %1").arg(kMaxSamples);
    if (c.SampleCount < 0 || c.SampleCount > c.Capacity)
        return QStringLiteral("the sample count must lie between 0 and the capacity (%1)").arg(c.Capacity);
    if (c.LogInterval < 1 || c.LogInterval > 86400)
        return QStringLiteral("the log interval must lie between 1 and 86400 seconds");
    const auto inRange = [](const QDateTime &t) { return t.date().year() >= 2000 && t.date().year() <= 2255; };
    if (c.SampleCount > 0) {
        if (!c.Start.isValid() || !inRange(c.Start))
            return QStringLiteral("the start time must be a valid date and time from 2000 to 2255");
        // The last sample's time: 1000 samples at 60 s end 999 * 60 = 59 940 s after Start.
        const TLoggerSeconds last = LoggerSecondsFrom(c.Start) + int64_t(c.SampleCount - 1) * c.LogInterval;
        if (!inRange(LoggerSecondsToDateTime(last)))
            return QStringLiteral("the last sample would fall after 2255");
    }
    if (c.Clock.isValid() && !inRange(c.Clock))
        return QStringLiteral("the clock must lie between 2000 and 2255");
    // Only the manufacturer offsets come from the configuration; user offsets start at zero.
    for (int8_t o : c.FactoryOffset)
        if (o < -kMaxOffsetTenths || o > kMaxOffsetTenths)
            return QStringLiteral("a manufacturer offset lies outside -6.0 to +6.0");
    return {};
}

QByteArray LoggerModel::ProductModel(int model)
{
    static const char *const names[] = {"ZR907A", "ZR907B", "ZR907C"};
    // A model outside 0 to 2 falls back to the bare "ZR907".
    return model >= 0 && model <= 2 ? QByteArray(names[model]) : QByteArray("ZR907");
}

std::array<uint8_t, 10> LoggerModel::NameField(QByteArrayView name)
{
    // Stored as WriteInfo sends it: spaces in front of a short name.
    std::array<uint8_t, 10> field;
    field.fill(' ');
    // A name longer than 10 bytes keeps its first 10.
    const qsizetype n = std::min<qsizetype>(name.size(), 10);
    for (qsizetype i = 0; i < n; ++i)
        field[static_cast<size_t>(10 - n + i)] = static_cast<uint8_t>(name[i]);
    return field;
}

TLoggerSettings LoggerModel::DefaultSettings(int model)
{
    TLoggerSettings s;
    s.Name = NameField(ProductModel(model));
    return s;
}

LoggerModel::LoggerModel(const TLoggerConfig &config, TMonotonicMs monotonicMs)
    : m_now(monotonicMs ? std::move(monotonicMs) : TMonotonicMs(SteadyMs)), m_model(config.Model), m_seed(config.Seed),
      m_capacity(config.Capacity), m_flashTime(config.FlashTime), m_settings(DefaultSettings(config.Model)),
      m_factoryOffset(config.FactoryOffset)
{
    // An empty configured name keeps the product model name set by DefaultSettings.
    if (!config.Name.isEmpty())
        m_settings.Name = NameField(config.Name);
    m_settings.LogInterval = config.LogInterval;
    if (config.IdSerial) {
        m_idSerial = *config.IdSerial;
    } else {
        // A serial number of the seed's own, so two emulated loggers differ.
        uint32_t h = config.Seed * 2654435761u + 0x5A17;
        for (uint8_t &b : m_idSerial) {
            h = h * 1103515245u + 12345u;
            b = static_cast<uint8_t>(h >> 24);
        }
    }
    // Without a Start the first sample sits at logger second 0.
    const TLoggerSeconds first = config.Start.isValid() ? LoggerSecondsFrom(config.Start) : 0;
    // A negative count yields an empty log and the count never exceeds what the 16-bit field can
    // report.
    const int count = std::clamp(config.SampleCount, 0, kMaxSamples);
    m_samples.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TLoggerSeconds t = first + int64_t(i) * config.LogInterval;
        m_samples.push_back({t, ClimateAt(m_seed, t, m_model)});
    }
    // The clock counts from here: ClockNow adds the whole seconds elapsed on m_now since this
    // anchor.
    m_clockBase = LoggerSecondsFrom(config.Clock.isValid() ? config.Clock : QDateTime::currentDateTime());
    m_clockAnchorMs = m_now();
}

TLoggerSeconds LoggerModel::ClockNow() const
{
    // A monotonic clock that reads below the anchor adds nothing; truncation means 1999 ms adds 1
    // s.
    const int64_t elapsed = m_now() - m_clockAnchorMs;
    return m_clockBase + (elapsed >= 0 ? elapsed / 1000 : 0);
}

TRawReading LoggerModel::PresentReading() const
{
    TRawReading r = ClimateAt(m_seed, ClockNow(), m_model);
    // User and manufacturer offsets add up, both in tenths.
    const auto offset = [this](int channel) { return m_settings.UserOffset[channel] + m_factoryOffset[channel]; };
    r.Temp = static_cast<int16_t>(r.Temp + offset(0));
    if (m_model == 1 || m_model == 2)
        r.Humi = static_cast<uint16_t>(std::clamp(r.Humi + offset(1), 0, 1000));
    if (m_model == 2)
        r.Press = static_cast<uint16_t>(std::max(r.Press + offset(2), 0));
    return r;
}

// --- receiving ---------------------------------------------------------------------------------

std::vector<TReplyPlan> LoggerModel::Receive(QByteArrayView bytes)
{
    std::vector<TReplyPlan> replies;
    const int64_t now = m_now();
    // A request is written in one go; what is left of one sent long ago is noise.
    if (!m_input.isEmpty() && now - m_lastInputMs > kInterByteTimeoutMs)
        m_input.clear();
    m_lastInputMs = now;
    m_input.append(bytes.data(), bytes.size());

    for (;;) {
        // Skip to the next AB CD; a lone AB at the end is kept, its CD may be in the next piece.
        const qsizetype n = m_input.size();
        qsizetype at = 0;
        // Stops at AB followed by CD, or at an AB that is the last byte.
        while (at < n && !(Byte(m_input, at) == kHead0 && (at + 1 == n || Byte(m_input, at + 1) == kHead1)))
            ++at;
        m_input.remove(0, at);
        // The header, the len byte and the command byte are needed before anything can be checked.
        if (m_input.size() < 4)
            break;
        const int len = Byte(m_input, 2);
        // -1 for an unknown command; such a frame still goes through the CRC check and is counted
        // as ignored only once it proves whole.
        const int expected = RequestLen(Byte(m_input, 3));
        // Too short to hold a command and a CRC, or a known command of the wrong length: this
        // AB CD is not the start of a request.
        if (len < 3 || (expected >= 0 && len != expected)) {
            // Only one byte goes, so an AB CD inside the rejected bytes can still start the next
            // request.
            m_input.remove(0, 1);
            continue;
        }
        // The whole frame is header, len byte and len bytes; wait for the rest.
        if (m_input.size() < len + 3)
            break;
        const QByteArray frame = m_input.left(len + 3);
        // The CRC covers every byte before the two check bytes and is compared low byte first.
        const uint16_t crc = Crc16(reinterpret_cast<const uint8_t *>(frame.constData()), len + 1);
        if (Byte(frame, len + 1) != (crc & 0xFF) || Byte(frame, len + 2) != (crc >> 8)) {
            qCDebug(lcSim).noquote() << "bad CRC, skipped:" << frame.toHex(' ');
            ++m_ignored;
            m_input.remove(0, 1);
            continue;
        }
        m_input.remove(0, len + 3);
        qCDebug(lcSim).noquote() << "request:" << frame.toHex(' ');
        // An unknown command with a good CRC is consumed without a reply.
        if (expected < 0) {
            ++m_ignored;
            continue;
        }
        if (auto reply = Answer(frame))
            replies.push_back(std::move(*reply));
    }
    return replies;
}

bool LoggerModel::Takes(TActiveFault &active, uint8_t command)
{
    const TSimFault &f = active.Fault;
    // Command < 0 matches every command.
    if (f.Command >= 0 && f.Command != command)
        return false;
    if (f.Kind == TFaultKind::Status && !IsAckCommand(command))
        return false;
    // Count 0 means no limit; once the limit is reached Seen stops counting too.
    if (f.Count > 0 && active.Applied >= f.Count)
        return false;
    // Seen grows for each matching reply, so Skip 2 with Count 1 hits the third matching reply and
    // no later one.
    if (active.Seen++ < f.Skip)
        return false;
    ++active.Applied;
    return true;
}

std::optional<TReplyPlan> LoggerModel::Answer(const QByteArray &frame)
{
    const uint8_t command = Byte(frame, 3);
    // A NoReply fault that takes the request returns before Execute, so the command changes
    // nothing and is not counted as answered.
    for (TActiveFault &a : m_faults)
        if (a.Fault.Kind == TFaultKind::NoReply && Takes(a, command)) {
            qCDebug(lcSim).noquote() << "fault: no reply to" << CommandName(command);
            return std::nullopt;
        }

    // The payload lies between the command byte and the CRC; Receive's length check makes it
    // exactly the size each handler reads.
    QByteArray reply = Execute(command, QByteArrayView(frame).sliced(4, frame.size() - 6));
    ++m_answered;
    // Content faults act on the executed reply, before Split and Unplug decide how it goes out.
    ApplyContentFaults(reply, command);

    TReplyPlan plan;
    plan.Command = command;
    plan.Chunks.push_back(reply);
    for (TActiveFault &a : m_faults) {
        // Each taking Split fault re-splits the whole reply, so the last one wins; a Value of 4 on
        // a 10-byte reply gives chunks of 4, 4 and 2.
        if (a.Fault.Kind == TFaultKind::Split && Takes(a, command)) {
            plan.Chunks.clear();
            const qsizetype step = a.Fault.Value;
            for (qsizetype i = 0; i < reply.size(); i += step)
                plan.Chunks.push_back(reply.mid(i, step));
            plan.GapMs = a.Fault.GapMs;
        }
    }
    for (TActiveFault &a : m_faults) {
        if (a.Fault.Kind == TFaultKind::Unplug && Takes(a, command)) {
            // Keep the first `after` bytes across the chunks.
            qsizetype left = a.Fault.Value;
            std::vector<QByteArray> kept;
            for (const QByteArray &chunk : plan.Chunks) {
                if (left <= 0)
                    break;
                kept.push_back(chunk.left(left));
                left -= kept.back().size();
            }
            plan.Chunks = std::move(kept);
            plan.Unplug = true;
        }
    }
    // Only the first 64 bytes are traced.
    qCDebug(lcSim).noquote() << "reply:" << plan.Bytes().left(64).toHex(' ') << (plan.Bytes().size() > 64 ? "..." : "");
    return plan;
}

void LoggerModel::ApplyContentFaults(QByteArray &reply, uint8_t command)
{
    const bool download = command == cmdDownloadData;
    // Faults act in the order they were added, each on the previous one's result, so a Status
    // fault wipes out any change made to the reply before it.
    for (TActiveFault &a : m_faults) {
        const TSimFault &f = a.Fault;
        switch (f.Kind) {
        case TFaultKind::Status:
            if (Takes(a, command))
                reply = Ack(command, static_cast<uint8_t>(f.Value));
            break;
        case TFaultKind::WrongN:
            if (!Takes(a, command))
                break;
            if (download) {
                QByteArray n;
                // N at offset 4 is the 4-byte count of the bytes that follow it; Value is added to
                // it with unsigned wrap.
                AppendLE(n, LittleEndian(reply, 4, 4) + static_cast<uint32_t>(f.Value), 4);
                reply.replace(4, 4, n);
            } else {
                // Only the length is wrong: the CRC matches the altered frame.
                reply.chop(2);
                reply[2] = static_cast<char>(Byte(reply, 2) + f.Value);
                const uint16_t crc = Crc16(reinterpret_cast<const uint8_t *>(reply.constData()), reply.size());
                AppendLE(reply, crc, 2);
            }
            break;
        case TFaultKind::BadCrc:
            if (Takes(a, command)) {
                // Both check bytes change, so neither CRC nor checksum can still match.
                reply[reply.size() - 1] = static_cast<char>(~Byte(reply, reply.size() - 1));
                reply[reply.size() - 2] = static_cast<char>(~Byte(reply, reply.size() - 2));
            }
            break;
        case TFaultKind::Garbage:
            if (Takes(a, command)) {
                // Seeded from the seed and the application count, so each application gives
                // different bytes but a run repeats exactly.
                uint32_t h = m_seed ^ (static_cast<uint32_t>(a.Applied) << 16);
                for (int i = 0; i < f.Value; ++i) {
                    h = h * 1664525u + 1013904223u;
                    reply.append(static_cast<char>(h >> 24));
                }
            }
            break;
        default:
            break;
        }
    }
}

// --- the commands --------------------------------------------------------------------------------

QByteArray LoggerModel::Execute(uint8_t command, QByteArrayView payload)
{
    switch (command) {
    case cmdConnect:
        // Connect answers with the 10-byte name field.
        return TComPortCmd::BuildFrame(command, QByteArray(reinterpret_cast<const char *>(m_settings.Name.data()), 10));
    case cmdReadInfo:
        return ReadInfoReply();
    case cmdSyncTime:
        return Ack(command, SyncTime(payload));
    case cmdReadOffset:
        return ReadOffsetReply();
    case cmdWriteUserOffset:
        WriteOffsets(m_settings.UserOffset, payload);
        return Ack(command, kStatusDone);
    case cmdWriteFactoryOffset:
        WriteOffsets(m_factoryOffset, payload);
        return Ack(command, kStatusDone);
    case cmdDeleteData:
        m_samples.clear();
        return Ack(command, kStatusDone);
    case cmdDownloadData:
        return DownloadReply();
    case cmdRestoreDefaults:
        // The settings and user offsets go back; the log, the clock and the calibration stay.
        m_settings = DefaultSettings(m_model);
        return Ack(command, kStatusDone);
    case cmdWriteInfo:
        return Ack(command, WriteInfo(payload));
    // Receive drops unknown commands, so only Disconnect gets here.
    default: // cmdDisconnect
        return Ack(command, kStatusDone);
    }
}

QByteArray LoggerModel::ReadInfoReply() const
{
    const TLoggerSettings &s = m_settings;
    // Payload of 40 bytes: name 10, a zero, model, serial 4, interval 3, sample count 2, capacity
    // 2, flash time, loop record, start mode, delay 4, the four alarm limits, clock 6.
    QByteArray p(reinterpret_cast<const char *>(s.Name.data()), 10);
    p.append(char(0)).append(static_cast<char>(m_model));
    p.append(reinterpret_cast<const char *>(m_idSerial.data()), 4);
    AppendLE(p, s.LogInterval, 3);
    AppendLE(p, static_cast<uint32_t>(m_samples.size()), 2);
    AppendLE(p, static_cast<uint32_t>(m_capacity), 2);
    p.append(static_cast<char>(m_flashTime))
        .append(static_cast<char>(s.LoopRecord))
        .append(static_cast<char>(s.StartMode));
    AppendLE(p, s.DelayTime, 4);
    p.append(static_cast<char>(s.Ch1High)).append(static_cast<char>(s.Ch1Low));
    p.append(static_cast<char>(s.Ch2High)).append(static_cast<char>(s.Ch2Low));
    AppendClock(p, ClockNow());
    return TComPortCmd::BuildFrame(cmdReadInfo, p);
}

QByteArray LoggerModel::ReadOffsetReply() const
{
    const TRawReading now = PresentReading();
    const auto &user = m_settings.UserOffset;
    QByteArray p;
    // Each channel is followed by its user offset, then the three manufacturer offsets close the
    // 12-byte payload.
    AppendLE(p, static_cast<uint16_t>(now.Temp), 2);
    p.append(static_cast<char>(user[0]));
    AppendLE(p, now.Humi, 2);
    p.append(static_cast<char>(user[1]));
    AppendLE(p, now.Press, 2);
    p.append(static_cast<char>(user[2]));
    for (int8_t o : m_factoryOffset)
        p.append(static_cast<char>(o));
    return TComPortCmd::BuildFrame(cmdReadOffset, p);
}

QByteArray LoggerModel::DownloadReply() const
{
    QByteArray reply;
    // 8 header bytes and 2 checksum bytes around 12 bytes per record.
    reply.reserve(static_cast<qsizetype>(10 + 12 * m_samples.size()));
    reply.append(char(kHead0)).append(char(kHead1)).append(char(cmdDownloadData)).append(char(0));
    // N counts the records and the checksum: 1000 samples give 12 002.
    AppendLE(reply, static_cast<uint32_t>(12 * m_samples.size() + 2), 4);
    for (const TLoggerSample &s : m_samples) {
        // Each record is the 6-byte clock, then temperature, humidity and pressure, two bytes
        // each.
        AppendClock(reply, s.Time);
        AppendLE(reply, static_cast<uint16_t>(s.Value.Temp), 2);
        AppendLE(reply, s.Value.Humi, 2);
        AppendLE(reply, s.Value.Press, 2);
    }
    SealDownload(reply);
    return reply;
}

uint8_t LoggerModel::WriteInfo(QByteArrayView p)
{
    // Edits go to a copy, so a refused write leaves the settings untouched.
    TLoggerSettings s = m_settings;
    // The name is copied exactly as sent, spaces included, without going through NameField.
    std::copy_n(reinterpret_cast<const uint8_t *>(p.data()), 10, s.Name.begin());
    s.LogInterval = LittleEndian(p, 10, 3);
    s.LoopRecord = Byte(p, 13);
    s.StartMode = Byte(p, 14);
    s.DelayTime = LittleEndian(p, 15, 4);
    s.Ch1High = static_cast<int8_t>(Byte(p, 19));
    s.Ch1Low = static_cast<int8_t>(Byte(p, 20));
    s.Ch2High = Byte(p, 21);
    s.Ch2Low = Byte(p, 22);
    // The logger refuses settings it cannot work with and keeps the ones it has.
    const bool valid = s.LogInterval >= 1 && s.LogInterval <= 86400 && s.StartMode <= 1 && s.DelayTime <= 604800 &&
                       s.Ch1Low >= -40 && s.Ch1High <= 80 && s.Ch1Low < s.Ch1High && s.Ch2High <= 100 &&
                       s.Ch2Low < s.Ch2High;
    if (!valid)
        return kStatusRefused;
    m_settings = s;
    return kStatusDone;
}

uint8_t LoggerModel::SyncTime(QByteArrayView p)
{
    // A date or time that does not exist, such as month 13 or hour 24, makes QDate or QTime
    // invalid and the write is refused.
    const QDate date(2000 + Byte(p, 0), Byte(p, 1), Byte(p, 2));
    const QTime time(Byte(p, 3), Byte(p, 4), Byte(p, 5));
    if (!date.isValid() || !time.isValid())
        return kStatusRefused;
    // Built in UTC so the fields are taken as they stand; the anchor moves together with the base
    // so ClockNow restarts from the written time.
    m_clockBase = LoggerSecondsFrom(QDateTime(date, time, QTimeZone::utc()));
    m_clockAnchorMs = m_now();
    return kStatusDone;
}

void LoggerModel::WriteOffsets(std::array<int8_t, 3> &target, QByteArrayView p)
{
    // A value outside -6.0 to +6.0 (an empty field is sent as 10.0) leaves its channel as it is.
    for (int i = 0; i < 3; ++i) {
        // Each byte is signed tenths: 0xF6 is -10, written as -1.0.
        const int8_t v = static_cast<int8_t>(Byte(p, i));
        if (v >= -kMaxOffsetTenths && v <= kMaxOffsetTenths)
            target[static_cast<size_t>(i)] = v;
    }
}
