#pragma once

#include "uSimFaults.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QLoggingCategory>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

// The logger's own time: seconds since 2000-01-01 00:00:00 on its wall clock. The logger knows
// no time zone or daylight saving; its clock is whatever the last SyncTime wrote.
using TLoggerSeconds = int64_t;

TLoggerSeconds LoggerSecondsFrom(const QDateTime &wallClock); // date and time fields as they read
QDateTime LoggerSecondsToDateTime(TLoggerSeconds seconds);    // Qt::UTC, so no zone shifts it

// One reading in the units of the wire: tenths of a degree, of a percent and of a hectopascal.
struct TRawReading
{
    int16_t Temp = 0;
    uint16_t Humi = 0;
    uint16_t Press = 0;
    bool operator==(const TRawReading &) const = default;
};

struct TLoggerSample
{
    TLoggerSeconds Time = 0;
    TRawReading Value;
};

// The settings WriteInfo writes and RestoreDefaults puts back, and the user offsets.
struct TLoggerSettings
{
    std::array<uint8_t, 10> Name{}; // as on the wire (a short name is padded with leading spaces)
    uint32_t LogInterval = 60;      // seconds, 1 to 86 400
    uint8_t LoopRecord = 0;
    uint8_t StartMode = 0;              // 0 start at once, 1 after DelayTime
    uint32_t DelayTime = 0;             // seconds, up to 604 800
    int8_t Ch1High = 40, Ch1Low = -10;  // whole degrees Celsius
    uint8_t Ch2High = 80, Ch2Low = 20;  // whole %RH
    std::array<int8_t, 3> UserOffset{}; // tenths: temperature, humidity, pressure
    bool operator==(const TLoggerSettings &) const = default;
};

// How a logger is made: its identity, its log and its clock.
struct TLoggerConfig
{
    int Model = 2;                                  // 0 ZR907A, 1 ZR907B, 2 ZR907C
    QByteArray Name;                                // up to 10 bytes; empty: the product model ("ZR907C")
    std::optional<std::array<uint8_t, 4>> IdSerial; // wire order; empty: derived from the seed
    uint32_t Seed = 1;
    int SampleCount = 1000;
    int Capacity = 16000;
    uint32_t LogInterval = 60;
    QDateTime Start; // time of the first sample (its fields are read as they stand); required
    QDateTime Clock; // the logger's clock when made; invalid: the PC's local time
    uint8_t FlashTime = 0;
    std::array<int8_t, 3> FactoryOffset{}; // tenths: temperature, humidity, pressure
};

// Empty when the configuration makes a logger; otherwise what is wrong with it.
QString ValidateConfig(const TLoggerConfig &config);

// The weather the logger sees: a daily temperature cycle with slow drifts, humidity moving
// against the temperature, pressure around 1013 hPa. A pure function of the seed and the time,
// so a log is reproducible sample by sample. Channels the model lacks read 0.
TRawReading ClimateAt(uint32_t seed, TLoggerSeconds time, int model);

// What the logger sends for one request.
struct TReplyPlan
{
    uint8_t Command = 0;            // the request it answers
    std::vector<QByteArray> Chunks; // sent in this order, GapMs apart
    int GapMs = 0;
    bool Unplug = false; // the cable is pulled once the chunks have gone out
    QByteArray Bytes() const;
};

// An emulated ZR907 logger: request bytes in, reply bytes out. It assembles requests from a
// byte stream that may arrive in any pieces, skips noise in front of a frame, and ignores a frame
// with a bad CRC, an unknown command or the wrong length, as the logger does.
class LoggerModel
{
public:
    // A monotonic clock in milliseconds; it moves the logger's clock and times out a request
    // left half-sent.
    using TMonotonicMs = std::function<int64_t()>;

    explicit LoggerModel(const TLoggerConfig &config, TMonotonicMs monotonicMs = {});

    // Feeds received bytes; returns the replies to the requests they complete.
    std::vector<TReplyPlan> Receive(QByteArrayView bytes);
    // Forgets a request received only in part (the port was closed).
    void ResetInput() { m_input.clear(); }
    // A partial request older than this is dropped when the next byte arrives.
    static constexpr int64_t kInterByteTimeoutMs = 500;

    void AddFault(const TSimFault &fault) { m_faults.push_back({fault, 0, 0}); }
    void ClearFaults() { m_faults.clear(); }

    // --- state -----------------------------------------------------------------------------
    int Model() const { return m_model; }
    std::array<uint8_t, 4> IdSerial() const { return m_idSerial; }
    int Capacity() const { return m_capacity; }
    uint8_t FlashTime() const { return m_flashTime; }
    const TLoggerSettings &Settings() const { return m_settings; }
    std::array<int8_t, 3> FactoryOffset() const { return m_factoryOffset; }
    const std::vector<TLoggerSample> &Samples() const { return m_samples; }
    TLoggerSeconds ClockNow() const;
    // The present readings, with the user and manufacturer offsets applied.
    TRawReading PresentReading() const;
    // The settings a logger of `model` leaves the factory with.
    static TLoggerSettings DefaultSettings(int model);
    static QByteArray ProductModel(int model);
    static std::array<uint8_t, 10> NameField(QByteArrayView name);

    int RequestsAnswered() const { return m_answered; }
    int FramesIgnored() const { return m_ignored; }

private:
    struct TActiveFault
    {
        TSimFault Fault;
        int Seen; // matching replies so far
        int Applied;
    };

    std::optional<TReplyPlan> Answer(const QByteArray &frame);
    QByteArray Execute(uint8_t command, QByteArrayView payload);
    QByteArray ReadInfoReply() const;
    QByteArray ReadOffsetReply() const;
    QByteArray DownloadReply() const;
    uint8_t WriteInfo(QByteArrayView payload);
    uint8_t SyncTime(QByteArrayView payload);
    void WriteOffsets(std::array<int8_t, 3> &target, QByteArrayView payload);
    // True when the next matching reply is to show `fault`; counts it.
    bool Takes(TActiveFault &active, uint8_t command);
    void ApplyContentFaults(QByteArray &reply, uint8_t command);

    TMonotonicMs m_now;
    int m_model;
    uint32_t m_seed;
    std::array<uint8_t, 4> m_idSerial{};
    int m_capacity;
    uint8_t m_flashTime;
    TLoggerSettings m_settings;
    std::array<int8_t, 3> m_factoryOffset{};
    std::vector<TLoggerSample> m_samples;
    TLoggerSeconds m_clockBase = 0;
    int64_t m_clockAnchorMs = 0;

    QByteArray m_input;
    int64_t m_lastInputMs = 0;
    std::vector<TActiveFault> m_faults;
    int m_answered = 0;
    int m_ignored = 0;
};
