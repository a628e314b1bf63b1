/*
 * Fixture helpers for tests that drive a LoggerModel directly. Make builds a model whose clock
 * lambda reads nowMs, and Exchange sends one request and returns the bytes of its single reply.
 * Decode feeds a reply, as hex text, into a TComPortCmd decoder, so the program's own parsing
 * checks the emulator. SetUp rebuilds the default model, which is why looping tests call it to
 * start each case fresh. cmd keeps its decoded fields between calls.
 */
#pragma once

#include "uComPortBasic.h"
#include "uLoggerModel.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

// Builds a UTC time, so expected clock strings do not depend on the host's time zone.
inline QDateTime WallClock(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// A logger on a clock the test moves by hand, and the program's own decoders to read it.
class ModelTest : public ::testing::Test
{
protected:
    int64_t nowMs = 5000;
    std::unique_ptr<LoggerModel> model;
    TComPortCmd cmd;

    static TLoggerConfig Config(int modelCode = ModelZR907C, int samples = 100)
    {
        TLoggerConfig c;
        c.Model = modelCode;
        c.Name = "LAB";
        c.IdSerial = std::array<uint8_t, 4>{0x12, 0xA4, 0x00, 0xFE};
        c.Seed = 7;
        c.SampleCount = samples;
        c.Capacity = 16000;
        c.LogInterval = 300;
        c.Start = WallClock(2024, 5, 10, 0, 0, 0);
        c.Clock = WallClock(2024, 5, 17, 9, 3, 7);
        c.FlashTime = 42;
        c.FactoryOffset = {5, -3, 12};
        return c;
    }

    void Make(const TLoggerConfig &config)
    {
        // The lambda captures this, so moving nowMs forward moves the model's time without any
        // real waiting.
        model = std::make_unique<LoggerModel>(config, [this] { return nowMs; });
    }
    void SetUp() override { Make(Config()); }

    // The reply to one whole request; empty when the logger stays silent.
    QByteArray Exchange(const QByteArray &request)
    {
        const std::vector<TReplyPlan> replies = model->Receive(request);
        // More than one reply to a single request fails the test rather than being silently
        // dropped.
        EXPECT_LE(replies.size(), 1u);
        return replies.empty() ? QByteArray() : replies.front().Bytes();
    }

    bool Decode(const QByteArray &reply, bool (TComPortCmd::*decoder)())
    {
        cmd.ReplyText = TextToHex(reply);
        return (cmd.*decoder)();
    }
    bool Ask(const QByteArray &request, bool (TComPortCmd::*decoder)()) { return Decode(Exchange(request), decoder); }

    static QByteArray Fixed(uint8_t command) { return TComPortCmd::BuildFrame(command, {}); }
};
