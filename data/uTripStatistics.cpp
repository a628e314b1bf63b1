/*
 * Computes trip statistics over a data set's shown samples in one pass: per-channel extremes, mean
 * and standard deviation, mean kinetic temperature, logging interval and gaps, and alarm
 * excursions, ending in a verdict. ComputeTripStatistics feeds each usable sample in order to
 * TChannelAccumulator, TMeanKineticAccumulator and TAlarmAccumulator. Unusable samples are counted
 * but skipped. Step lengths fill a histogram that is read after the loop. Alarm durations are
 * sample counts times that derived interval.
 */
#include "uTripStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double KelvinOffset = 273.15;

// A step between two time stamps in whole seconds (the logger's clock has seconds resolution).
// Steps too long for an int (a damaged time stamp) saturate; they are gaps either way.
int StepSeconds(TDateTime from, TDateTime to)
{
    // Rounding absorbs the subtraction's floating error: a 10 s step is 10/86400 days and comes
    // back as exactly 10.
    const double seconds = std::round((to - from) * SecondsPerDay);
    constexpr double limit = std::numeric_limits<int>::max();
    if (std::isnan(seconds))
        return 0;
    return static_cast<int>(std::clamp(seconds, -limit, limit));
}

// Sums of the values and their squares taken about the first value (which keeps the variance
// exact for readings that differ little), and the first time each extreme was reached.
struct TChannelAccumulator
{
    long long n = 0;
    double shift = 0, sum = 0, sumSquares = 0;
    double min = 0, max = 0;
    TDateTime minTime = 0, maxTime = 0;

    void Add(double x, TDateTime time)
    {
        // The first value sets the shift, both extremes and both times. Later ties leave the times
        // alone, so each time is the first moment the extreme was reached.
        if (n == 0) {
            shift = min = max = x;
            minTime = maxTime = time;
        } else if (x < min) {
            min = x;
            minTime = time;
        } else if (x > max) {
            max = x;
            maxTime = time;
        }
        ++n;
        // Example: 20.0, 20.2, 20.4 with shift 20.0 give d of 0, 0.2 and 0.4, so sum 0.6 and
        // sumSquares 0.2.
        const double d = x - shift;
        sum += d;
        sumSquares += d * d;
    }

    TChannelStatistics Result() const
    {
        TChannelStatistics s;
        // Measured is set even with no values, so a measured channel without usable samples
        // reports zeros.
        s.Measured = true;
        if (n == 0)
            return s;
        const double count = static_cast<double>(n);
        s.Min = min;
        s.Max = max;
        s.MinTime = minTime;
        s.MaxTime = maxTime;
        s.Mean = shift + sum / count;
        // Continuing the example: mean 20.0 + 0.6/3 = 20.2, and variance (0.2 - 0.36/3) / 2 =
        // 0.04, giving StdDev 0.2. The max with 0 keeps rounding from taking the root of a tiny
        // negative.
        s.StdDev = n > 1 ? std::sqrt(std::max(0.0, (sumSquares - sum * sum / count) / (count - 1))) : 0.0;
        return s;
    }
};

struct TAlarmAccumulator
{
    TAlarmStatistics s;
    int run = 0;

    void Add(bool outside, TDateTime time)
    {
        // Any sample within the limit ends the current run.
        if (!outside) {
            run = 0;
            return;
        }
        if (run == 0) {
            if (s.Excursions == 0)
                s.FirstStart = time;
            ++s.Excursions;
        }
        ++run;
        ++s.SamplesOutside;
        // Example: outside, outside, inside, outside gives Excursions 2, SamplesOutside 3,
        // LongestSamples 2.
        s.LongestSamples = std::max(s.LongestSamples, run);
    }
};

} // namespace

bool ModelHasChannel(int32_t model, TChannel channel)
{
    switch (channel) {
    case TChannel::TempC:
    case TChannel::TempF:
        return true;
    case TChannel::Humidity:
    case TChannel::DewPoint:
        // Only ZR907A lacks humidity and dew point, and only A and B lack pressure, so any other
        // model code counts as having every channel.
        return model != ModelZR907A;
    case TChannel::Pressure:
        return model != ModelZR907A && model != ModelZR907B;
    }
    return false;
}

double ChannelValue(const TAnalyValueRec &sample, TChannel channel)
{
    switch (channel) {
    case TChannel::TempC:
        return sample.TempC;
    case TChannel::Humidity:
        return sample.Humidity;
    case TChannel::Pressure:
        return sample.Pressure;
    case TChannel::DewPoint:
        return sample.DewPoint;
    case TChannel::TempF:
        return sample.TempF;
    }
    return 0;
}

bool IsZeroSample(const TAnalyValueRec &s)
{
    // A sample that is all zeros, its time included, counts as empty.
    return s.Time == 0 && s.TempC == 0 && s.Humidity == 0 && s.Pressure == 0 && s.DewPoint == 0 && s.TempF == 0;
}

bool IsUnusableSample(const TAnalyValueRec &sample, int32_t model)
{
    if (IsZeroSample(sample) || !std::isfinite(sample.Time))
        return true;
    for (int c = 0; c < ChannelCount; ++c) {
        const auto channel = static_cast<TChannel>(c);
        // Non-finite values matter only in channels the model measures; a channel it lacks may
        // hold anything.
        if (ModelHasChannel(model, channel) && !std::isfinite(ChannelValue(sample, channel)))
            return true;
    }
    return false;
}

TMeanKineticAccumulator::TMeanKineticAccumulator(double activationEnergy)
    : m_ratio(activationEnergy * 1000.0 / GasConstant)
{
    m_invalid = !(std::isfinite(m_ratio) && m_ratio > 0);
}

void TMeanKineticAccumulator::Add(double tempC)
{
    // A logger's temperature changes slowly: most samples repeat the one before, whose term
    // is known.
    if (m_count > 0 && tempC == m_lastTemp && m_lastMax == m_maxExponent) {
        m_scaledSum += m_lastTerm;
        ++m_count;
        return;
    }
    const double kelvin = tempC + KelvinOffset;
    // A non-finite temperature, or one at or below absolute zero, is not counted, and Result
    // returns nothing from then on.
    if (!(std::isfinite(kelvin) && kelvin > 0)) {
        m_invalid = true;
        return;
    }
    // Each term exp(exponent) is kept relative to the largest exponent seen, so the largest term
    // is 1 and small terms do not underflow to zero on their own.
    const double exponent = -m_ratio / kelvin;
    if (m_count == 0) {
        m_maxExponent = exponent;
        m_lastTerm = 1.0;
        m_scaledSum = 1.0;
    } else if (exponent > m_maxExponent) {
        // The new term is the largest: rescale what was summed to it.
        m_scaledSum = m_scaledSum * std::exp(m_maxExponent - exponent) + 1.0;
        m_maxExponent = exponent;
        m_lastTerm = 1.0;
    } else {
        m_lastTerm = std::exp(exponent - m_maxExponent);
        m_scaledSum += m_lastTerm;
    }
    m_lastTemp = tempC;
    m_lastMax = m_maxExponent;
    ++m_count;
}

std::optional<double> TMeanKineticAccumulator::Result() const
{
    if (m_invalid || m_count == 0)
        return std::nullopt;
    // ln(mean of the terms) = maxExponent + ln(scaledSum / n)
    const double lnMean = m_maxExponent + std::log(m_scaledSum / static_cast<double>(m_count));
    // Inverts mean = exp(-ratio/T) as T = ratio / -ln(mean), then converts back to Celsius. A
    // single sample gives lnMean = -ratio/kelvin and returns its own temperature.
    return m_ratio / -lnMean - KelvinOffset;
}

std::optional<double> MeanKineticTemperature(const std::vector<double> &tempsC, double activationEnergy)
{
    TMeanKineticAccumulator mkt(activationEnergy);
    for (double t : tempsC)
        mkt.Add(t);
    return mkt.Result();
}

TTripStatistics ComputeTripStatistics(const TAnalyRec &dataSet, const TTripOptions &options)
{
    TTripStatistics r;
    r.Model = dataSet.Model;

    std::array<bool, ChannelCount> measured{};
    for (int c = 0; c < ChannelCount; ++c)
        measured[c] = ModelHasChannel(dataSet.Model, static_cast<TChannel>(c));

    // Alarm limits apply only to channels the logger measures.
    const TAlarmLimits &lim = options.Limits;
    // This order fixes the alarm indices: 0 temperature high, 1 temperature low, 2 humidity high,
    // 3 humidity low.
    const std::array<std::optional<double>, AlarmKindCount> limits = {
        lim.TempHigh, lim.TempLow, measured[int(TChannel::Humidity)] ? lim.HumiHigh : std::nullopt,
        measured[int(TChannel::Humidity)] ? lim.HumiLow : std::nullopt};

    std::array<TChannelAccumulator, ChannelCount> channels;
    std::array<TAlarmAccumulator, AlarmKindCount> alarms;
    TMeanKineticAccumulator mkt(options.ActivationEnergy);

    // Steps forward by length: the logging interval and the gaps come from it. A logger records
    // at one interval, so this holds a handful of entries; the last one used is kept at hand.
    std::unordered_map<int, int> stepCounts;
    int lastStep = 0;
    // Points into stepCounts. unordered_map keeps element addresses across inserts and rehashes,
    // so the pointer stays valid when new step lengths are added.
    int *lastStepCount = nullptr;

    bool any = false;
    TDateTime previous = 0;
    for (const TAnalyValueRec &sample : dataSet.Values) {
        if (!IsSampleShown(sample, options.Range))
            continue;
        // Count includes unusable samples in range; ZeroSamples counts them, and Valid is the
        // difference.
        ++r.Count;
        if (IsUnusableSample(sample, dataSet.Model)) {
            ++r.ZeroSamples;
            continue;
        }
        // Steps run from the last usable sample, so a skipped sample between two usable ones
        // doubles the step, and it counts as a gap.
        if (!any) {
            r.First = sample.Time;
        } else {
            const int step = StepSeconds(previous, sample.Time);
            if (step < 0) {
                ++r.BackwardSteps;
            } else if (step == 0) {
                ++r.RepeatedTimes;
            } else {
                if (!lastStepCount || step != lastStep) {
                    lastStep = step;
                    lastStepCount = &stepCounts[step];
                }
                ++*lastStepCount;
            }
        }
        any = true;
        previous = sample.Time;
        r.Last = sample.Time;

        for (int c = 0; c < ChannelCount; ++c)
            if (measured[c])
                channels[c].Add(ChannelValue(sample, static_cast<TChannel>(c)), sample.Time);
        // Uses TempC of every usable sample.
        mkt.Add(sample.TempC);

        // A missing limit always gives false, so that alarm never starts a run.
        alarms[0].Add(limits[0] && sample.TempC > *limits[0], sample.Time);
        alarms[1].Add(limits[1] && sample.TempC < *limits[1], sample.Time);
        alarms[2].Add(limits[2] && sample.Humidity > *limits[2], sample.Time);
        alarms[3].Add(limits[3] && sample.Humidity < *limits[3], sample.Time);
    }
    r.Valid = r.Count - r.ZeroSamples;

    for (int c = 0; c < ChannelCount; ++c)
        if (measured[c])
            r.Channels[c] = channels[c].Result();
    r.MeanKineticTemp = mkt.Result();

    // The most frequent step; of equally frequent ones the shortest.
    int best = 0;
    // Example: {60: 100, 120: 3} gives 60. A tie {60: 5, 30: 5} gives 30 whichever the map visits
    // first.
    for (const auto &[step, count] : stepCounts)
        if (count > best || (count == best && step < r.IntervalSeconds)) {
            best = count;
            r.IntervalSeconds = step;
        }
    // Assumes each valid sample spans one interval: 120 valid samples at 60 s give 7200 s,
    // whatever the gaps.
    r.DurationSeconds = double(r.Valid) * r.IntervalSeconds;
    if (r.IntervalSeconds > 0)
        for (const auto &[step, count] : stepCounts)
            if (step > 1.5 * r.IntervalSeconds)
                r.Gaps += count;

    bool active = false, failed = false;
    for (int k = 0; k < AlarmKindCount; ++k) {
        TAlarmStatistics &a = r.Alarms[k];
        a = alarms[k].s;
        a.Active = limits[k].has_value();
        a.Limit = limits[k].value_or(0);
        a.SecondsOutside = double(a.SamplesOutside) * r.IntervalSeconds;
        a.LongestSeconds = double(a.LongestSamples) * r.IntervalSeconds;
        active = active || a.Active;
        failed = failed || a.Excursions > 0;
    }
    // NoData first; then NoLimits when no limit applies to this model; otherwise any excursion
    // fails the trip.
    if (r.Valid == 0)
        r.Verdict = TVerdict::NoData;
    else if (!active)
        r.Verdict = TVerdict::NoLimits;
    else
        r.Verdict = failed ? TVerdict::Failed : TVerdict::Passed;
    return r;
}
