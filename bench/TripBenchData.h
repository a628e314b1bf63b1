#pragma once

// The largest data set a logger holds (65 535 samples, one a minute, a ZR907C): daily curves
// with a little noise, so statistics, alarms and the chart all have work in every part.
#include "uZR907PubFunc.h"

#include <cmath>

inline TAnalyRec TripBenchData()
{
    constexpr int samples = 65535;
    TAnalyRec rec;
    rec.Model = ModelZR907C;
    rec.DeviceName = "Bench";
    rec.SetName = "Bench_20240101_000000.log";
    const TDateTime start = *EncodeDateTime(2024, 1, 1, 0, 0, 0);
    rec.Values.reserve(samples);
    for (unsigned i = 0; i < samples; ++i) {
        const double day = i / 1440.0 * 6.283;
        const double t = Round1(20 + 8 * std::sin(day) + (i * 7919u % 11) / 10.0);
        const double rh = Round1(55 + 20 * std::cos(day) + (i * 104729u % 13) / 10.0);
        rec.Values.push_back(
            {start + i / 1440.0, t, rh, Round1(1013 + 5 * std::sin(day / 3)), Round1(t - 8), Round1(t * 9 / 5 + 32)});
    }
    rec.Count = samples;
    return rec;
}
