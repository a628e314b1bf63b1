#pragma once

#include "uDataStatistics.h"
#include "uZR907PubFunc.h"

#include <array>
#include <cstdint>
#include <optional>

// What a trip report says about a data set (or the part of it a query shows): per channel the
// extremes with the time they were first reached, mean and standard deviation; the mean kinetic
// temperature; how regularly the logger recorded; and how often and how long the alarm limits
// were broken. Computed in one pass over the samples, as plain values, so the window, the
// report and the command-line program agree to the last digit.

// The channels in the order of the sample's fields after Time.
enum class TChannel : int { TempC = 0, Humidity, Pressure, DewPoint, TempF };
constexpr int ChannelCount = 5;

// Whether a model measures a channel: every model has both temperatures, models B and C
// humidity and dew point, model C pressure. An unknown model code is taken as model C.
bool ModelHasChannel(int32_t model, TChannel channel);

double ChannelValue(const TAnalyValueRec &sample, TChannel channel);

// A record the logger delivered but the decoder could not read stays in the data set as a
// sample whose every field is 0. It carries no time and no reading, so the statistics leave it
// out and count it.
bool IsZeroSample(const TAnalyValueRec &sample);

// A record no figure can use: one the decoder could not read (IsZeroSample), or one whose time
// or a reading of a channel `model` measures is NaN or infinite (a file from another writer, or
// a damaged one). The statistics and the report leave it out and count it with the undecodable
// records.
bool IsUnusableSample(const TAnalyValueRec &sample, int32_t model);

// The four alarm limits; an empty one is off. Temperatures in degrees Celsius, humidity in %RH.
struct TAlarmLimits
{
    std::optional<double> TempHigh;
    std::optional<double> TempLow;
    std::optional<double> HumiHigh;
    std::optional<double> HumiLow;

    bool operator==(const TAlarmLimits &) const = default;
};

enum class TAlarmKind : int { TempHigh = 0, TempLow, HumiHigh, HumiLow };
constexpr int AlarmKindCount = 4;

// 83.144 kJ/mol, the activation energy pharmacopoeias use, and the gas constant in J/(mol K):
// together DeltaH / R = 10 000 K.
constexpr double DefaultActivationEnergy = 83.144; // kJ/mol
constexpr double GasConstant = 8.3144;             // J/(mol K)

struct TTripOptions
{
    std::optional<TTimeRange> Range; // the query in force; empty: every sample
    TAlarmLimits Limits;
    double ActivationEnergy = DefaultActivationEnergy; // kJ/mol
};

struct TChannelStatistics
{
    bool Measured = false; // the model has this channel; the other fields are 0 when not
    double Min = 0, Max = 0;
    TDateTime MinTime = 0, MaxTime = 0; // the first sample that reached the extreme
    double Mean = 0;
    double StdDev = 0; // sample standard deviation (n - 1); 0 for a single sample
};

struct TAlarmStatistics
{
    bool Active = false; // the limit is on and the model measures its channel
    double Limit = 0;
    int Excursions = 0;        // runs of consecutive samples beyond the limit
    int SamplesOutside = 0;    // samples beyond the limit
    int LongestSamples = 0;    // samples of the longest run
    double SecondsOutside = 0; // SamplesOutside x the logging interval
    double LongestSeconds = 0; // LongestSamples x the logging interval
    TDateTime FirstStart = 0;  // time of the first sample of the first run; 0 without a run
};

enum class TVerdict { NoLimits, Passed, Failed, NoData };

struct TTripStatistics
{
    int32_t Model = 0;
    int Count = 0;       // samples covered: in the range (all of them without a range)
    int ZeroSamples = 0; // of those, records that could not be decoded or hold a non-finite value
    int Valid = 0;       // Count - ZeroSamples: the samples every figure below is made of

    std::array<TChannelStatistics, ChannelCount> Channels{};
    std::optional<double> MeanKineticTemp; // degrees Celsius; empty without valid samples

    TDateTime First = 0, Last = 0; // times of the first and the last valid sample, in data-set order
    // The time the samples stand for: each valid sample covers one logging interval, so Valid x
    // IntervalSeconds. Time outside a limit is counted on the same clock (samples x interval) and
    // never exceeds it, whatever gaps or steps back in time the record holds; those are counted
    // apart, and First and Last show the clock's own span.
    double DurationSeconds = 0;
    int IntervalSeconds = 0; // the most frequent step forward between consecutive samples; 0 if none
    int Gaps = 0;            // steps longer than 1.5 intervals
    int BackwardSteps = 0;   // steps going back in time (the clock was set while logging)
    int RepeatedTimes = 0;   // steps of zero length

    std::array<TAlarmStatistics, AlarmKindCount> Alarms{};
    TVerdict Verdict = TVerdict::NoData;

    const TChannelStatistics &Channel(TChannel c) const { return Channels[static_cast<int>(c)]; }
    const TAlarmStatistics &Alarm(TAlarmKind k) const { return Alarms[static_cast<int>(k)]; }
};

// Mean kinetic temperature in degrees Celsius of temperatures in degrees Celsius at equal
// intervals: (dH/R) / -ln(sum(exp(-dH/(R Ti))) / n), Ti in kelvin. The largest term is factored
// out as the sum grows, so no term underflows whatever the count. Empty for no temperature, a
// temperature at or below absolute zero, a non-finite one, or an activation energy that is not
// positive.
class TMeanKineticAccumulator
{
public:
    explicit TMeanKineticAccumulator(double activationEnergy = DefaultActivationEnergy);
    void Add(double tempC);
    std::optional<double> Result() const;

private:
    double m_ratio;           // dH / R in kelvin
    double m_maxExponent = 0; // the largest -dH/(R Ti) so far
    double m_scaledSum = 0;   // sum of exp(exponent - m_maxExponent)
    long long m_count = 0;
    bool m_invalid = false;
    double m_lastTemp = 0, m_lastTerm = 0, m_lastMax = 0; // the previous sample's term
};

std::optional<double> MeanKineticTemperature(const std::vector<double> &tempsC,
                                             double activationEnergy = DefaultActivationEnergy);

TTripStatistics ComputeTripStatistics(const TAnalyRec &dataSet, const TTripOptions &options = {});
