// report: the trip report of a data set as a PDF, the one the window's Report... saves.
#include "uCliCommands.h"

#include "uCliOutput.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"
#include "uReportLimits.h"
#include "uTextFormat.h"
#include "uTripReport.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A limit on the command line: its option, where it goes, and the range the report dialog
// allows.
struct TLimitOption
{
    const char *Option;
    std::optional<double> TAlarmLimits::*Limit;
    double Min, Max;
    bool Humidity;
};

const TLimitOption kLimits[] = {
    {"--t-high", &TAlarmLimits::TempHigh, -100, 200, false},
    {"--t-low", &TAlarmLimits::TempLow, -100, 200, false},
    {"--rh-high", &TAlarmLimits::HumiHigh, 0, 100, true},
    {"--rh-low", &TAlarmLimits::HumiLow, 0, 100, true},
};

// A number given for an option; empty, with the usage message printed, when it is none.
std::optional<double> Number(const TCliArgs &args, const char *option)
{
    bool ok = false;
    const double value = args.Value(QLatin1String(option)).toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    PrintMessage(QStringLiteral("zr907: %1 takes a number, not %2")
                     .arg(QLatin1String(option), args.Value(QLatin1String(option))));
    return std::nullopt;
}

} // namespace

int RunReport(const TCliContext &ctx)
{
    const TCliArgs &args = ctx.Args;
    if (!args.Has(QStringLiteral("-o"))) {
        PrintMessage(QStringLiteral("zr907: report needs its PDF file: -o FILE.pdf"));
        return exUsage;
    }
    std::optional<TTimeRange> range;
    if (const int result = ParseRange(args, &range))
        return result;
    const QString pdf = args.Value(QStringLiteral("-o"));
    if (RefuseExisting(pdf))
        return exCantCreate;
    const QString path = args.Operands.value(0);
    TAnalyRec set;
    QByteArray fileSha256;
    if (const int result = OpenDataSet(ctx, path, &set, &fileSha256))
        return result;

    // The limits last used for this logger (kept by the window), then those given here.
    TReportSettings settings =
        InitialReportSettings(set.DeviceName, nullptr, ReportSettingsFile(PubShareInfo->SysIniDir));
    if (args.Has(QStringLiteral("--no-limits")))
        settings.Limits = {};
    const bool humidity = set.Model == ModelZR907B || set.Model == ModelZR907C;
    for (const TLimitOption &limit : kLimits) {
        if (!args.Has(QLatin1String(limit.Option)))
            continue;
        const std::optional<double> value = Number(args, limit.Option);
        if (!value)
            return exUsage;
        if (*value < limit.Min || *value > limit.Max) {
            PrintMessage(
                QStringLiteral("%1 is from %2 to %3").arg(QLatin1String(limit.Option)).arg(limit.Min).arg(limit.Max));
            return exRefused;
        }
        settings.Limits.*limit.Limit = std::round(*value * 10) / 10; // the dialog's tenths
    }
    if (!humidity) // a ZR907A measures no humidity: the dialog offers no such limits
        settings.Limits.HumiHigh = settings.Limits.HumiLow = std::nullopt;
    const TLangIniObj &lang = CliLang();
    TReportOptions options;
    options.Texts = LoadReportTexts(lang.LangFile);
    if (LimitsInverted(settings.Limits)) {
        PrintMessage(options.Texts.LimitsInverted);
        return exRefused;
    }
    if (args.Has(QStringLiteral("--energy"))) {
        const std::optional<double> energy = Number(args, "--energy");
        if (!energy)
            return exUsage;
        if (*energy < 1 || *energy > 1000) {
            PrintMessage(QStringLiteral("--energy is from 1 to 1000 kJ/mol"));
            return exRefused;
        }
        settings.ActivationEnergy = *energy;
    }

    options.Trip.Range = range;
    options.Trip.Limits = settings.Limits;
    options.Trip.ActivationEnergy = settings.ActivationEnergy;
    options.Title = args.Has(QStringLiteral("--title")) ? args.Value(QStringLiteral("--title")) : options.Texts.Title;
    options.Note = args.Value(QStringLiteral("--note"));
    options.IncludeSamples = args.Has(QStringLiteral("--samples"));
    options.Company = lang.ZRCopyright;
    options.Program = lang.SoftCaption;
    options.SourceName = QFileInfo(path).fileName();
    options.FileSha256 = fileSha256;
    // Checked once more: the report replaces a file that appeared meanwhile only once complete.
    if (RefuseExisting(pdf))
        return exCantCreate;
    const TReportStatus status = WriteTripReportPdf(pdf, set, options);
    if (!status.Ok()) {
        PrintMessage(options.Texts.WriteError + QLatin1Char(' ') + QDir::toNativeSeparators(pdf) + QLatin1Char(' ') +
                     status.Detail);
        return exIoErr;
    }
    PrintData(pdf + QLatin1Char('\n'));
    return exOk;
}
