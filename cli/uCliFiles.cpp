// The commands that work on data sets: download (the exchange and the saving), show, export.
#include "uCliCommands.h"

#include "uCliOutput.h"
#include "uCliProgress.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uDataExport.h"
#include "uDataSetName.h"
#include "uDataStatistics.h"
#include "uLangIniObj.h"
#include "uLogFile.h"
#include "uPubShareInfo.h"
#include "uTextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// The channels a model records, with their statistics in the data set.
struct TChannel
{
    const char *Key;
    QString TLangIniObj::*Caption;
    double TAnalyRec::*Max;
    double TAnalyRec::*Min;
    double TAnalyRec::*Avg;
    double TAnalyValueRec::*Value;
};

std::vector<TChannel> Channels(int model)
{
    std::vector<TChannel> channels = {{"temp_c", &TLangIniObj::ChartSubTitleB, &TAnalyRec::MaxC, &TAnalyRec::MinC,
                                       &TAnalyRec::AvgC, &TAnalyValueRec::TempC}};
    if (model == ModelZR907B || model == ModelZR907C) {
        channels.push_back({"humidity", &TLangIniObj::ChartSubTitleC, &TAnalyRec::MaxRH, &TAnalyRec::MinRH,
                            &TAnalyRec::AvgRH, &TAnalyValueRec::Humidity});
        channels.push_back({"dew_point", &TLangIniObj::ChartSubTitleD, &TAnalyRec::MaxDP, &TAnalyRec::MinDP,
                            &TAnalyRec::AvgDP, &TAnalyValueRec::DewPoint});
    }
    if (model == ModelZR907C)
        channels.push_back({"pressure", &TLangIniObj::ChartSubTitleE, &TAnalyRec::MaxP, &TAnalyRec::MinP,
                            &TAnalyRec::AvgP, &TAnalyValueRec::Pressure});
    channels.push_back({"temp_f", &TLangIniObj::ChartSubTitleF, &TAnalyRec::MaxF, &TAnalyRec::MinF, &TAnalyRec::AvgF,
                        &TAnalyValueRec::TempF});
    return channels;
}

// The samples as JSON for programs: one object per sample, only the model's channels, values
// with the one decimal the data list shows. Written by hand: 65 535 samples in one document.
QByteArray ExportJson(const TAnalyRec &set, const QString &name, const std::optional<TTimeRange> &range)
{
    const std::vector<TChannel> channels = Channels(set.Model);
    QByteArray head =
        QJsonDocument(
            QJsonObject{{"file", name}, {"logger", QString::fromUtf8(set.DeviceName)}, {"model", ModelName(set.Model)}})
            .toJson(QJsonDocument::Compact);
    head.chop(1); // the closing brace: the samples follow
    QByteArray out = head + ",\"samples\":[";
    out.reserve(out.size() + static_cast<qsizetype>(set.Values.size()) * 110);
    bool first = true;
    for (const TAnalyValueRec &sample : set.Values) {
        if (!IsSampleShown(sample, range))
            continue;
        out += first ? "\n{\"time\":\"" : ",\n{\"time\":\"";
        first = false;
        out += TimeText(sample.Time).toLatin1();
        out += '"';
        for (const TChannel &channel : channels) {
            out += ",\"";
            out += channel.Key;
            out += "\":";
            out += FormatFloat0_0(sample.*channel.Value).toLatin1();
        }
        out += '}';
    }
    out += "\n]}\n";
    return out;
}

// The files --csv, --txt and --json name, in that order; "-" is stdout (JSON only).
struct TOutput
{
    const char *Option;
    QString Path;
};

QList<TOutput> RequestedOutputs(const TCliArgs &args)
{
    QList<TOutput> outputs;
    for (const char *option : {"--csv", "--txt", "--json"})
        if (args.Has(QLatin1String(option)))
            outputs << TOutput{option, args.Value(QLatin1String(option))};
    return outputs;
}

// Refuses, before any work, an output that exists or that names stdout for a format other
// than JSON, or two outputs on one path.
int CheckOutputs(const QList<TOutput> &outputs)
{
    QStringList paths;
    for (const TOutput &output : outputs) {
        if (output.Path == QLatin1String("-")) {
            if (QLatin1String(output.Option) != QLatin1String("--json")) {
                PrintMessage(QStringLiteral("zr907: %1 writes a file, not stdout").arg(QLatin1String(output.Option)));
                return exUsage;
            }
            continue;
        }
        if (paths.contains(output.Path)) {
            PrintMessage(QStringLiteral("zr907: two outputs go to %1").arg(output.Path));
            return exUsage;
        }
        paths << output.Path;
        if (RefuseExisting(output.Path))
            return exCantCreate;
    }
    return exOk;
}

// Writes every output: CSV and text exactly as the window exports its data list (its captions
// in the language of this run; readings with "." whatever the locale), JSON for programs.
int WriteOutputs(const QList<TOutput> &outputs, const TAnalyRec &set, const QString &name,
                 const std::optional<TTimeRange> &range, const TCliTexts &texts)
{
    for (const TOutput &output : outputs) {
        QByteArray bytes;
        if (QLatin1String(output.Option) == QLatin1String("--json")) {
            bytes = ExportJson(set, name, range);
        } else {
            TDataRows rows(DataListCaptions(PubShareInfo ? PubShareInfo->LangCode : 0, &CliLang()), set, range);
            rows.SetDecimalSeparator(QLatin1Char('.'));
            bytes = EncodeExport(rows, QLatin1String(output.Option) == QLatin1String("--csv") ? TExportFormat::Csv
                                                                                              : TExportFormat::Text);
        }
        if (const int written = WriteNewFile(output.Path, bytes, texts))
            return written;
    }
    return exOk;
}

// A generated name carries the logger's name, which the logger itself reports: nothing in it
// may lead the file out of the chosen folder.
QString SafeFileName(QString name)
{
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return name;
}

qint64 AnnouncedTotal(const QByteArray &reply)
{
    if (reply.size() < 8 || static_cast<uint8_t>(reply[0]) != 0xAB || static_cast<uint8_t>(reply[1]) != 0xCD)
        return 0;
    qint64 n = 0;
    for (int i = 7; i >= 4; --i)
        n = n * 256 + static_cast<uint8_t>(reply[i]);
    return n + 8;
}

} // namespace

// Reads a data set as the window's Open does; the message is printed on failure.
int OpenDataSet(const TCliContext &ctx, const QString &path, TAnalyRec *set, QByteArray *fileSha256)
{
    if (!QFileInfo::exists(path)) {
        PrintMessage(FormatText(ctx.Texts.fileMissing, {path}));
        return exNoInput;
    }
    TLogFileContents contents = OpenLogFile(path);
    switch (contents.Status.Error) {
    case TLogFileError::None:
        break;
    case TLogFileError::Invalid:
        PrintMessage(path + QStringLiteral(": ") + CliLang().logFileError);
        return exDataErr;
    default:
        PrintMessage(path + QStringLiteral(": ") + contents.Status.Detail);
        return exNoInput;
    }
    *set = std::move(contents.DataSet);
    if (fileSha256)
        *fileSha256 = contents.Sha256;
    ComputeStatistics(*set); // what is stored describes the last view of it, not the file
    return exOk;
}

static std::optional<TDateTime> ParseTime(const QString &text, bool endOfDay)
{
    static const char *const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm",
                                          "yyyy-MM-ddTHH:mm"};
    for (const char *format : formats) {
        const QDateTime moment = QDateTime::fromString(text.trimmed(), QLatin1String(format));
        if (moment.isValid())
            return EncodeDateTime(moment.date().year(), moment.date().month(), moment.date().day(),
                                  moment.time().hour(), moment.time().minute(), moment.time().second());
    }
    const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return endOfDay ? EncodeDateTime(day.year(), day.month(), day.day(), 23, 59, 59, 999)
                    : EncodeDateTime(day.year(), day.month(), day.day(), 0, 0, 0);
}

int ParseRange(const TCliArgs &args, std::optional<TTimeRange> *range)
{
    range->reset();
    if (args.Has(QStringLiteral("--from")) || args.Has(QStringLiteral("--to"))) {
        *range = TTimeRange{-1e9, 1e9};
        for (const auto &[option, endOfDay] :
             {std::pair{QStringLiteral("--from"), false}, std::pair{QStringLiteral("--to"), true}}) {
            if (!args.Has(option))
                continue;
            const std::optional<TDateTime> moment = ParseTime(args.Value(option), endOfDay);
            if (!moment) {
                PrintMessage(QStringLiteral("zr907: %1 takes a time as yyyy-MM-dd[ HH:mm[:ss]], not %2")
                                 .arg(option, args.Value(option)));
                return exUsage;
            }
            (endOfDay ? (*range)->End : (*range)->Start) = *moment;
        }
        if ((*range)->Start > (*range)->End) {
            PrintMessage(QStringLiteral("zr907: --from is later than --to"));
            return exUsage;
        }
    }
    return exOk;
}

int RunDownload(const TCliContext &ctx)
{
    const QString out = ctx.Args.Value(QStringLiteral("-o"));
    QString folder, file;
    if (!ctx.Args.Has(QStringLiteral("-o")))
        folder = QDir::currentPath();
    else if (QFileInfo(out).isDir() || out.endsWith(QLatin1Char('/')))
        folder = out; // made when missing, as the window makes its data folder
    else
        file = out;
    // Refused before anything is downloaded; checked again when writing.
    if (!file.isEmpty() && RefuseExisting(file))
        return exCantCreate;
    const QList<TOutput> outputs = RequestedOutputs(ctx.Args);
    if (const int refused = CheckOutputs(outputs))
        return refused;
    const bool jsonToStdout = ctx.Args.Value(QStringLiteral("--json")) == QLatin1String("-");

    TCliSession session(ctx.Texts, ctx.Args.Port);
    if (const int result = session.Open())
        return result;
    TExchangeDriver &driver = session.Driver();
    TProgressBar bar;
    if (bar.Enabled())
        session.Host().OnStatus = [&] { bar.Update(driver.RxTotal, AnnouncedTotal(driver.RxBuffer)); };
    const int result = session.Exchange(pkDownloadData, [&] {
        driver.actDownLoadExecute();
        return driver.Cmd.PendingKind == pkDownloadData && driver.tmr1.isActive();
    });
    bar.Finish();
    if (result != exOk)
        return result;
    if (!session.Host().DataSet) {
        PrintMessage(ctx.Texts.noSamples);
        return exOk;
    }

    // Named and kept as the data views keep a download, so the file is the one the window saves.
    const QString name = GeneratedSetName(session.Host().DataSet->DeviceName, QDateTime::currentDateTime());
    const TAnalyRec set = NamedDataSet(*session.Host().DataSet, name);
    if (file.isEmpty())
        QDir().mkpath(folder);
    const QString path = file.isEmpty() ? QDir(folder).filePath(SafeFileName(name)) : file;
    const TLogFileStatus saved = SaveLogFile(path, set);
    switch (saved.Error) {
    case TLogFileError::None:
        break;
    case TLogFileError::AlreadyExists:
        PrintMessage(FileExistsText() + QStringLiteral(" ") + QDir::toNativeSeparators(path));
        return exCantCreate;
    default:
        PrintMessage(FormatText(ctx.Texts.cannotWrite, {path, saved.Detail}));
        return exIoErr;
    }
    if (const int written = WriteOutputs(outputs, set, QFileInfo(path).fileName(), std::nullopt, ctx.Texts))
        return written;
    if (jsonToStdout)
        return exOk;
    if (ctx.Args.Json)
        PrintJson(QJsonObject{{"file", path},
                              {"logger", QString::fromUtf8(set.DeviceName)},
                              {"model", ModelName(set.Model)},
                              {"samples", static_cast<qint64>(set.Values.size())},
                              {"start", TimeText(set.StartTime)},
                              {"end", TimeText(set.EndTime)}});
    else
        PrintData(path + QLatin1Char('\n'));
    return exOk;
}

int RunShow(const TCliContext &ctx)
{
    const QString path = ctx.Args.Operands.value(0);
    TAnalyRec set;
    if (const int result = OpenDataSet(ctx, path, &set))
        return result;
    const TLangIniObj &lang = CliLang();
    const std::vector<TChannel> channels = Channels(set.Model);
    if (ctx.Args.Json) {
        QJsonObject statistics;
        for (const TChannel &channel : channels)
            statistics.insert(
                QLatin1String(channel.Key),
                QJsonObject{{"max", set.*channel.Max}, {"min", set.*channel.Min}, {"mean", set.*channel.Avg}});
        PrintJson(QJsonObject{{"file", QFileInfo(path).fileName()},
                              {"logger", QString::fromUtf8(set.DeviceName)},
                              {"model", ModelName(set.Model)},
                              {"samples", static_cast<qint64>(set.Values.size())},
                              {"start", TimeText(set.StartTime)},
                              {"end", TimeText(set.EndTime)},
                              {"statistics", statistics}});
        return exOk;
    }
    const TCliTexts &t = ctx.Texts;
    QList<QPair<QString, QString>> fields = {
        {t.showFile, QFileInfo(path).fileName()}, {t.showLogger, QString::fromUtf8(set.DeviceName)},
        {t.showModel, ModelName(set.Model)},      {t.showSamples, QString::number(set.Values.size())},
        {t.showStart, TimeText(set.StartTime)},   {t.showEnd, TimeText(set.EndTime)},
    };
    for (const TChannel &channel : channels)
        fields << qMakePair(lang.*channel.Caption, QStringLiteral("%1 %2  %3 %4  %5 %6")
                                                       .arg(t.showMax, FormatFloat0_0(set.*channel.Max))
                                                       .arg(t.showMin, FormatFloat0_0(set.*channel.Min))
                                                       .arg(t.showMean, QString::number(set.*channel.Avg, 'f', 2)));
    PrintFields(fields);
    return exOk;
}

int RunExport(const TCliContext &ctx)
{
    const QList<TOutput> outputs = RequestedOutputs(ctx.Args);
    if (outputs.isEmpty()) {
        PrintMessage(QStringLiteral("zr907: export needs an output: --csv FILE, --txt FILE or --json FILE"));
        return exUsage;
    }
    std::optional<TTimeRange> range;
    if (const int result = ParseRange(ctx.Args, &range))
        return result;
    if (const int refused = CheckOutputs(outputs))
        return refused;
    const QString path = ctx.Args.Operands.value(0);
    TAnalyRec set;
    if (const int result = OpenDataSet(ctx, path, &set))
        return result;
    const bool any = std::any_of(set.Values.begin(), set.Values.end(),
                                 [&](const TAnalyValueRec &sample) { return IsSampleShown(sample, range); });
    if (!any) {
        PrintMessage(QStringLiteral("No Data Need to Export!"));
        return exRefused;
    }
    return WriteOutputs(outputs, set, QFileInfo(path).fileName(), range, ctx.Texts);
}
