/*
 * Turns polled readings into stored samples, keeps a running minimum and maximum per channel, and
 * exports the series as an unnamed data set. It also tests readings against optional alarm limits.
 * Add goes through Reading, so kept and unkept samples are derived alike. Clear resets the
 * extremes together with the values.
 */
#include "uLiveSeries.h"

#include <algorithm>

TLiveSeries::TLiveSeries(int model, QByteArray deviceName)
    : m_model(model), m_deviceName(CutShortString(deviceName, TAnalyRec::DeviceNameCapacity))
{
}

TAnalyValueRec TLiveSeries::Reading(int model, TDateTime time, const TOffsetInfo &readings)
{
    TAnalyValueRec sample;
    sample.Time = time;
    sample.TempC = readings.CurTemp;
    sample.TempF = CelsiusToFahrenheit(readings.CurTemp);
    if (HasHumidity(model)) {
        sample.Humidity = readings.CurHumi;
        // Stores 0 when DewPoint yields no value.
        sample.DewPoint = DewPoint(readings.CurTemp, readings.CurHumi).value_or(0);
    }
    if (HasPressure(model))
        sample.Pressure = readings.CurPress;
    return sample;
}

const TAnalyValueRec &TLiveSeries::Add(TDateTime time, const TOffsetInfo &readings)
{
    const TAnalyValueRec sample = Reading(m_model, time, readings);
    // Read before push_back: the first sample seeds both extremes instead of being compared with
    // the zeroed ones, so readings that are all above 0 do not leave a minimum of 0.
    const bool first = m_values.empty();
    m_values.push_back(sample);
    constexpr double TAnalyValueRec::*kChannels[] = {&TAnalyValueRec::TempC, &TAnalyValueRec::Humidity,
                                                     &TAnalyValueRec::Pressure, &TAnalyValueRec::DewPoint,
                                                     &TAnalyValueRec::TempF};
    for (double TAnalyValueRec::*channel : kChannels) {
        m_min.*channel = first ? sample.*channel : std::min(m_min.*channel, sample.*channel);
        m_max.*channel = first ? sample.*channel : std::max(m_max.*channel, sample.*channel);
    }
    // Time is not one of the channels. The minimum carries the first sample's time and the maximum
    // the latest, so together they span the series.
    m_min.Time = m_values.front().Time;
    m_max.Time = time;
    return m_values.back();
}

void TLiveSeries::Clear()
{
    m_values.clear();
    m_min = m_max = TAnalyValueRec();
}

TAnalyRec TLiveSeries::ToDataSet() const
{
    TAnalyRec set;
    set.Values = m_values;
    set.Count = static_cast<int32_t>(m_values.size());
    set.Model = m_model;
    set.DeviceName = m_deviceName;
    return set;
}

TAlarmLimits LoggerAlarmLimits(const TDeviceInfo &info)
{
    return {info.Ch1High, info.Ch1Low, info.Ch2High, info.Ch2Low};
}

namespace {

bool Beyond(double value, const std::optional<double> &high, const std::optional<double> &low)
{
    // An unset limit never triggers, and a value equal to its limit is not beyond it.
    return (high && value > *high) || (low && value < *low);
}

} // namespace

bool TLiveSeries::TempAlarm(double tempC, const TAlarmLimits &limits) const
{
    return Beyond(tempC, limits.TempHigh, limits.TempLow);
}

bool TLiveSeries::HumiAlarm(double humidity, const TAlarmLimits &limits) const
{
    return HasHumidity() && Beyond(humidity, limits.HumiHigh, limits.HumiLow);
}
