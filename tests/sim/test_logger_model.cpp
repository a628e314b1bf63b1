/*
 * Checks the emulated logger against the program's own decoders. Each command's reply is decoded
 * by TComPortCmd and compared with three sources: the TLoggerConfig the model was built from,
 * ClimateAt, and the model's Samples and Settings. The byte-stream tests feed raw pieces to
 * Receive to show how requests are framed out of noise, false starts, partial frames and stale
 * bytes. The last test lists the configurations ValidateConfig refuses. Time moves only through
 * nowMs, so clock and timeout cases are exact to the millisecond.
 */
#include "SimTestUtil.h"

#include <cmath>
#include <numeric>
#include <set>

namespace {

// Pearson correlation of two series.
double Correlation(const std::vector<double> &a, const std::vector<double> &b)
{
    // Expects a and b of equal length; the one call here passes series of 1440 samples each.
    const double n = static_cast<double>(a.size());
    const double ma = std::accumulate(a.begin(), a.end(), 0.0) / n;
    const double mb = std::accumulate(b.begin(), b.end(), 0.0) / n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // The result lies in -1..1; a constant series makes saa or sbb zero, and the result is then
    // not a number.
    return sab / std::sqrt(saa * sbb);
}

} // namespace

TEST_F(ModelTest, ConnectAndReadInfoDecodeToTheLoggersState)
{
    for (int m : {ModelZR907A, ModelZR907B, ModelZR907C}) {
        SCOPED_TRACE(m);
        TLoggerConfig c = Config(m, 1234);
        // ZR907B gets a seven-character name and the others the ten-character maximum (eleven is
        // refused by ValidateConfig), so both a short and a full-length name must round-trip.
        c.Name = m == ModelZR907B ? QByteArray("Cellar2") : QByteArray("ABCDEFGHIJ");
        Make(c);
        ASSERT_TRUE(Ask(Fixed(cmdConnect), &TComPortCmd::DecodeConnect));
        EXPECT_EQ(cmd.DeviceInfo.DeviceName, QString::fromLatin1(c.Name));

        // Cleared so the ReadInfo checks cannot pass on fields left over from the Connect decode.
        cmd.DeviceInfo = {};
        ASSERT_TRUE(Ask(Fixed(cmdReadInfo), &TComPortCmd::DecodeReadInfo));
        const TDeviceInfo &i = cmd.DeviceInfo;
        EXPECT_EQ(i.DeviceName, QString::fromLatin1(c.Name));
        EXPECT_EQ(i.Model, m);
        // The four IdSerial bytes from Config read back as upper-case hex, two digits each: 12 A4
        // 00 FE gives "12A400FE".
        EXPECT_EQ(i.IdSerial, QStringLiteral("12A400FE"));
        EXPECT_EQ(i.LogInterval, 300);
        EXPECT_EQ(i.LogCount, 1234);
        EXPECT_EQ(i.LogCapacity, 16000);
        EXPECT_EQ(i.FlashTime, 42);
        // Loop mode, start mode, delay and the channel limits are not set by Config; these are the
        // values a freshly made model reports.
        EXPECT_EQ(i.LoopRecord, 0);
        EXPECT_EQ(i.StartMode, 0);
        EXPECT_EQ(i.DelayTime, 0);
        EXPECT_EQ(i.Ch1High, 40);
        EXPECT_EQ(i.Ch1Low, -10);
        EXPECT_EQ(i.Ch2High, 80);
        EXPECT_EQ(i.Ch2Low, 20);
        // The clock reads exactly Config's Clock, because nowMs has not moved since Make.
        EXPECT_EQ(i.DeviceClock, QStringLiteral("2024-05-17 09:03:07"));
    }
}

TEST_F(ModelTest, ClockRunsOnInRealTimeAndAcrossMidnight)
{
    TLoggerConfig c = Config();
    c.Clock = WallClock(2024, 12, 31, 23, 59, 30);
    Make(c);
    // 45 999 ms is 45 whole seconds plus 999 ms. 23:59:30 plus 45 s gives 00:00:15, so the
    // fraction is dropped rather than rounded, and the date rolls into the new year.
    nowMs += 45'999; // whole seconds only
    ASSERT_TRUE(Ask(Fixed(cmdReadInfo), &TComPortCmd::DecodeReadInfo));
    EXPECT_EQ(cmd.DeviceInfo.DeviceClock, QStringLiteral("2025-01-01 00:00:15"));
}

TEST_F(ModelTest, ReadOffsetGivesPresentReadingsWithBothOffsets)
{
    ASSERT_TRUE(Ask(Fixed(cmdReadOffset), &TComPortCmd::DecodeReadOffset));
    const TOffsetInfo &o = cmd.OffsetInfo;
    // Recomputes the climate with the same seed 7, the logger's clock and the model code, so the
    // expectation follows the climate model rather than fixed numbers.
    const TRawReading raw = ClimateAt(7, LoggerSecondsFrom(WallClock(2024, 5, 17, 9, 3, 7)), ModelZR907C);
    // Raw values and the factory offsets {5, -3, 12} are in tenths, so a raw 215 with offset 5
    // decodes as 22.0. The user offsets are zero here, so only the factory ones show.
    EXPECT_DOUBLE_EQ(o.CurTemp, (raw.Temp + 5) * 0.1);
    EXPECT_DOUBLE_EQ(o.CurHumi, (raw.Humi - 3) * 0.1);
    EXPECT_DOUBLE_EQ(o.CurPress, (raw.Press + 12) * 0.1);
    EXPECT_DOUBLE_EQ(o.UserTempOffset, 0);
    EXPECT_DOUBLE_EQ(o.FactTempOffset, 0.5);
    EXPECT_DOUBLE_EQ(o.FactHumiOffset, -0.3);
    EXPECT_DOUBLE_EQ(o.FactPressOffset, 1.2);
    // A pressure above 900 hPa rules out a missing or unscaled channel.
    EXPECT_GT(o.CurPress, 900);

    // A temperature logger has no humidity or pressure to report.
    Make(Config(ModelZR907A));
    ASSERT_TRUE(Ask(Fixed(cmdReadOffset), &TComPortCmd::DecodeReadOffset));
    EXPECT_EQ(cmd.OffsetInfo.CurHumi, 0);
    EXPECT_EQ(cmd.OffsetInfo.CurPress, 0);
}

TEST_F(ModelTest, PresentReadingsMoveWithTheClimateAsTheClockRuns)
{
    // Watched second by second, the readings are those of the climate model at the logger's
    // clock: they move, as a real room's do.
    std::set<std::pair<double, double>> seen;
    // Ten reads one second apart; nowMs advances after each read, so the first read is at the
    // configured clock.
    for (int second = 0; second < 10; ++second) {
        ASSERT_TRUE(Ask(Fixed(cmdReadOffset), &TComPortCmd::DecodeReadOffset));
        seen.insert({cmd.OffsetInfo.CurTemp, cmd.OffsetInfo.CurHumi});
        nowMs += 1000;
    }
    // A reading that never changed would leave a single pair in the set.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(ModelTest, DownloadGivesEverySampleWithTheModelsChannels)
{
    for (int m : {ModelZR907A, ModelZR907B, ModelZR907C}) {
        SCOPED_TRACE(m);
        Make(Config(m, 500));
        // CheckDownload validates the frame and sets RecordCount; DecodeSamples, given the model
        // code, then fills DataSet.Values.
        ASSERT_TRUE(Ask(Fixed(cmdDownloadData), &TComPortCmd::CheckDownload));
        ASSERT_EQ(cmd.RecordCount, 500);
        cmd.DecodeSamples(m);
        ASSERT_EQ(cmd.DataSet.Values.size(), 500u);
        for (size_t k = 0; k < 500; ++k) {
            const TLoggerSample &s = model->Samples()[k];
            const TAnalyValueRec &v = cmd.DataSet.Values[k];
            const QDateTime t = LoggerSecondsToDateTime(s.Time);
            // The record time must equal the program's own encoding of the sample's logger time,
            // field by field. EncodeDateTime's result is dereferenced, so it must give a value for
            // every sample date.
            ASSERT_EQ(v.Time, *EncodeDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                              t.time().minute(), t.time().second()))
                << k;
            ASSERT_DOUBLE_EQ(v.TempC, s.Value.Temp * 0.1) << k;
            // ZR907A has temperature only, ZR907B adds humidity, and only ZR907C has pressure;
            // absent channels decode as 0.
            ASSERT_DOUBLE_EQ(v.Humidity, m == ModelZR907A ? 0 : s.Value.Humi * 0.1) << k;
            ASSERT_DOUBLE_EQ(v.Pressure, m == ModelZR907C ? s.Value.Press * 0.1 : 0) << k;
            // Every sample is a good one: no zero records from bad dates or zero humidity.
            ASSERT_NE(v.Time, 0) << k;
        }
        // The log begins at Config's Start, and samples are LogInterval (300 s) apart.
        EXPECT_EQ(model->Samples().front().Time, LoggerSecondsFrom(WallClock(2024, 5, 10, 0, 0, 0)));
        EXPECT_EQ(model->Samples()[1].Time - model->Samples()[0].Time, 300);
    }
}

TEST_F(ModelTest, SamplesFollowARealisticWeather)
{
    // Ten days at ten-minute intervals.
    TLoggerConfig c = Config(ModelZR907C, 1440);
    // 1440 samples at 600 s cover ten days of 144 samples each, which is how the daily loop below
    // slices them.
    c.LogInterval = 600;
    Make(c);
    std::vector<double> temp, humi, press;
    for (const TLoggerSample &s : model->Samples()) {
        temp.push_back(s.Value.Temp * 0.1);
        humi.push_back(s.Value.Humi * 0.1);
        press.push_back(s.Value.Press * 0.1);
    }
    // Each day warms and cools by a few degrees.
    for (size_t day = 0; day < 10; ++day) {
        // With Start at midnight, samples day*144 up to (day+1)*144 make one calendar day.
        const auto [lo, hi] = std::minmax_element(temp.begin() + day * 144, temp.begin() + (day + 1) * 144);
        EXPECT_GT(*hi - *lo, 3.0) << day;
        EXPECT_LT(*hi - *lo, 25.0) << day;
    }
    EXPECT_GT(*std::min_element(temp.begin(), temp.end()), -5);
    EXPECT_LT(*std::max_element(temp.begin(), temp.end()), 45);
    // A Pearson correlation below -0.4 means humidity must fall as temperature rises, not merely
    // vary.
    EXPECT_LT(Correlation(temp, humi), -0.4) << "humidity moves against the temperature";
    EXPECT_GT(*std::min_element(humi.begin(), humi.end()), 3);
    EXPECT_LT(*std::max_element(humi.begin(), humi.end()), 99.1);
    const double meanPress = std::accumulate(press.begin(), press.end(), 0.0) / press.size();
    // The mean pressure must lie within 12 hPa of 1013.
    EXPECT_NEAR(meanPress, 1013, 12);
    const auto [plo, phi] = std::minmax_element(press.begin(), press.end());
    EXPECT_GT(*phi - *plo, 4) << "the weather drifts";
    EXPECT_LT(*phi - *plo, 60);
    // Neighbouring samples do not jump.
    for (size_t k = 1; k < temp.size(); ++k)
        ASSERT_LT(std::fabs(temp[k] - temp[k - 1]), 1.5) << k;
}

TEST_F(ModelTest, TheSameSeedGivesTheSameLog)
{
    // Whole download replies are compared byte for byte: the same config rebuilt must give the
    // same log, and changing only Seed must change it.
    const QByteArray first = Exchange(Fixed(cmdDownloadData));
    Make(Config());
    EXPECT_EQ(Exchange(Fixed(cmdDownloadData)), first);
    TLoggerConfig other = Config();
    other.Seed = 8;
    Make(other);
    EXPECT_NE(Exchange(Fixed(cmdDownloadData)), first);
}

TEST_F(ModelTest, DeleteDataEmptiesTheLog)
{
    // After the acknowledgement, both ReadInfo and a download must show an empty log.
    ASSERT_TRUE(Ask(Fixed(cmdDeleteData), &TComPortCmd::DecodeAck));
    ASSERT_TRUE(Ask(Fixed(cmdReadInfo), &TComPortCmd::DecodeReadInfo));
    EXPECT_EQ(cmd.DeviceInfo.LogCount, 0);
    const QByteArray reply = Exchange(Fixed(cmdDownloadData));
    // N counts the checksum alone; AB + CD + 19 + 02 = 0x193.
    EXPECT_EQ(reply, QByteArray::fromHex("abcd190002000000"
                                         "9301"));
    // The empty reply must still pass the program's download check, with zero records.
    ASSERT_TRUE(Decode(reply, &TComPortCmd::CheckDownload));
    EXPECT_EQ(cmd.RecordCount, 0);
}

// One WriteInfo attempt. The fields are text, as WriteInfoFrame takes them from the dialog, and
// accepted says whether the model must acknowledge and store them.
struct TWriteInfoCase
{
    const char *what;
    const char *interval, *delay, *ch1High, *ch1Low, *ch2High, *ch2Low;
    int startMode;
    bool accepted;
};

TEST_F(ModelTest, WriteInfoIsStoredWhenTheLoggerCanUseIt)
{
    // Cases sit on each side of a limit: interval 1..86400, delay up to 604800, start mode 0 or 1,
    // ch1 from -40 to 80, ch2 up to 100. Each channel's low must also be below its high, so "ch1
    // equal" is refused.
    const TWriteInfoCase cases[] = {
        {"ordinary", "60", "3600", "30", "-5", "70", "30", 1, true},
        {"limits", "86400", "604800", "80", "-40", "100", "0", 0, true},
        {"shortest interval", "1", "0", "1", "0", "1", "0", 0, true},
        {"interval 0", "0", "0", "40", "-10", "80", "20", 0, false},
        {"interval too long", "86401", "0", "40", "-10", "80", "20", 0, false},
        {"delay too long", "60", "604801", "40", "-10", "80", "20", 0, false},
        {"start mode 2", "60", "0", "40", "-10", "80", "20", 2, false},
        {"ch1 above 80", "60", "0", "81", "-10", "80", "20", 0, false},
        {"ch1 below -40", "60", "0", "40", "-41", "80", "20", 0, false},
        {"ch1 equal", "60", "0", "10", "10", "80", "20", 0, false},
        {"ch2 above 100", "60", "0", "40", "-10", "101", "20", 0, false},
        {"ch2 low above high", "60", "0", "40", "-10", "20", "21", 0, false},
    };
    for (const TWriteInfoCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding the model makes each case start from the defaults, not from the previous
        // accepted write.
        SetUp();
        const TLoggerSettings before = model->Settings();
        const QByteArray frame = TComPortCmd::WriteInfoFrame(
            QStringLiteral("Fridge"), QLatin1String(c.interval), 1, c.startMode, QLatin1String(c.delay),
            QLatin1String(c.ch1High), QLatin1String(c.ch1Low), QLatin1String(c.ch2High), QLatin1String(c.ch2Low));
        EXPECT_EQ(Ask(frame, &TComPortCmd::DecodeAck), c.accepted);
        ASSERT_TRUE(Ask(Fixed(cmdReadInfo), &TComPortCmd::DecodeReadInfo));
        const TDeviceInfo &i = cmd.DeviceInfo;
        if (!c.accepted) {
            // A refused write changes no setting at all, not even the name.
            EXPECT_EQ(model->Settings(), before);
            EXPECT_EQ(i.DeviceName, QStringLiteral("LAB"));
            continue;
        }
        EXPECT_EQ(i.DeviceName, QStringLiteral("Fridge"));
        // Comparing as strings checks each decoded number against the exact text sent, signs
        // included.
        EXPECT_EQ(QString::number(i.LogInterval), QLatin1String(c.interval));
        EXPECT_EQ(i.LoopRecord, 1);
        EXPECT_EQ(i.StartMode, c.startMode);
        EXPECT_EQ(QString::number(i.DelayTime), QLatin1String(c.delay));
        EXPECT_EQ(QString::number(i.Ch1High), QLatin1String(c.ch1High));
        EXPECT_EQ(QString::number(i.Ch1Low), QLatin1String(c.ch1Low));
        EXPECT_EQ(QString::number(i.Ch2High), QLatin1String(c.ch2High));
        EXPECT_EQ(QString::number(i.Ch2Low), QLatin1String(c.ch2Low));
        // The log itself is not touched by new settings.
        EXPECT_EQ(i.LogCount, 100);
    }
}

TEST_F(ModelTest, OffsetWritesAreReadBack)
{
    // Offsets are sent as decimals and kept in tenths, so the factory temperature offset 0.25
    // reads back as 0.2.
    ASSERT_TRUE(Ask(TComPortCmd::OffsetFrame(cmdWriteUserOffset, -1.5, 2.3, 6.0), &TComPortCmd::DecodeAck));
    ASSERT_TRUE(Ask(TComPortCmd::OffsetFrame(cmdWriteFactoryOffset, 0.25, -6.0, -0.7), &TComPortCmd::DecodeAck));
    ASSERT_TRUE(Ask(Fixed(cmdReadOffset), &TComPortCmd::DecodeReadOffset));
    const TOffsetInfo &o = cmd.OffsetInfo;
    EXPECT_DOUBLE_EQ(o.UserTempOffset, -1.5);
    EXPECT_DOUBLE_EQ(o.UserHumiOffset, 2.3);
    EXPECT_DOUBLE_EQ(o.UserPressOffset, 6.0);
    EXPECT_DOUBLE_EQ(o.FactTempOffset, 0.2);
    EXPECT_DOUBLE_EQ(o.FactHumiOffset, -6.0);
    EXPECT_DOUBLE_EQ(o.FactPressOffset, -0.7);
    // The present readings carry both offsets.
    const TRawReading raw = ClimateAt(7, model->ClockNow(), ModelZR907C);
    // User -1.5 is -15 tenths and factory 0.2 is 2; for humidity, user 2.3 is 23 and factory -6.0
    // is -60. Both offsets add to the raw reading.
    EXPECT_DOUBLE_EQ(o.CurTemp, (raw.Temp - 15 + 2) * 0.1);
    EXPECT_DOUBLE_EQ(o.CurHumi, (raw.Humi + 23 - 60) * 0.1);
}

TEST_F(ModelTest, AnOffsetOutsideItsRangeLeavesTheChannelAsItIs)
{
    ASSERT_TRUE(Ask(TComPortCmd::OffsetFrame(cmdWriteUserOffset, 1.0, 2.0, 3.0), &TComPortCmd::DecodeAck));
    // An empty field is sent as 10.0; 6.1 cannot be sent by the dialog but may come from elsewhere.
    ASSERT_TRUE(Ask(TComPortCmd::OffsetFrame(cmdWriteUserOffset, -0.5, 10.0, 6.1), &TComPortCmd::DecodeAck));
    // Offsets of ±6.0 are accepted in the test above, and each channel is judged alone. So -0.5
    // replaces the temperature offset, while 10.0 and 6.1 leave humidity at 20 and pressure at 30
    // tenths.
    EXPECT_EQ(model->Settings().UserOffset, (std::array<int8_t, 3>{-5, 20, 30}));
}

TEST_F(ModelTest, SyncTimeSetsTheClock)
{
    // 28 February 2031 falls in a non-leap year, so 23:59:58 plus 3 s reads 1 March 00:00:01.
    ASSERT_TRUE(
        Ask(TComPortCmd::SyncTimeFrame(QDateTime(QDate(2031, 2, 28), QTime(23, 59, 58))), &TComPortCmd::DecodeAck));
    nowMs += 3000;
    ASSERT_TRUE(Ask(Fixed(cmdReadInfo), &TComPortCmd::DecodeReadInfo));
    EXPECT_EQ(cmd.DeviceInfo.DeviceClock, QStringLiteral("2031-03-01 00:00:01"));

    // A date that does not exist is refused and the clock keeps running.
    const QByteArray bad = TComPortCmd::BuildFrame(cmdSyncTime, QByteArray::fromHex("180d01000000"));
    EXPECT_FALSE(Ask(bad, &TComPortCmd::DecodeAck));
    ASSERT_TRUE(Ask(Fixed(cmdReadInfo), &TComPortCmd::DecodeReadInfo));
    // nowMs has not moved, so the clock must read exactly what it did before the refused request.
    EXPECT_EQ(cmd.DeviceInfo.DeviceClock, QStringLiteral("2031-03-01 00:00:01"));
}

TEST_F(ModelTest, RestoreDefaultsKeepsTheLogAndTheCalibration)
{
    // The replies are ignored; these writes only make the settings differ from the defaults, which
    // the ASSERT_NE confirms.
    Exchange(TComPortCmd::WriteInfoFrame(QStringLiteral("X"), QStringLiteral("10"), 1, 1, QStringLiteral("5"),
                                         QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("90"),
                                         QStringLiteral("10")));
    Exchange(TComPortCmd::OffsetFrame(cmdWriteUserOffset, 1, 1, 1));
    ASSERT_NE(model->Settings(), LoggerModel::DefaultSettings(ModelZR907C));
    ASSERT_TRUE(Ask(Fixed(cmdRestoreDefaults), &TComPortCmd::DecodeAck));
    // Settings return to DefaultSettings for the model, while the factory offset and the 100
    // samples stay.
    EXPECT_EQ(model->Settings(), LoggerModel::DefaultSettings(ModelZR907C));
    EXPECT_EQ(model->FactoryOffset(), (std::array<int8_t, 3>{5, -3, 12}));
    ASSERT_TRUE(Ask(Fixed(cmdReadInfo), &TComPortCmd::DecodeReadInfo));
    // The default name is the model's name, and the default interval is 60 s.
    EXPECT_EQ(cmd.DeviceInfo.DeviceName, QStringLiteral("ZR907C"));
    EXPECT_EQ(cmd.DeviceInfo.LogInterval, 60);
    EXPECT_EQ(cmd.DeviceInfo.LogCount, 100);
}

TEST_F(ModelTest, DisconnectIsAcknowledged)
{
    // The acknowledgement is checked as exact bytes, checksum included.
    EXPECT_EQ(Exchange(Fixed(cmdDisconnect)), QByteArray::fromHex("abcd0454004075"));
}

// --- the byte stream -----------------------------------------------------------------------------

TEST_F(ModelTest, RequestsArePiecedTogetherFromAnySplitOfTheStream)
{
    // Noise bytes surround and separate three good requests, ending on a lone AB that could start
    // a frame. Every piece size must give the same three commands, in order.
    const QByteArray stream = QByteArray::fromHex("00ab55cdab") + Fixed(cmdConnect) + QByteArray::fromHex("ff") +
                              Fixed(cmdReadInfo) + TComPortCmd::OffsetFrame(cmdWriteUserOffset, 1, 0, 0) +
                              QByteArray::fromHex("ab");
    for (qsizetype piece : {1, 2, 3, 5, 7, 13, 100}) {
        SCOPED_TRACE(piece);
        SetUp();
        std::vector<uint8_t> answered;
        // Each slice goes to its own Receive call, and a reply may come back from whichever call
        // completes its request, so replies are collected by Command across all calls.
        for (qsizetype i = 0; i < stream.size(); i += piece)
            for (const TReplyPlan &r :
                 model->Receive(QByteArrayView(stream).sliced(i, std::min(piece, stream.size() - i))))
                answered.push_back(r.Command);
        EXPECT_EQ(answered, (std::vector<uint8_t>{cmdConnect, cmdReadInfo, cmdWriteUserOffset}));
    }
}

TEST_F(ModelTest, FramesTheLoggerDoesNotTakeGetNoReply)
{
    QByteArray badCrc = Fixed(cmdReadInfo);
    // Flipping one bit of byte 5 makes the frame fail its CRC check.
    badCrc[5] = char(badCrc[5] ^ 0x01);
    const struct
    {
        const char *what;
        QByteArray frame;
    } cases[] = {
        {"bad CRC", badCrc},
        {"unknown command", TComPortCmd::BuildFrame(0x33, {})},
        {"known command, wrong length", TComPortCmd::BuildFrame(cmdReadInfo, QByteArray(1, 0))},
        {"len too small", QByteArray::fromHex("abcd0211")},
        {"a request cut short", Fixed(cmdConnect).left(5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        EXPECT_TRUE(Exchange(c.frame).isEmpty());
        // The logger is still listening: the next good request is answered.
        nowMs += 1000;
        EXPECT_TRUE(Ask(Fixed(cmdConnect), &TComPortCmd::DecodeConnect));
    }
}

TEST_F(ModelTest, AFalseStartInsideNoiseDoesNotHideTheRequestAfterIt)
{
    // AB CD 03 AB ... looks like a frame of an unknown command, but its CRC fails; the real
    // request starts at the second AB.
    const QByteArray stream = QByteArray::fromHex("abcd03") + Fixed(cmdConnect);
    // A receiver that discarded the whole false frame would lose the Connect that starts inside
    // it.
    EXPECT_TRUE(Decode(Exchange(stream), &TComPortCmd::DecodeConnect));
}

TEST_F(ModelTest, AHalfRequestLeftLongAgoIsForgotten)
{
    // The head of a WriteInfo announces 29 bytes; without the timeout the Connect sent later
    // would be swallowed as part of it.
    EXPECT_TRUE(Exchange(QByteArray::fromHex("abcd1a10")).isEmpty());
    // kInterByteTimeoutMs + 1 is the smallest gap that drops the half request.
    nowMs += LoggerModel::kInterByteTimeoutMs + 1;
    EXPECT_TRUE(Ask(Fixed(cmdConnect), &TComPortCmd::DecodeConnect));

    // Within the timeout the bytes still belong to the request under way.
    EXPECT_TRUE(Exchange(QByteArray::fromHex("abcd1a10")).isEmpty());
    nowMs += LoggerModel::kInterByteTimeoutMs - 100;
    // 100 ms short of the timeout, the Connect's bytes are taken as the body of the WriteInfo
    // already under way, so nothing is answered yet.
    EXPECT_TRUE(Exchange(Fixed(cmdConnect)).isEmpty());
}

// --- configuration -------------------------------------------------------------------------------

TEST(LoggerConfig, RefusesWhatNoLoggerCouldHold)
{
    // Only Start is set, and the result must validate, so each case below breaks exactly one rule.
    const auto base = [] {
        TLoggerConfig c;
        c.Start = WallClock(2024, 1, 1, 0, 0, 0);
        return c;
    };
    EXPECT_EQ(ValidateConfig(base()), QString());
    const struct
    {
        const char *what;
        std::function<void(TLoggerConfig &)> change;
    } cases[] = {
        {"model 3", [](TLoggerConfig &c) { c.Model = 3; }},
        {"name of 11", [](TLoggerConfig &c) { c.Name = "ABCDEFGHIJK"; }},
        {"more samples than capacity", [](TLoggerConfig &c) { c.SampleCount = 16001; }},
        {"capacity beyond 16 bits", [](TLoggerConfig &c) { c.Capacity = 65536; }},
        {"interval 0", [](TLoggerConfig &c) { c.LogInterval = 0; }},
        {"no start time", [](TLoggerConfig &c) { c.Start = {}; }},
        {"start before 2000", [](TLoggerConfig &c) { c.Start = WallClock(1999, 12, 31, 23, 0, 0); }},
        {"log past 2255",
         [](TLoggerConfig &c) {
             // With a one-day interval, a log starting on the last day of 2255 runs past the years
             // the logger can hold.
             c.Start = WallClock(2255, 12, 31, 0, 0, 0);
             c.LogInterval = 86400;
         }},
        {"manufacturer offset 6.1", [](TLoggerConfig &c) { c.FactoryOffset[1] = 61; }},
    };
    for (const auto &c : cases) {
        TLoggerConfig config = base();
        c.change(config);
        // Any non-empty message counts as a refusal; its wording is not checked.
        EXPECT_FALSE(ValidateConfig(config).isEmpty()) << c.what;
    }
}
