/*
 * Keeps the report's alarm limits and activation energy per logger in an INI file, one section per
 * device name. Loading reads a section only if it exists. Saving rewrites every key of that
 * section and then asks IniFile to update the file. InitialReportSettings combines the saved
 * values with the limits of a connected logger of the same name.
 */
#include "uReportLimits.h"

#include "IniFile.h"

#include <QFileInfo>

#include <cmath>

namespace {

const QString kEnergy = QStringLiteral("ActivationEnergy");

// Section names are compared without case and may not hold "]"; a logger's name may hold
// anything, and "Lab1" and "LAB1" are two loggers, so the section is named by the bytes in hex.
QString Section(const QByteArray &deviceName)
{
    // The section is the name's bytes in lowercase hex after a fixed prefix, so any byte is
    // allowed and case stays distinct.
    return QStringLiteral("device ") + QString::fromLatin1(deviceName.toHex());
}

// Ties an INI key to the optional limit it fills, so loading and saving walk the same four pairs
// in the same order.
struct TLimitKey
{
    const char *Key;
    std::optional<double> TAlarmLimits::*Field;
};
const TLimitKey kLimitKeys[] = {{"TempHigh", &TAlarmLimits::TempHigh},
                                {"TempLow", &TAlarmLimits::TempLow},
                                {"HumiHigh", &TAlarmLimits::HumiHigh},
                                {"HumiLow", &TAlarmLimits::HumiLow}};

} // namespace

bool LimitsInverted(const TAlarmLimits &limits)
{
    const auto inverted = [](const std::optional<double> &high, const std::optional<double> &low) {
        // A limit that is off on either side never counts as inverted. A high limit equal to its
        // low limit does.
        return high && low && *high <= *low;
    };
    return inverted(limits.TempHigh, limits.TempLow) || inverted(limits.HumiHigh, limits.HumiLow);
}

QString ReportSettingsFile(const QString &sysIniDir)
{
    return sysIniDir + QStringLiteral("/report.ini");
}

TAlarmLimits LimitsFromDeviceInfo(const TDeviceInfo &info)
{
    return {double(info.Ch1High), double(info.Ch1Low), double(info.Ch2High), double(info.Ch2Low)};
}

bool SameDevice(const TDeviceInfo &info, const QByteArray &deviceName)
{
    return CutShortString(info.DeviceName.left(TAnalyRec::DeviceNameCapacity).toLatin1(),
                          TAnalyRec::DeviceNameCapacity) == deviceName;
}

std::optional<TReportSettings> LoadReportSettings(const QString &file, const QByteArray &deviceName)
{
    // A missing file or section gives nullopt, so the caller can tell "nothing kept" from kept
    // settings.
    if (!QFileInfo::exists(file))
        return std::nullopt;
    const IniFile ini(file);
    const QString section = Section(deviceName);
    if (!ini.SectionExists(section))
        return std::nullopt;
    TReportSettings s;
    for (const TLimitKey &k : kLimitKeys) {
        // An empty value is a limit switched off.
        const double value = ini.ReadFloat(section, QLatin1String(k.Key), NAN);
        // Any non-finite value, including the NAN default for a missing key, leaves the optional
        // empty, so that limit stays off.
        if (std::isfinite(value))
            s.Limits.*k.Field = value;
    }
    const double energy = ini.ReadFloat(section, kEnergy, DefaultActivationEnergy);
    // A zero, negative or missing energy falls back to the default.
    s.ActivationEnergy = energy > 0 ? energy : DefaultActivationEnergy;
    return s;
}

bool SaveReportSettings(const QString &file, const QByteArray &deviceName, const TReportSettings &settings,
                        QString *error)
{
    IniFile ini(file);
    const QString section = Section(deviceName);
    // The raw name is stored beside the hex section name as plain text. Nothing shown here reads
    // it back.
    ini.WriteString(section, QStringLiteral("Name"), QString::fromLatin1(deviceName));
    for (const TLimitKey &k : kLimitKeys) {
        const std::optional<double> &value = settings.Limits.*k.Field;
        if (value)
            ini.WriteFloat(section, QLatin1String(k.Key), *value);
        else
            ini.WriteString(section, QLatin1String(k.Key), QString());
    }
    ini.WriteFloat(section, kEnergy, settings.ActivationEnergy);
    if (ini.UpdateFile())
        return true;
    if (error)
        *error = ini.ErrorString();
    return false;
}

TReportSettings InitialReportSettings(const QByteArray &deviceName, const TDeviceInfo *connected, const QString &file)
{
    // Only the limits are taken from a connected logger of the same name. The activation energy
    // always comes from the file, or from the default.
    TReportSettings s = LoadReportSettings(file, deviceName).value_or(TReportSettings{});
    if (connected && SameDevice(*connected, deviceName))
        s.Limits = LimitsFromDeviceInfo(*connected);
    return s;
}
