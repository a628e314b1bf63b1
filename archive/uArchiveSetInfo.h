#pragma once

#include "uArchive.h"
#include "uTripStatistics.h"

// What the archive keeps beside a set's bytes, taken from the set: the logger's name and model,
// first and last sample, count and interval, per channel minimum, maximum and mean over the
// decodable samples, and the verdict against `limits` (the limits then in force).
TArchiveSetInfo DescribeDataSet(const TAnalyRec &dataSet, const TAlarmLimits &limits, const QString &idSerial,
                                const QString &origin);

// The verdict as the archive writes it: pass, fail, none (no limits apply), nodata.
QString VerdictName(TVerdict verdict);
// The limits as JSON (only those set), and back.
QJsonObject LimitsToJson(const TAlarmLimits &limits);

// A set's times as the archive keeps and compares them (ISO 8601, the logger's clock).
QString ArchiveSampleTime(TDateTime time);

// Reads a .log file's bytes as a set: the bytes are what is stored, the set what is described.
// Empty with the reason in *error when they are not a data set.
std::optional<TAnalyRec> DataSetFromImage(const QByteArray &image, QString *error = nullptr);
