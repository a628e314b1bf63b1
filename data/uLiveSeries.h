#pragma once

#include "uComPortBasic.h"
#include "uTripStatistics.h"
#include "uZR907PubFunc.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The logger's own alarm limits, as its ReadInfo reply gives them (whole degrees Celsius, whole
// %RH): all four set.
TAlarmLimits LoggerAlarmLimits(const TDeviceInfo &info);

// The present readings of a logger as they are polled: each reading a sample stamped with the
// PC's clock (the logger's own clock plays no part), the smallest and largest of each channel
// since the start, and the whole series as a data set like a downloaded one.
class TLiveSeries
{
public:
    explicit TLiveSeries(int model = ModelZR907C, QByteArray deviceName = {});

    int Model() const { return m_model; }
    // A ReadOffset reply's present readings, taken at `time`; returns the sample as stored:
    // channels the model lacks are 0, dew point and °F derived as a download derives them.
    const TAnalyValueRec &Add(TDateTime time, const TOffsetInfo &readings);
    // The same sample without keeping it.
    static TAnalyValueRec Reading(int model, TDateTime time, const TOffsetInfo &readings);
    const std::vector<TAnalyValueRec> &Values() const { return m_values; }
    bool IsEmpty() const { return m_values.empty(); }
    // Per channel, over every reading so far; all zero while there is none.
    const TAnalyValueRec &Minimum() const { return m_min; }
    const TAnalyValueRec &Maximum() const { return m_max; }
    void Clear();

    // The readings as a data set for the data views (not yet named, no statistics).
    TAnalyRec ToDataSet() const;

    // Whether a reading lies beyond the logger's own alarm limits: temperature for every model,
    // humidity for the models that measure it.
    bool TempAlarm(double tempC, const TAlarmLimits &limits) const;
    bool HumiAlarm(double humidity, const TAlarmLimits &limits) const;
    bool HasHumidity() const { return HasHumidity(m_model); }
    bool HasPressure() const { return HasPressure(m_model); }
    static bool HasHumidity(int model) { return model == ModelZR907B || model == ModelZR907C; }
    static bool HasPressure(int model) { return model == ModelZR907C; }

private:
    int m_model;
    QByteArray m_deviceName;
    std::vector<TAnalyValueRec> m_values;
    TAnalyValueRec m_min, m_max;
};
