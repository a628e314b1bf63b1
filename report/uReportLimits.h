#pragma once

#include "uComPortBasic.h"
#include "uTripStatistics.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Where a report's alarm limits come from: the connected logger's own settings when the data
// set is from that logger, otherwise the limits last used for that logger's name, kept in the
// user's settings file (SystemIni/report.ini), one section per logger.

struct TReportSettings
{
    TAlarmLimits Limits;
    double ActivationEnergy = DefaultActivationEnergy;
};

// True when a high limit and its low limit are both on and the high one is not above the low
// one: every sample would be outside, which is a typing error, not a trip. The report dialog and
// zr907 refuse such limits.
bool LimitsInverted(const TAlarmLimits &limits);

// The file beside sys.ini that keeps them.
QString ReportSettingsFile(const QString &sysIniDir);

// The logger's four alarm limits (whole degrees Celsius and %RH) as report limits.
TAlarmLimits LimitsFromDeviceInfo(const TDeviceInfo &info);

// True when `info` describes the logger that recorded `dataSet` (same name, as the download
// stores it).
bool SameDevice(const TDeviceInfo &info, const QByteArray &deviceName);

// What was last used for `deviceName`; empty when nothing was kept (or the file is unreadable).
std::optional<TReportSettings> LoadReportSettings(const QString &file, const QByteArray &deviceName);
// Keeps `settings` for `deviceName`; false with the reason in *error when the file cannot be
// written.
bool SaveReportSettings(const QString &file, const QByteArray &deviceName, const TReportSettings &settings,
                        QString *error = nullptr);

// The settings a new report of `dataSet` starts with: the connected logger's limits when
// `connected` (its last ReadInfo, or null) is that logger, else those last used for the name,
// else no limits. The activation energy is the one last used for the name, or the default.
TReportSettings InitialReportSettings(const QByteArray &deviceName, const TDeviceInfo *connected, const QString &file);
