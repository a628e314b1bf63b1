// The statistics of a data set: which samples count, the truncation to tenths and the
// integer arithmetic the chart titles show.
#include "DataTestUtil.h"

#include "uDataStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Statistics, TruncTenths)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        int tenths;
    };
    const Case cases[] = {
        {23.7, 237},
        {-5.3, -53},
        {74.7, 747},
        {0.05, 0},
        {-0.05, 0},
        {-0.19, -1},
        {0.29, 2},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {inf, INT_MAX},
        {-inf, INT_MIN},
        {std::nan(""), 0},
        {214748364.7, 2147483647},
        {-214748364.8, -2147483647 - 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TruncTenths(c.value), c.tenths) << c.value;
}

TAnalyRec ThreeSamples()
{
    TAnalyRec rec;
    rec.Values = {Sample(100.25, 1.0, 50.0, 1013.2, -3.3, 33.8), Sample(100.50, 1.0, 51.0, 1013.0, -3.4, 33.8),
                  Sample(100.75, 1.1, 49.9, 1012.9, -3.5, 34.0)};
    rec.Count = 3;
    return rec;
}

TEST(Statistics, AllSamplesUseIntegerTenths)
{
    TAnalyRec rec = ThreeSamples();
    ComputeStatistics(rec);
    EXPECT_EQ(rec.Count, 3);
    EXPECT_EQ(rec.StartTime, 100.25);
    EXPECT_EQ(rec.EndTime, 100.75);
    EXPECT_EQ(rec.MaxC, 1.1);
    EXPECT_EQ(rec.MinC, 1.0);
    EXPECT_EQ(rec.AvgC, 31 / 10.0 / 3); // 1.0333..., the mean is not rounded
    EXPECT_EQ(rec.MaxRH, 51.0);
    EXPECT_EQ(rec.MinRH, 49.9);
    EXPECT_EQ(rec.AvgRH, 1509 / 10.0 / 3);
    EXPECT_EQ(rec.MaxP, 1013.2);
    EXPECT_EQ(rec.MinP, 1012.9);
    EXPECT_EQ(rec.AvgP, 30391 / 10.0 / 3);
    EXPECT_EQ(rec.MaxDP, -3.3);
    EXPECT_EQ(rec.MinDP, -3.5);
    EXPECT_EQ(rec.AvgDP, -102 / 10.0 / 3);
    EXPECT_EQ(rec.MaxF, 34.0);
    EXPECT_EQ(rec.MinF, 33.8);
    EXPECT_EQ(rec.AvgF, 1016 / 10.0 / 3);
}

// A file from another writer (or a damaged one) may hold NaN or infinite readings: they have
// no tenths, so each channel's figures leave them out instead of showing 214748364.7 or 0.
TEST(Statistics, NonFiniteValuesAreLeftOutOfTheirChannel)
{
    const double inf = std::numeric_limits<double>::infinity();
    TAnalyRec rec = ThreeSamples();
    rec.Values.push_back(Sample(101.0, inf, std::nan(""), -inf, -3.4, 33.9));
    ComputeStatistics(rec);
    EXPECT_EQ(rec.Count, 4);
    EXPECT_EQ(rec.EndTime, 101.0);
    EXPECT_EQ(rec.MaxC, 1.1);
    EXPECT_EQ(rec.MinC, 1.0);
    EXPECT_EQ(rec.AvgC, 31 / 10.0 / 3);
    EXPECT_EQ(rec.MaxRH, 51.0);
    EXPECT_EQ(rec.AvgRH, 1509 / 10.0 / 3);
    EXPECT_EQ(rec.MinP, 1012.9);
    EXPECT_EQ(rec.AvgP, 30391 / 10.0 / 3);
    EXPECT_EQ(rec.AvgDP, -136 / 10.0 / 4); // the finite channels keep all four values
    EXPECT_EQ(rec.MaxF, 34.0);

    // A channel with no finite value at all gets 0, not a saturated figure.
    TAnalyRec all = ThreeSamples();
    for (TAnalyValueRec &v : all.Values)
        v.TempC = inf;
    ComputeStatistics(all);
    EXPECT_EQ(all.MaxC, 0);
    EXPECT_EQ(all.MinC, 0);
    EXPECT_EQ(all.AvgC, 0);
    EXPECT_EQ(all.MaxRH, 51.0);
}

TEST(Statistics, ValuesBetweenTenthsAreTruncatedNotRounded)
{
    TAnalyRec rec;
    rec.Values = {Sample(1, 20.19), Sample(2, -0.19)};
    ComputeStatistics(rec);
    EXPECT_EQ(rec.MaxC, 20.1);
    EXPECT_EQ(rec.MinC, -0.1);
    EXPECT_EQ(rec.AvgC, 200 / 10.0 / 2);
}

TEST(Statistics, QueryRangeSelectsTheShownSamplesBothEndsIncluded)
{
    struct Case
    {
        const char *name;
        TTimeRange range;
        int count;
        double start, end, maxC;
    };
    const Case cases[] = {
        {"exact ends", {100.50, 100.75}, 2, 100.50, 100.75, 1.1},
        {"one sample", {100.40, 100.60}, 1, 100.50, 100.50, 1.0},
        {"wider than the data", {0, 1e6}, 3, 100.25, 100.75, 1.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TAnalyRec rec = ThreeSamples();
        ComputeStatistics(rec, c.range);
        EXPECT_EQ(rec.Count, c.count);
        EXPECT_EQ(rec.StartTime, c.start);
        EXPECT_EQ(rec.EndTime, c.end);
        EXPECT_EQ(rec.MaxC, c.maxC);
        EXPECT_EQ(rec.Values.size(), 3u) << "the samples themselves stay";
    }
}

TEST(Statistics, NothingShownClearsStatisticsButKeepsTheTimes)
{
    TAnalyRec rec = ThreeSamples();
    ComputeStatistics(rec);
    ComputeStatistics(rec, TTimeRange{200, 300});
    EXPECT_EQ(rec.Count, 0);
    EXPECT_EQ(rec.StartTime, 100.25);
    EXPECT_EQ(rec.EndTime, 100.75);
    for (double v : {rec.MaxC, rec.MinC, rec.AvgC, rec.MaxRH, rec.MinRH, rec.AvgRH, rec.MaxP, rec.MinP, rec.AvgP,
                     rec.MaxDP, rec.MinDP, rec.AvgDP, rec.MaxF, rec.MinF, rec.AvgF})
        EXPECT_EQ(v, 0.0);
}

TEST(Statistics, PlotArraysFollowTheShownSamplesInOrder)
{
    const TAnalyRec rec = ThreeSamples();
    const TPlotArrays arrays = BuildPlotArrays(rec, TTimeRange{100.5, 101});
    EXPECT_EQ(arrays.TimeValues, (std::vector<TDateTime>{100.5, 100.75}));
    EXPECT_EQ(arrays.TempCValues, (std::vector<int>{10, 11}));
    EXPECT_EQ(arrays.HumidityValues, (std::vector<int>{510, 499}));
    EXPECT_EQ(arrays.PressureValues, (std::vector<int>{10130, 10129}));
    EXPECT_EQ(arrays.DewPointValues, (std::vector<int>{-34, -35}));
    EXPECT_EQ(arrays.TempFValues, (std::vector<int>{338, 340}));

    TAnalyRec fromArrays = rec, fromRange = rec;
    ComputeStatistics(fromArrays, arrays);
    ComputeStatistics(fromRange, TTimeRange{100.5, 101});
    EXPECT_EQ(fromArrays.AvgRH, fromRange.AvgRH);
    EXPECT_EQ(fromArrays.Count, 2);
}

} // namespace
