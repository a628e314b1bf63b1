/*
 * Fills TReportTexts from one table of key, English text and member pointer. The constructor
 * copies every English text through the member pointers. LoadReportTexts then replaces each text
 * for which section [report] of the language file has a non-empty value. Keys() exposes the same
 * table, so other code can walk the keys in the table's order.
 */
#include "uReportTexts.h"

#include "IniFile.h"

#include <QFileInfo>

namespace {

using T = TReportTexts;

// Each entry names a key of section [report], its UTF-8 English text, and the field it fills. A
// field left out of this table is neither set to English nor loaded, so it stays an empty string.
// Texts containing %1 and %2 are filled with QString::arg by their users. For example,
// SampleCounts takes the usable count and then the undecodable count, in that order.
const T::TKey kKeys[] = {
    {"Title", "Trip report", &T::Title},
    {"Company", "Company", &T::Company},
    {"Program", "Program", &T::Program},
    {"Device", "Device", &T::Device},
    {"Model", "Model", &T::Model},
    {"DataSet", "Data set", &T::DataSet},
    {"FirstSample", "First sample", &T::FirstSample},
    {"LastSample", "Last sample", &T::LastSample},
    {"Samples", "Samples", &T::Samples},
    {"SampleCounts", "%1 usable, %2 undecodable", &T::SampleCounts},
    {"Interval", "Interval", &T::Interval},
    {"Duration", "Duration", &T::Duration},
    {"Range", "Query range", &T::Range},
    {"Note", "Note", &T::Note},
    {"DayUnit", "d", &T::DayUnit},
    {"Summary", "Summary", &T::Summary},
    {"Channel", "Channel", &T::Channel},
    {"Minimum", "Minimum", &T::Minimum},
    {"MinimumTime", "Time of minimum", &T::MinimumTime},
    {"Maximum", "Maximum", &T::Maximum},
    {"MaximumTime", "Time of maximum", &T::MaximumTime},
    {"Mean", "Mean", &T::Mean},
    {"StdDev", "Std. dev. (n−1)", &T::StdDev},
    {"ChannelTempC", "Temperature (°C)", &T::ChannelTempC},
    {"ChannelHumidity", "Humidity (%RH)", &T::ChannelHumidity},
    {"ChannelPressure", "Pressure (hPa)", &T::ChannelPressure},
    {"ChannelDewPoint", "Dew point (°C)", &T::ChannelDewPoint},
    {"ChannelTempF", "Temperature (°F)", &T::ChannelTempF},
    {"MeanKinetic", "Mean kinetic temperature (ΔH = %1 kJ/mol)", &T::MeanKinetic},
    {"Gaps", "Gaps in the record", &T::Gaps},
    {"BackwardSteps", "Steps back in time", &T::BackwardSteps},
    {"ZeroSamples", "Undecodable records", &T::ZeroSamples},
    {"NotAvailable", "n/a", &T::NotAvailable},
    {"Chart", "Chart", &T::Chart},
    {"Alarms", "Alarm limits", &T::Alarms},
    {"Limit", "Limit", &T::Limit},
    {"Excursions", "Excursions", &T::Excursions},
    {"TimeOutside", "Time outside", &T::TimeOutside},
    {"Longest", "Longest", &T::Longest},
    {"FirstExcursion", "First excursion", &T::FirstExcursion},
    {"Off", "off", &T::Off},
    {"NotMeasured", "not measured", &T::NotMeasured},
    {"TempHigh", "Temperature high", &T::TempHigh},
    {"TempLow", "Temperature low", &T::TempLow},
    {"HumiHigh", "Humidity high", &T::HumiHigh},
    {"HumiLow", "Humidity low", &T::HumiLow},
    {"Verdict", "Verdict", &T::Verdict},
    {"VerdictPassed", "PASSED: every value stayed within the limits", &T::VerdictPassed},
    {"VerdictFailed", "FAILED: the limits were broken", &T::VerdictFailed},
    {"VerdictNoLimits", "No alarm limit is set", &T::VerdictNoLimits},
    {"VerdictNoData", "No samples", &T::VerdictNoData},
    {"SampleTable", "Samples", &T::SampleTable},
    {"Number", "No.", &T::Number},
    {"DateTime", "Date and time", &T::DateTime},
    {"Undecodable", "undecodable record", &T::Undecodable},
    {"PageOf", "Page %1 of %2", &T::PageOf},
    {"MadeAt", "Made %1", &T::MadeAt},
    {"Sha256", "SHA-256 of the data set file: %1", &T::Sha256},
    {"Sha256Unsaved", "Not saved yet; SHA-256 of the file Save would write: %1", &T::Sha256Unsaved},
    {"actReport", "Report...", &T::actReport},
    {"DialogCaption", "Trip report", &T::DialogCaption},
    {"LimitsGroup", "Alarm limits", &T::LimitsGroup},
    {"LimitOn", "on", &T::LimitOn},
    {"ActivationEnergy", "Activation energy ΔH (kJ/mol)", &T::ActivationEnergy},
    {"ReportTitle", "Title", &T::ReportTitle},
    {"ReportNote", "Note", &T::ReportNote},
    {"IncludeSamples", "Include the sample table", &T::IncludeSamples},
    {"SavePdf", "Save PDF...", &T::SavePdf},
    {"Preview", "Preview...", &T::Preview},
    {"Cancel", "Cancel", &T::Cancel},
    {"Writing", "Writing the report: page %1 of %2", &T::Writing},
    {"WriteError", "The report could not be written:", &T::WriteError},
    {"LimitsInverted", "A high limit must be above its low limit.", &T::LimitsInverted},
    {"Saved", "The report has been saved.", &T::Saved},
};

} // namespace

std::span<const TReportTexts::TKey> TReportTexts::Keys()
{
    return kKeys;
}

TReportTexts::TReportTexts()
{
    // Writes through the member pointers, so the field order in the struct does not matter.
    for (const TKey &k : kKeys)
        this->*k.Field = QString::fromUtf8(k.English);
}

TReportTexts LoadReportTexts(const QString &langFile)
{
    TReportTexts texts;
    // An empty path or a missing file gives the all-English texts.
    if (langFile.isEmpty() || !QFileInfo::exists(langFile))
        return texts;
    const IniFile ini(langFile);
    for (const TReportTexts::TKey &k : TReportTexts::Keys()) {
        const QString value = ini.ReadString(QStringLiteral("report"), QLatin1String(k.Key), QString());
        // An empty value counts as untranslated and keeps the English text.
        if (!value.isEmpty())
            texts.*k.Field = value;
    }
    return texts;
}
