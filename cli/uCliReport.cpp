// report: the trip report of a data set as a PDF, the one the window's Report... saves.
#include "uCliCommands.h"

#include "uCliDataOutputs.h"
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
#include <QJsonObject>
#include <QTemporaryDir>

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

const char *VerdictKey(TVerdict verdict)
{
    switch (verdict) {
    case TVerdict::Passed:
        return "passed";
    case TVerdict::Failed:
        return "failed";
    case TVerdict::NoLimits:
        return "no_limits";
    case TVerdict::NoData:
        break;
    }
    return "no_data";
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
    if (const int result = ParseRange(ctx, &range))
        return result;
    const QString pdf = args.Value(QStringLiteral("-o"));
    if (const int refused = CheckOutputs({{QStringLiteral("pdf"), pdf}}, ctx.Texts))
        return refused;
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

    // The figures the report prints: a range without samples is refused as export refuses it.
    const TTripReport figures(set, options);
    if (figures.Statistics().Count == 0) {
        PrintMessage(ctx.Texts.rangeEmpty);
        return exRefused;
    }

    // Standard output gets the PDF made in a private folder, whole or not at all.
    QTemporaryDir privateDir;
    const bool toStdout = IsStdStream(pdf);
    const QString target = toStdout ? privateDir.filePath(QStringLiteral("report.pdf")) : pdf;
    // Checked once more: the report replaces a file that appeared meanwhile only once complete.
    if (!toStdout && RefuseExisting(pdf))
        return exCantCreate;
    const TReportStatus status = WriteTripReportPdf(target, set, options);
    if (!status.Ok()) {
        PrintMessage(options.Texts.WriteError + QLatin1Char(' ') + QDir::toNativeSeparators(pdf) + QLatin1Char(' ') +
                     status.Detail);
        return exIoErr;
    }
    if (toStdout) {
        QFile made(target);
        if (!made.open(QIODevice::ReadOnly)) {
            PrintMessage(ctx.Texts.Format("cannotRead", {target, made.errorString()}));
            return exIoErr;
        }
        PrintData(made.readAll());
        return exOk;
    }
    if (ctx.Args.Json)
        PrintJson(QJsonObject{{"file", pdf},
                              {"source", path},
                              {"sha256", figures.Sha256()},
                              {"verdict", VerdictKey(figures.Statistics().Verdict)},
                              {"sample_count", figures.Statistics().Count}});
    else
        PrintData(Visible(pdf) + QLatin1Char('\n'));
    return exOk;
}
