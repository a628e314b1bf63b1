/*
 * Turns samples into per-channel integer tenths for the chart and derives a data set's summary
 * statistics from those same tenths, so the titles agree with what is plotted. BuildPlotArrays
 * filters by the optional range and appends each sample through TPlotArrays::Append. Append also
 * records a bit per NaN or infinite value. ComputeStatistics then reads the arrays and skips
 * flagged values only when some exist.
 */
#include "uDataStatistics.h"

#include "uSysFunc.h"

#include <cmath>
#include <limits>

namespace {

inline int Tenths(double value)
{
    // The conversion itself truncates toward zero; it is defined only strictly inside
    // (INT_MIN - 1, INT_MAX + 1), and NaN fails both comparisons.
    constexpr double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
    // Both bounds are exact doubles, so the open-interval test keeps the cast defined:
    // 2147483647.9 truncates to INT_MAX, while 2147483648.0 fails and saturates below.
    constexpr double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
    const double tenths = 10.0 * value;
    if (tenths > below && tenths < above)
        return static_cast<int>(tenths);
    if (std::isnan(tenths))
        return 0;
    // Only infinities and out-of-range finite values reach here, and the sign picks the end: 1e300
    // gives INT_MAX.
    return tenths < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

} // namespace

int TruncTenths(double value)
{
    return Tenths(value);
}

void TPlotArrays::Clear()
{
    for (auto *values : {&TempCValues, &HumidityValues, &DewPointValues, &PressureValues, &TempFValues})
        values->clear();
    TimeValues.clear();
    NonFinite.clear();
    // Must be reset together with NonFinite, because ComputeStatistics reads this count to decide
    // whether to consult the bits at all.
    NonFiniteValues = 0;
}

void TPlotArrays::Reserve(size_t count)
{
    for (auto *values : {&TempCValues, &HumidityValues, &DewPointValues, &PressureValues, &TempFValues})
        values->reserve(count);
    TimeValues.reserve(count);
    NonFinite.reserve(count);
}

void TPlotArrays::Append(const TAnalyValueRec &sample)
{
    TempCValues.push_back(Tenths(sample.TempC));
    HumidityValues.push_back(Tenths(sample.Humidity));
    DewPointValues.push_back(Tenths(sample.DewPoint));
    PressureValues.push_back(Tenths(sample.Pressure));
    TempFValues.push_back(Tenths(sample.TempF));
    TimeValues.push_back(sample.Time);
    // Bit c belongs to values[c], giving 1 TempC, 2 Humidity, 4 DewPoint, 8 Pressure, 16 TempF;
    // the bit arguments in ComputeStatistics must follow this order.
    const double values[] = {sample.TempC, sample.Humidity, sample.DewPoint, sample.Pressure, sample.TempF};
    unsigned char bits = 0;
    for (size_t c = 0; c < std::size(values); ++c)
        if (!std::isfinite(values[c])) {
            bits |= static_cast<unsigned char>(1u << c);
            ++NonFiniteValues;
        }
    NonFinite.push_back(bits);
}

TPlotArrays BuildPlotArrays(const TAnalyRec &dataSet, const std::optional<TTimeRange> &range)
{
    TPlotArrays arrays;
    // With a range, the number of shown samples is unknown beforehand, so nothing is reserved.
    arrays.Reserve(range ? 0 : dataSet.Values.size());
    for (const TAnalyValueRec &sample : dataSet.Values)
        if (IsSampleShown(sample, range))
            arrays.Append(sample);
    return arrays;
}

void ComputeStatistics(TAnalyRec &dataSet, const TPlotArrays &plotted)
{
    TAnalyRec &d = dataSet;
    d.MaxC = d.MinC = d.AvgC = d.MaxRH = d.MinRH = d.AvgRH = d.MaxP = d.MinP = d.AvgP = 0;
    d.MaxDP = d.MinDP = d.AvgDP = d.MaxF = d.MinF = d.AvgF = 0;
    d.Count = 0;
    if (plotted.TimeValues.empty())
        return;
    d.StartTime = plotted.TimeValues.front();
    d.EndTime = plotted.TimeValues.back();
    d.Count = static_cast<int32_t>(plotted.TimeValues.size());

    const auto put = [&](const std::vector<int> &tenths, unsigned char bit, double &max, double &min, double &avg) {
        // Nothing is flagged, so every value counts. Example: tenths 237, 241, 240 give max 24.1,
        // min 23.7, mean 718 / 10 / 3 = 23.933.
        if (plotted.NonFiniteValues == 0 || plotted.NonFinite.size() != tenths.size()) {
            max = MaxOf(tenths) / 10.0;
            min = MinOf(tenths) / 10.0;
            avg = static_cast<double>(SumOf(tenths)) / 10.0 / d.Count;
            return;
        }
        std::vector<int> finite;
        finite.reserve(tenths.size());
        for (size_t i = 0; i < tenths.size(); ++i)
            if (!(plotted.NonFinite[i] & bit))
                finite.push_back(tenths[i]);
        // A channel whose values are all non-finite keeps the zeros set above.
        if (finite.empty())
            return;
        max = MaxOf(finite) / 10.0;
        min = MinOf(finite) / 10.0;
        // Divides by the finite count, not Count.
        avg = static_cast<double>(SumOf(finite)) / 10.0 / static_cast<double>(finite.size());
    };
    put(plotted.TempCValues, 1, d.MaxC, d.MinC, d.AvgC);
    put(plotted.HumidityValues, 2, d.MaxRH, d.MinRH, d.AvgRH);
    put(plotted.DewPointValues, 4, d.MaxDP, d.MinDP, d.AvgDP);
    put(plotted.PressureValues, 8, d.MaxP, d.MinP, d.AvgP);
    put(plotted.TempFValues, 16, d.MaxF, d.MinF, d.AvgF);
}

void ComputeStatistics(TAnalyRec &dataSet, const std::optional<TTimeRange> &range)
{
    ComputeStatistics(dataSet, BuildPlotArrays(dataSet, range));
}
