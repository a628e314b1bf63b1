#pragma once

#include "uZR907PubFunc.h"

#include <optional>
#include <vector>

// The statistics of a data set: computed over the samples that are shown (all of them, or
// those of a query range) and written into the data set itself, which the chart titles show
// and the log files store. The chart, the files and any tool share this one implementation.

// A query range; both ends are included.
struct TTimeRange
{
    TDateTime Start = 0;
    TDateTime End = 0;
};

inline bool IsSampleShown(const TAnalyValueRec &sample, const std::optional<TTimeRange> &range)
{
    return !range || (range->Start <= sample.Time && sample.Time <= range->End);
}

// 10 x value, rounded to a double, then truncated toward zero: 23.7 gives 237, -5.3 gives -53.
// Values beyond the integer range saturate and NaN gives 0, so a damaged file cannot make the
// conversion undefined.
int TruncTenths(double value);

// What the chart keeps per plotted point, one entry per shown sample in data-set order.
struct TPlotArrays
{
    std::vector<int> TempCValues;
    std::vector<int> HumidityValues;
    std::vector<int> DewPointValues;
    std::vector<int> PressureValues;
    std::vector<int> TempFValues;
    std::vector<TDateTime> TimeValues;
    // Per point, a bit per channel (1 TempC, 2 Humidity, 4 DewPoint, 8 Pressure, 16 TempF) whose
    // value is NaN or infinite: a file from another writer, or a damaged one. Such a value has no
    // tenths; the statistics leave it out.
    std::vector<unsigned char> NonFinite;
    size_t NonFiniteValues = 0; // bits set in NonFinite

    void Clear();
    void Reserve(size_t count);
    void Append(const TAnalyValueRec &sample);
};

TPlotArrays BuildPlotArrays(const TAnalyRec &dataSet, const std::optional<TTimeRange> &range = std::nullopt);

// Writes the fifteen statistics, StartTime, EndTime and Count of the plotted points into
// `dataSet`. Maximum and minimum are the integer extremes / 10; the mean is the integer sum / 10
// / Count, not rounded. A NaN or infinite value is left out of its channel's figures (the mean
// is then over the channel's other values); a channel without a finite value gets 0. With no
// point, the statistics and Count become 0 and the times keep their values.
void ComputeStatistics(TAnalyRec &dataSet, const TPlotArrays &plotted);

// The same over the samples of `dataSet` that `range` shows (all when there is no range).
void ComputeStatistics(TAnalyRec &dataSet, const std::optional<TTimeRange> &range = std::nullopt);
