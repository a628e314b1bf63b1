// The figures of a trip report: mean kinetic temperature, extremes and their times, the logging
// interval with its gaps and backward steps, alarm excursions and the verdict.
#include "DataTestUtil.h"

#include "uTripStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const TDateTime kStart = *EncodeDateTime(2024, 3, 1, 8, 0, 0);
constexpr double kMinute = 1.0 / 1440.0;

double Mkt2(double a, double b)
{
    const double ka = a + 273.15, kb = b + 273.15;
    return 10000.0 / -std::log((std::exp(-10000.0 / ka) + std::exp(-10000.0 / kb)) / 2) - 273.15;
}

// A model B data set, one sample a minute from kStart, with the given temperatures; humidity
// is `rh` unless given per sample.
TAnalyRec Series(const std::vector<double> &temps, double rh = 50, int32_t model = ModelZR907B)
{
    TAnalyRec rec;
    rec.Model = model;
    for (size_t i = 0; i < temps.size(); ++i)
        rec.Values.push_back(Sample(kStart + double(i) * kMinute, temps[i], model == ModelZR907A ? 0 : rh, 0,
                                    model == ModelZR907A ? 0 : temps[i] - 10, temps[i] * 9 / 5 + 32));
    rec.Count = int32_t(rec.Values.size());
    return rec;
}

TEST(TripStatistics, MeanKineticTemperature)
{
    struct Case
    {
        const char *what;
        std::vector<double> temps;
        double energy;
        double expected;
    };
    const Case cases[] = {
        {"constant 25", std::vector<double>(100, 25.0), DefaultActivationEnergy, 25.0},
        {"constant -20", std::vector<double>(7, -20.0), DefaultActivationEnergy, -20.0},
        {"one sample", {4.5}, DefaultActivationEnergy, 4.5},
        {"halves 20 and 30", {20, 20, 20, 30, 30, 30}, DefaultActivationEnergy, Mkt2(20, 30)},
        {"order does not matter", {30, 20, 30, 20}, DefaultActivationEnergy, Mkt2(20, 30)},
        // Every term is below the smallest double: only a factored sum survives this.
        {"65 535 cold samples, huge energy", std::vector<double>(65535, -40.0), 5000.0, -40.0},
        {"a hot sample after cold ones, huge energy", {-40, -40, -40, 60}, 5000.0, 0.0 /* checked below */},
    };
    for (const Case &c : cases) {
        const std::optional<double> mkt = MeanKineticTemperature(c.temps, c.energy);
        ASSERT_TRUE(mkt.has_value()) << c.what;
        if (c.temps.back() == 60) {
            // Dominated by the hottest sample: ratio / -ln(exp(-ratio/333.15) / 4).
            const double ratio = 5000e3 / GasConstant;
            EXPECT_NEAR(*mkt, ratio / (ratio / 333.15 + std::log(4.0)) - 273.15, 1e-9) << c.what;
        } else {
            EXPECT_NEAR(*mkt, c.expected, 1e-9) << c.what;
        }
    }
    EXPECT_NEAR(Mkt2(20, 30), 26.26, 0.01); // worked by hand: above the arithmetic mean of 25
    EXPECT_FALSE(MeanKineticTemperature({}).has_value());
    EXPECT_FALSE(MeanKineticTemperature({20, -300}).has_value());
    EXPECT_FALSE(MeanKineticTemperature({20, std::nan("")}).has_value());
    EXPECT_FALSE(MeanKineticTemperature({20}, 0).has_value());
}

TEST(TripStatistics, ExtremesTakeTheirFirstTimeAndSpread)
{
    const TAnalyRec rec = Series({5, 9, 2, 9, 2, 5});
    const TTripStatistics s = ComputeTripStatistics(rec);
    const TChannelStatistics &t = s.Channel(TChannel::TempC);
    EXPECT_TRUE(t.Measured);
    EXPECT_EQ(t.Max, 9);
    EXPECT_EQ(t.MaxTime, kStart + 1 * kMinute);
    EXPECT_EQ(t.Min, 2);
    EXPECT_EQ(t.MinTime, kStart + 2 * kMinute);
    EXPECT_NEAR(t.Mean, 32.0 / 6, 1e-12);
    EXPECT_NEAR(t.StdDev, std::sqrt((220 - 32.0 * 32 / 6) / 5), 1e-9); // sum of squares 220, n - 1 = 5
    // Humidity constant: its first sample is both extremes, with no spread.
    EXPECT_EQ(s.Channel(TChannel::Humidity).MaxTime, kStart);
    EXPECT_EQ(s.Channel(TChannel::Humidity).StdDev, 0);
    // Model B has no pressure.
    EXPECT_FALSE(s.Channel(TChannel::Pressure).Measured);
}

TEST(TripStatistics, TimingIntervalGapsAndBackwardSteps)
{
    struct Case
    {
        const char *what;
        std::vector<double> minutes; // sample times after kStart
        int interval, gaps, backward, repeated;
        double duration;
    };
    const Case cases[] = {
        // The duration is the samples times the interval, the clock "Time outside" uses too.
        {"regular", {0, 1, 2, 3}, 60, 0, 0, 0, 240},
        {"one gap of three intervals", {0, 1, 2, 5, 6, 7}, 60, 1, 0, 0, 360},
        {"1.5 intervals is not yet a gap", {0, 2, 4, 7, 9, 11}, 120, 0, 0, 0, 720},
        {"clock set back while logging", {0, 1, 2, -30, -29, -28}, 60, 0, 1, 0, 360},
        {"a repeated time", {0, 1, 1, 2, 3}, 60, 0, 0, 1, 300},
        {"equally frequent steps: the shorter one", {0, 1, 3, 4, 6}, 60, 2, 0, 0, 300},
        {"one sample", {0}, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TAnalyRec rec;
        rec.Model = ModelZR907A;
        for (double m : c.minutes)
            rec.Values.push_back(Sample(kStart + m * kMinute, 20));
        const TTripStatistics s = ComputeTripStatistics(rec);
        EXPECT_EQ(s.IntervalSeconds, c.interval) << c.what;
        EXPECT_EQ(s.Gaps, c.gaps) << c.what;
        EXPECT_EQ(s.BackwardSteps, c.backward) << c.what;
        EXPECT_EQ(s.RepeatedTimes, c.repeated) << c.what;
        EXPECT_NEAR(s.DurationSeconds, c.duration, 1e-3) << c.what;
        EXPECT_EQ(s.First, kStart + c.minutes.front() * kMinute) << c.what;
        EXPECT_EQ(s.Last, kStart + c.minutes.back() * kMinute) << c.what;
    }
}

TEST(TripStatistics, ExcursionsPerLimit)
{
    // Above 8: a run of two from minute 2 and a run of three from minute 6.
    TAnalyRec rec = Series({5, 6, 9, 10, 7, 8, 9, 11, 12, 3, 1});
    for (size_t i = 0; i < rec.Values.size(); ++i)
        rec.Values[i].Humidity = i == 4 ? 95 : 50;
    TTripOptions options;
    options.Limits = {8.0, 2.0, 90.0, 20.0};
    const TTripStatistics s = ComputeTripStatistics(rec, options);

    const TAlarmStatistics &high = s.Alarm(TAlarmKind::TempHigh);
    EXPECT_TRUE(high.Active);
    EXPECT_EQ(high.Limit, 8.0);
    EXPECT_EQ(high.Excursions, 2);
    EXPECT_EQ(high.SamplesOutside, 5);
    EXPECT_EQ(high.LongestSamples, 3);
    EXPECT_EQ(high.SecondsOutside, 300);
    EXPECT_EQ(high.LongestSeconds, 180);
    EXPECT_EQ(high.FirstStart, kStart + 2 * kMinute);

    const TAlarmStatistics &low = s.Alarm(TAlarmKind::TempLow);
    EXPECT_EQ(low.Excursions, 1); // 1 is below 2; 2 itself would not be
    EXPECT_EQ(low.FirstStart, kStart + 10 * kMinute);
    EXPECT_EQ(s.Alarm(TAlarmKind::HumiHigh).Excursions, 1);
    EXPECT_EQ(s.Alarm(TAlarmKind::HumiHigh).FirstStart, kStart + 4 * kMinute);
    EXPECT_EQ(s.Alarm(TAlarmKind::HumiLow).Excursions, 0);
    EXPECT_EQ(s.Alarm(TAlarmKind::HumiLow).FirstStart, 0);
    EXPECT_EQ(s.Verdict, TVerdict::Failed);
}

TEST(TripStatistics, Verdicts)
{
    struct Case
    {
        const char *what;
        int32_t model;
        TAlarmLimits limits;
        TVerdict verdict;
    };
    const Case cases[] = {
        {"no limit set", ModelZR907B, {}, TVerdict::NoLimits},
        {"within every limit", ModelZR907B, {30.0, 0.0, 90.0, 10.0}, TVerdict::Passed},
        {"a limit equal to the extreme is kept", ModelZR907B, {25.0, 15.0, 50.0, 50.0}, TVerdict::Passed},
        {"humidity broken", ModelZR907B, {30.0, 0.0, 40.0, std::nullopt}, TVerdict::Failed},
        // Model A measures no humidity: its limits do not apply (the stored 0 would break them).
        {"model A ignores humidity limits", ModelZR907A, {std::nullopt, std::nullopt, 40.0, 45.0}, TVerdict::NoLimits},
    };
    for (const Case &c : cases) {
        TTripOptions options;
        options.Limits = c.limits;
        const TTripStatistics s = ComputeTripStatistics(Series({15, 20, 25}, 50, c.model), options);
        EXPECT_EQ(s.Verdict, c.verdict) << c.what;
    }
    TAnalyRec empty;
    EXPECT_EQ(ComputeTripStatistics(empty).Verdict, TVerdict::NoData);
}

TEST(TripStatistics, ZeroSamplesAreCountedAndLeftOut)
{
    TAnalyRec rec = Series({20, 21, 22, 23});
    rec.Values.insert(rec.Values.begin() + 2, TAnalyValueRec{});
    TTripOptions options;
    options.Limits.TempLow = 10.0;
    const TTripStatistics s = ComputeTripStatistics(rec, options);
    EXPECT_EQ(s.Count, 5);
    EXPECT_EQ(s.ZeroSamples, 1);
    EXPECT_EQ(s.Valid, 4);
    EXPECT_EQ(s.Channel(TChannel::TempC).Min, 20); // not the zero sample's 0
    EXPECT_EQ(s.BackwardSteps, 0);                 // nor its time in 1899
    EXPECT_EQ(s.Gaps, 0);
    EXPECT_EQ(s.Alarm(TAlarmKind::TempLow).Excursions, 0);
    EXPECT_EQ(s.Verdict, TVerdict::Passed);
}

// Time outside a limit never exceeds the duration, also when the clock was set back while
// logging or every sample is beyond the limit.
TEST(TripStatistics, TimeOutsideStaysWithinTheDuration)
{
    TAnalyRec rec = Series({30, 31, 32, 33, 34});
    rec.Values[3].Time = kStart - 60 * kMinute; // set back an hour
    rec.Values[4].Time = kStart - 59 * kMinute;
    TTripOptions options;
    options.Limits.TempHigh = 25.0;
    const TTripStatistics s = ComputeTripStatistics(rec, options);
    EXPECT_EQ(s.BackwardSteps, 1);
    EXPECT_EQ(s.Alarm(TAlarmKind::TempHigh).SecondsOutside, 300);
    EXPECT_LE(s.Alarm(TAlarmKind::TempHigh).SecondsOutside, s.DurationSeconds);
    EXPECT_LE(s.Alarm(TAlarmKind::TempHigh).LongestSeconds, s.DurationSeconds);
}

// NaN or infinite readings and times (another writer, a damaged file) are no figures: the
// record is left out of everything and counted with the undecodable ones. A channel the model
// does not measure is not looked at.
TEST(TripStatistics, NonFiniteRecordsAreCountedAndLeftOut)
{
    const double inf = std::numeric_limits<double>::infinity();
    TAnalyRec rec = Series({20, 21, 22, 23, 24, 25});
    rec.Values[1].TempC = inf;
    rec.Values[2].Humidity = std::nan("");
    rec.Values[3].Time = -inf;
    TTripOptions options;
    options.Limits = {24.5, 20.5, 90.0, 10.0};
    const TTripStatistics s = ComputeTripStatistics(rec, options);
    EXPECT_EQ(s.Count, 6);
    EXPECT_EQ(s.ZeroSamples, 3);
    EXPECT_EQ(s.Valid, 3);
    EXPECT_EQ(s.Channel(TChannel::TempC).Max, 25);
    EXPECT_EQ(s.Channel(TChannel::TempC).Mean, 23);
    EXPECT_EQ(s.Channel(TChannel::Humidity).Max, 50);
    EXPECT_EQ(s.BackwardSteps, 0);
    EXPECT_EQ(s.Alarm(TAlarmKind::TempHigh).Excursions, 1); // 25 only; +inf is no reading
    EXPECT_EQ(s.Alarm(TAlarmKind::TempLow).Excursions, 1);  // 20 only
    ASSERT_TRUE(s.MeanKineticTemp.has_value());
    EXPECT_TRUE(std::isfinite(*s.MeanKineticTemp));

    TAnalyRec modelA = Series({20, 21}, 50, ModelZR907A);
    modelA.Values[0].Humidity = std::nan(""); // not measured: the record counts
    EXPECT_EQ(ComputeTripStatistics(modelA).Valid, 2);
}

TEST(TripStatistics, QueryRangeLimitsEverything)
{
    // Hot at both ends, mild inside the range of minutes 2 to 5.
    TAnalyRec rec = Series({40, 40, 10, 12, 14, 11, 40, 40});
    TTripOptions options;
    options.Range = TTimeRange{kStart + 2 * kMinute, kStart + 5 * kMinute};
    options.Limits.TempHigh = 30.0;
    const TTripStatistics s = ComputeTripStatistics(rec, options);
    EXPECT_EQ(s.Count, 4);
    EXPECT_EQ(s.First, kStart + 2 * kMinute);
    EXPECT_EQ(s.Last, kStart + 5 * kMinute);
    EXPECT_EQ(s.Channel(TChannel::TempC).Max, 14);
    EXPECT_EQ(s.Channel(TChannel::TempC).MaxTime, kStart + 4 * kMinute);
    EXPECT_NEAR(*s.MeanKineticTemp, 11.9, 0.2);
    EXPECT_EQ(s.Alarm(TAlarmKind::TempHigh).Excursions, 0);
    EXPECT_EQ(s.Verdict, TVerdict::Passed);

    options.Range = TTimeRange{kStart + 100 * kMinute, kStart + 200 * kMinute};
    const TTripStatistics none = ComputeTripStatistics(rec, options);
    EXPECT_EQ(none.Count, 0);
    EXPECT_FALSE(none.MeanKineticTemp.has_value());
    EXPECT_EQ(none.Verdict, TVerdict::NoData);
}

} // namespace
