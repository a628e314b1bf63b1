// The emulator's line schedule: late wake-ups (a busy machine) must not slow the line down.
#include "uLinePace.h"

#include <gtest/gtest.h>

#include <random>

TEST(LinePace, LateWakeUpsAreCaughtUpSoTheRateHolds)
{
    constexpr double nsPerByte = 1e9 / 11520; // 115 200 baud, 8N1
    constexpr qsizetype total = 8 + 12 * 8000 + 2;
    struct Case
    {
        const char *name;
        int64_t meanLateNs, maxLateNs;
    };
    const Case cases[] = {
        {"on time", 0, 0},
        {"a few ms late now and then", 2000000, 15000000},
        {"often 50 ms late", 20000000, 50000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        std::exponential_distribution<double> late(c.meanLateNs > 0 ? 1.0 / c.meanLateNs : 1.0);
        const int64_t start = 5000;
        int64_t now = start;
        qsizetype sent = 0;
        for (;;) {
            sent += std::min(total - sent, PacedBytesDue(start, now, sent, nsPerByte));
            if (sent == total)
                break;
            // The writer asks to wake for its next 16 bytes, and wakes late by a random amount.
            const int64_t wanted = start + static_cast<int64_t>((sent + 15) * nsPerByte);
            const int64_t lateBy = c.meanLateNs > 0 ? std::min<int64_t>(late(rng), c.maxLateNs) : 0;
            now = std::max(now + 1, wanted + lateBy);
        }
        // The last byte leaves at most one late wake-up after its slot: the rate holds within 1 %.
        const double ideal = (total - 1) * nsPerByte;
        EXPECT_LE(now - start, ideal + c.maxLateNs + 2 * 16 * nsPerByte);
        EXPECT_LE((now - start) / ideal, 1.01);
    }
    // Nothing is due before the start, and what was sent is never owed again.
    EXPECT_EQ(PacedBytesDue(1000, 999, 0, nsPerByte), 0);
    EXPECT_EQ(PacedBytesDue(0, 0, 0, nsPerByte), 1);
    EXPECT_EQ(PacedBytesDue(0, 1000000000, 11521, nsPerByte), 0);
    EXPECT_EQ(PacedBytesDue(0, 1000000000, 100, nsPerByte), 11421);
}
