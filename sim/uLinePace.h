#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

// The pacing of a reply on the line: byte i of a reply whose first byte may go at `startNs`
// leaves at startNs + i * nsPerByte. The schedule is absolute: a writer that woke late owes
// every byte whose slot has passed, so the line keeps its rate on average however late the
// wake-ups are. Answers how many bytes beyond the `sent` ones are due at `now` (never negative).
inline qsizetype PacedBytesDue(int64_t startNs, int64_t now, qsizetype sent, double nsPerByte)
{
    if (now < startNs)
        return 0;
    const qsizetype passed = static_cast<qsizetype>(static_cast<double>(now - startNs) / nsPerByte) + 1;
    return std::max<qsizetype>(0, passed - sent);
}
