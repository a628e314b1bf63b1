// The live readings as a series: what each model keeps of a ReadOffset reply, the minimum and
// maximum since the start, the logger's alarm limits, and the data set the readings become.
#include "uLiveSeries.h"

#include <gtest/gtest.h>

namespace {

// Builds a reply in which only the three current readings and the user temperature offset are set,
// so any other value a stored sample shows must come from what Add derives.
TOffsetInfo Readings(double temp, double humi, double press)
{
    TOffsetInfo o;
    o.CurTemp = temp;
    o.CurHumi = humi;
    o.CurPress = press;
    o.UserTempOffset = 1.5; // offsets are no readings
    return o;
}

} // namespace

TEST(LiveSeries, EachModelKeepsItsOwnChannelsWithTheDerivedValues)
{
    struct Case
    {
        int model;
        double humidity, pressure, dewPoint;
    };
    // ZR907A keeps temperature only, ZR907B adds humidity and ZR907C adds pressure, so channels a
    // model lacks come back 0. EXPECT_DOUBLE_EQ allows only a few ULPs, so the stored dew point
    // for 25 °C at 50 % must come out as the one-decimal value 13.9.
    const Case cases[] = {
        {ModelZR907A, 0, 0, 0},
        {ModelZR907B, 50.0, 0, 13.9},
        {ModelZR907C, 50.0, 1013.2, 13.9},
    };
    for (const Case &c : cases) {
        TLiveSeries series(c.model, "LIVE");
        const TAnalyValueRec &r = series.Add(46000.5, Readings(25.0, 50.0, 1013.2));
        EXPECT_DOUBLE_EQ(r.Time, 46000.5) << c.model;
        EXPECT_DOUBLE_EQ(r.TempC, 25.0);
        // The Fahrenheit value is derived from Celsius: 25 × 9 / 5 + 32 = 77.
        EXPECT_DOUBLE_EQ(r.TempF, 77.0);
        EXPECT_DOUBLE_EQ(r.Humidity, c.humidity) << c.model;
        EXPECT_DOUBLE_EQ(r.Pressure, c.pressure) << c.model;
        EXPECT_DOUBLE_EQ(r.DewPoint, c.dewPoint) << c.model;
    }
    // A humidity of 0 has no dew point: 0, as a download gives it.
    TLiveSeries dry(ModelZR907B);
    EXPECT_DOUBLE_EQ(dry.Add(1, Readings(20, 0, 0)).DewPoint, 0.0);
}

TEST(LiveSeries, MinimumAndMaximumSinceTheStartAndTheDataSet)
{
    // The name has 15 characters and ToDataSet keeps only the first 10, giving "LONGER-THA" below.
    TLiveSeries series(ModelZR907C, "LONGER-THAN-TEN");
    EXPECT_TRUE(series.IsEmpty());
    series.Add(1.0, Readings(20.0, 40.0, 1000.0));
    series.Add(2.0, Readings(-5.5, 60.0, 990.0));
    series.Add(3.0, Readings(30.0, 55.0, 1010.0));
    // Each channel's extreme comes from a different sample: the temperature minimum from the
    // second, the humidity minimum from the first, and the pressure maximum from the third.
    // Minimum and Maximum therefore track channel by channel, not whole samples.
    EXPECT_DOUBLE_EQ(series.Minimum().TempC, -5.5);
    EXPECT_DOUBLE_EQ(series.Maximum().TempC, 30.0);
    EXPECT_DOUBLE_EQ(series.Minimum().Humidity, 40.0);
    EXPECT_DOUBLE_EQ(series.Maximum().Pressure, 1010.0);
    EXPECT_DOUBLE_EQ(series.Minimum().Pressure, 990.0);

    const TAnalyRec set = series.ToDataSet();
    EXPECT_EQ(set.Count, 3);
    ASSERT_EQ(set.Values.size(), 3u);
    EXPECT_DOUBLE_EQ(set.Values[1].TempC, -5.5);
    EXPECT_EQ(set.Model, ModelZR907C);
    EXPECT_EQ(set.DeviceName, "LONGER-THA");

    // Clear must reset the range as well as the samples. Otherwise the minimum below would stay
    // -5.5 instead of starting again at 10.0.
    series.Clear();
    EXPECT_TRUE(series.IsEmpty());
    series.Add(4.0, Readings(10.0, 50.0, 1000.0));
    EXPECT_DOUBLE_EQ(series.Minimum().TempC, 10.0) << "a cleared series starts its range afresh";
}

TEST(LiveSeries, ValuesBeyondTheLoggersOwnLimitsAreAlarms)
{
    TDeviceInfo info;
    info.Ch1High = 30;
    info.Ch1Low = -10;
    info.Ch2High = 80;
    info.Ch2Low = 20;
    // The limits come from the logger's own stored settings: channel 1 is temperature and channel
    // 2 is humidity.
    const TAlarmLimits limits = LoggerAlarmLimits(info);
    TLiveSeries b(ModelZR907B), a(ModelZR907A);
    // The comparison is strict. 30.0 equals Ch1High and raises no alarm, while 30.1 above it and
    // -10.1 below Ch1Low do.
    EXPECT_FALSE(b.TempAlarm(30.0, limits)) << "on the limit is within";
    EXPECT_TRUE(b.TempAlarm(30.1, limits));
    EXPECT_TRUE(b.TempAlarm(-10.1, limits));
    EXPECT_FALSE(b.HumiAlarm(20.0, limits));
    EXPECT_TRUE(b.HumiAlarm(80.5, limits));
    EXPECT_FALSE(a.HumiAlarm(0.0, limits)) << "a model without humidity has no humidity alarm";
}
