#pragma once

#include <QDateTime>

#include <optional>

// Date-time numbers, as the log files, the logger's samples and para.ini keep them: whole days
// since 1899-12-30 plus the fraction of the day. Encoded as days + milliseconds / 86 400 000, so
// the doubles match files written elsewhere bit for bit; before the epoch the fraction counts
// away from zero (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

// Empty when the parts do not form a valid date or time.
std::optional<TDateTime> EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
TDateTime DateTimeFromQt(const QDateTime &value);
// Milliseconds are rounded to the nearest one; invalid for a number no calendar date has. The
// result is a calendar value (Qt::UTC), so no zone shifts it or makes it invalid.
QDateTime DateTimeToQt(TDateTime value);
