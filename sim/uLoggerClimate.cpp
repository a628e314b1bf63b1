/*
 * Makes repeatable synthetic logger readings from a seed and a time, and converts between
 * wall-clock times and logger seconds counted from 2000-01-01. A seed fixes a TWeather. ClimateAt
 * then adds a daily cycle, slow sine drifts and hashed noise, clamping each channel and storing it
 * in tenths. No state is kept, so equal seed, time and model always give the same reading.
 */
#include "uLoggerModel.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// 2000-01-01 00:00:00 as seconds since 1970-01-01.
constexpr int64_t kEpoch2000 = 946684800;

// Bit mixing, so neighbouring inputs give unrelated outputs.
uint64_t SplitMix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Uniform in [0, 1).
double Unit(uint64_t hash)
{
    // Keeps the top 53 bits and scales them by 2⁻⁵³, so the largest hash gives just under 1.
    return static_cast<double>(hash >> 11) * 0x1.0p-53;
}

// A seed's weather: the level and swing of its days and the phases of its slow drifts.
struct TWeather
{
    double BaseTemp, DailySwing, BaseHumi;
    double Phase[6];

    // Each field comes from the next hash in the chain: BaseTemp falls in 14–24, DailySwing in
    // 2.5–6, BaseHumi in 45–65, and each phase in 0–2π.
    explicit TWeather(uint32_t seed)
    {
        uint64_t h = SplitMix(seed);
        BaseTemp = 14 + 10 * Unit(h);
        h = SplitMix(h);
        DailySwing = 2.5 + 3.5 * Unit(h);
        h = SplitMix(h);
        BaseHumi = 45 + 20 * Unit(h);
        for (double &p : Phase) {
            h = SplitMix(h);
            p = 2 * std::numbers::pi * Unit(h);
        }
    }
};

double Wave(int64_t t, double periodDays, double phase)
{
    // Example: for a one-day period, t = 21600 and phase 0, the angle is π/2, so the wave is 1.
    return std::sin(2 * std::numbers::pi * static_cast<double>(t) / (periodDays * kSecondsPerDay) + phase);
}

// Small measurement noise in [-1, 1), fixed for a given seed, time and channel.
double Noise(uint32_t seed, int64_t t, int channel)
{
    // The seed fills the high 32 bits and t·4 + channel the low bits, so channels 0–2 of the same
    // second hash differently.
    return 2 * Unit(SplitMix((static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(t) * 4 + channel))) - 1;
}

template <typename T> T Tenths(double value, double lo, double hi)
{
    // The value is clamped first, then scaled: 23.46 becomes 234.6 and rounds to 235.
    return static_cast<T>(std::lround(std::clamp(value, lo, hi) * 10));
}

} // namespace

TLoggerSeconds LoggerSecondsFrom(const QDateTime &wallClock)
{
    // The date and time are reread as UTC without conversion, so the wall-clock figures are kept
    // as they read.
    const QDateTime asRead(wallClock.date(), wallClock.time(), QTimeZone::utc());
    return asRead.toSecsSinceEpoch() - kEpoch2000;
}

QDateTime LoggerSecondsToDateTime(TLoggerSeconds seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds + kEpoch2000, QTimeZone::utc());
}

TRawReading ClimateAt(uint32_t seed, TLoggerSeconds t, int model)
{
    const TWeather w(seed);
    // The double modulo keeps negative times in range: t = −3600 gives 82800, which is 23:00.
    const double secondOfDay = static_cast<double>(((t % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay);
    // Warmest at 15:00, coolest at 03:00.
    const double daily = std::cos(2 * std::numbers::pi * (secondOfDay - 15 * 3600.0) / kSecondsPerDay);
    const double warmSpell = 0.6 * Wave(t, 3.3, w.Phase[0]) + 0.4 * Wave(t, 7.9, w.Phase[1]);
    const double temp = w.BaseTemp + w.DailySwing * daily + 3.0 * warmSpell + 0.15 * Noise(seed, t, 0);

    TRawReading r;
    r.Temp = Tenths<int16_t>(temp, -40, 85);
    // Models 1 and 2 also get humidity; only model 2 gets pressure.
    if (model == 1 || model == 2) {
        const double moisture = 0.7 * Wave(t, 2.1, w.Phase[2]) + 0.3 * Wave(t, 5.7, w.Phase[3]);
        // Humidity falls by 2.8 for each degree above the base temperature.
        const double humi = w.BaseHumi - 2.8 * (temp - w.BaseTemp) + 8 * moisture + 0.5 * Noise(seed, t, 1);
        r.Humi = Tenths<uint16_t>(humi, 3, 99);
    }
    if (model == 2) {
        const double front = 0.7 * Wave(t, 4.7, w.Phase[4]) + 0.3 * Wave(t, 11.3, w.Phase[5]);
        const double press = 1013 - 9 * front - 1.5 * warmSpell + 0.08 * Noise(seed, t, 2);
        r.Press = Tenths<uint16_t>(press, 940, 1070);
    }
    return r;
}
