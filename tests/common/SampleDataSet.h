#pragma once

// Data sets made up for tests of every layer.

#include "uZR907PubFunc.h"

inline TAnalyValueRec Sample(TDateTime time, double tempC, double humidity = 0, double pressure = 0,
                             double dewPoint = 0, double tempF = 0)
{
    return {time, tempC, humidity, pressure, dewPoint, tempF};
}

// A model B data set of `count` samples one minute apart with varying readings.
inline TAnalyRec MakeDataSet(int count)
{
    TAnalyRec rec;
    rec.Model = ModelZR907B;
    rec.DeviceName = "Bench";
    rec.SetName = "generated";
    const TDateTime start = *EncodeDateTime(2024, 5, 1, 0, 0, 0);
    rec.Values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double t = (200 + i % 150) / 10.0;
        const double rh = (450 + i % 300) / 10.0;
        rec.Values.push_back(Sample(start + i / 1440.0, t, rh, 0, t - 10 + i % 7, t * 9 / 5 + 32));
    }
    rec.Count = count;
    return rec;
}
