// The commands that work on data sets: download (the exchange and the saving), show, export.
#include "uCliCommands.h"

#include "uCliDataOutputs.h"
#include "uCliOutput.h"
#include "uCliProgress.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uDataSetName.h"
#include "uDataStatistics.h"
#include "uLangIniObj.h"
#include "uLogFile.h"
#include "uTextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

namespace {

// A generated name carries the logger's name, which the logger itself reports: nothing in it
// may lead the file out of the chosen folder.
QString SafeFileName(QString name)
{
    // Slashes, backslashes and control characters each become "_", so a logger name such as "a/b"
    // yields the single file name "a_b".
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return name;
}

qint64 AnnouncedTotal(const QByteArray &reply)
{
    // Without the two head bytes or eight bytes in all, 0 is returned, meaning no total is known
    // yet.
    if (reply.size() < 8 || static_cast<uint8_t>(reply[0]) != 0xAB || static_cast<uint8_t>(reply[1]) != 0xCD)
        return 0;
    qint64 n = 0;
    // Bytes 7 down to 4 are read as a little-endian count, and 8 is added for the head. For
    // example, bytes 4 to 7 of 16, 0, 0, 0 give 16 + 8 = 24 bytes.
    for (int i = 7; i >= 4; --i)
        n = n * 256 + static_cast<uint8_t>(reply[i]);
    return n + 8;
}

// Standard input and the pipes the shell hands over by name cannot seek: they are read whole and
// decoded from memory. Everything else is a file, opened as the window opens it.
bool IsStream(const QString &path)
{
    static const QRegularExpression fd(QStringLiteral("^/dev/fd/[0-9]+$"));
    // Only "-", /dev/stdin and /dev/fd/N count as streams; every other path is opened as a file.
    return IsStdStream(path) || path == QLatin1String("/dev/stdin") || fd.match(path).hasMatch();
}

// The largest data set a logger holds (65 535 samples) with room to spare: a stream longer than
// this is not one (/dev/zero would otherwise fill the memory).
constexpr qint64 kStreamLimit = 16 * 1024 * 1024;

TLogFileContents ReadStream(const QString &path, QString *readError)
{
    QFile file;
    // "-" is read through the process's stdin; any other stream is opened by name.
    const bool opened = IsStdStream(path) ? file.open(stdin, QIODevice::ReadOnly)
                                          : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *readError = file.errorString();
        return {};
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // The stream is read in 64 KiB pieces until end of input. A read error gives an empty
        // result with the error text set.
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0) {
            *readError = file.errorString();
            return {};
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
        // Reading stops as soon as the limit is passed, without reading the rest, and the input is
        // reported as invalid.
        if (bytes.size() > kStreamLimit) {
            TLogFileContents refused;
            refused.Status.Error = TLogFileError::Invalid;
            refused.Status.Detail = QStringLiteral("longer than any data set");
            return refused;
        }
    }
    // The decoded set is named "stdin" when it came from "-".
    return DecodeLogFile(bytes, IsStdStream(path) ? QStringLiteral("stdin") : path);
}

// The first and last time among the samples in `range`.
std::pair<TDateTime, TDateTime> SpanOf(const TAnalyRec &set, const std::optional<TTimeRange> &range, int *count)
{
    // Both ends stay 0 when no sample is shown; DataSetHead then writes null for start and end.
    std::pair<TDateTime, TDateTime> span{0, 0};
    *count = 0;
    for (const TAnalyValueRec &sample : set.Values) {
        if (!IsSampleShown(sample, range))
            continue;
        // The first shown sample sets the start, and each shown sample overwrites the end, so the
        // end is the last one in stored order.
        if ((*count)++ == 0)
            span.first = sample.Time;
        span.second = sample.Time;
    }
    return span;
}

} // namespace

std::vector<TDataChannel> DataChannels(int model)
{
    // Celsius always comes first and Fahrenheit always last; humidity and dew point are added for
    // models B and C, pressure only for C. Model B thus gives temp_c, humidity, dew_point, temp_f.
    std::vector<TDataChannel> channels = {{"temp_c", &TLangIniObj::ChartSubTitleB, &TAnalyRec::MaxC, &TAnalyRec::MinC,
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

QJsonObject DataSetHead(const TAnalyRec &set, const QString &file, const std::optional<TTimeRange> &range)
{
    int count = 0;
    const auto [first, last] = SpanOf(set, range, &count);
    // sample_count, start and end count only the samples in `range`; with none, start and end are
    // null.
    return QJsonObject{{"file", file},
                       {"logger", DisplayName(set.DeviceName)},
                       {"model", ModelName(set.Model)},
                       {"sample_count", count},
                       {"start", count ? QJsonValue(IsoTime(first)) : QJsonValue()},
                       {"end", count ? QJsonValue(IsoTime(last)) : QJsonValue()}};
}

// Reads a data set as the window's Open does (standard input and pipes as streams); the message
// is printed on failure.
int OpenDataSet(const TCliContext &ctx, const QString &path, TAnalyRec *set, QByteArray *fileSha256)
{
    TLogFileContents contents;
    if (IsStream(path)) {
        QString readError;
        // A read failure is reported as exIoErr; a decoding failure falls through to the status
        // check below.
        contents = ReadStream(path, &readError);
        if (!readError.isEmpty()) {
            PrintMessage(ctx.Texts.Format("cannotRead", {path, readError}));
            return exIoErr;
        }
    } else {
        // A missing file is refused with exNoInput before OpenLogFile is tried.
        if (!QFileInfo::exists(path)) {
            PrintMessage(FormatText(ctx.Texts.fileMissing, {path}));
            return exNoInput;
        }
        contents = OpenLogFile(path);
    }
    switch (contents.Status.Error) {
    case TLogFileError::None:
        break;
    // A file that is not a data set is exDataErr with the general message; any other failure
    // prints its detail and is exNoInput.
    case TLogFileError::Invalid:
        PrintMessage(path + QStringLiteral(": ") + CliLang().logFileError);
        return exDataErr;
    default:
        PrintMessage(path + QStringLiteral(": ") + contents.Status.Detail);
        return exNoInput;
    }
    *set = std::move(contents.DataSet);
    // The digest is copied only when the caller asks for it.
    if (fileSha256)
        *fileSha256 = contents.Sha256;
    ComputeStatistics(*set); // what is stored describes the last view of it, not the file
    return exOk;
}

std::optional<TDateTime> ParseCliTime(const QString &text, bool endOfDay)
{
    // Accepts a date alone, or a date, a space or "T", and HH:mm or HH:mm:ss. Any other form is
    // nullopt.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}(?::\\d{2})?))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Date and time apart: together they would be a moment of the local time zone, and a time
    // the zone skips (a daylight-saving gap) would not exist.
    const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    // The pattern only checks digits, so a month or day that does not exist is refused here.
    if (!day.isValid())
        return std::nullopt;
    if (match.captured(2).isEmpty())
        return endOfDay ? EncodeDateTime(day.year(), day.month(), day.day(), 23, 59, 59, 999)
                        : EncodeDateTime(day.year(), day.month(), day.day(), 0, 0, 0);
    const QString clock = match.captured(2);
    const QTime time =
        QTime::fromString(clock, clock.size() == 5 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return EncodeDateTime(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
}

int ParseRange(const TCliContext &ctx, std::optional<TTimeRange> *range)
{
    const TCliArgs &args = ctx.Args;
    range->reset();
    if (args.Has(QStringLiteral("--from")) || args.Has(QStringLiteral("--to"))) {
        *range = TTimeRange{-1e9, 1e9};
        for (const auto &[option, endOfDay] :
             {std::pair{QStringLiteral("--from"), false}, std::pair{QStringLiteral("--to"), true}}) {
            if (!args.Has(option))
                continue;
            const std::optional<TDateTime> moment = ParseCliTime(args.Value(option), endOfDay);
            if (!moment) {
                PrintMessage(QStringLiteral("zr907: ") +
                             ctx.Texts.Format("rangeBadTime", {option, args.Value(option)}));
                return exUsage;
            }
            (endOfDay ? (*range)->End : (*range)->Start) = *moment;
        }
        // Equal bounds are allowed; only a start after the end is refused.
        if ((*range)->Start > (*range)->End) {
            PrintMessage(QStringLiteral("zr907: ") + ctx.Texts.rangeInverted);
            return exUsage;
        }
    }
    return exOk;
}

int RunDownload(const TCliContext &ctx)
{
    const QString out = ctx.Args.Value(QStringLiteral("-o"));
    QString folder, file;
    // Without -o the .log goes into the current folder. A path that is a folder or ends in "/" is
    // used as a folder (made later if missing); anything else, "-" included, is the file itself.
    if (!ctx.Args.Has(QStringLiteral("-o")))
        folder = QDir::currentPath() + QLatin1Char('/');
    else if (!IsStdStream(out) && (QFileInfo(out).isDir() || out.endsWith(QLatin1Char('/'))))
        folder = out.endsWith(QLatin1Char('/')) ? out : out + QLatin1Char('/'); // made when missing
    else
        file = out;
    const QList<TOutput> exports = RequestedOutputs(ctx.Args);
    // Every output is refused before anything is downloaded; each is checked again when written.
    if (const int refused =
            CheckOutputs(QList<TOutput>{{QStringLiteral("log"), file.isEmpty() ? folder : file}} + exports, ctx.Texts,
                         /*makesFolder=*/true))
        return refused;

    TCliSession session(ctx);
    if (const int result = session.Open())
        return result;
    TExchangeDriver &driver = session.Driver();
    TProgressBar bar(ctx);
    if (bar.Enabled())
        session.Host().OnStatus = [&] { bar.Update(driver.RxTotal, AnnouncedTotal(driver.RxBuffer)); };
    const int result = session.Exchange(pkDownloadData, [&] {
        driver.actDownLoadExecute();
        // actDownLoadExecute returns nothing; the request counts as sent when the driver waits for
        // a download reply with its timer running.
        return driver.Cmd.PendingKind == pkDownloadData && driver.tmr1.isActive();
    });
    // The bar is finished before the result is checked, so its line is closed on failure too.
    bar.Finish();
    if (result != exOk)
        return result;
    // A download that gave no data set ends with exNoInput and nothing is saved.
    if (!session.Host().DataSet) {
        PrintMessage(ctx.Texts.noSamples);
        return exNoInput;
    }

    // Named and kept as the data views keep a download, so the file is the one the window saves.
    const QString name = GeneratedSetName(session.Host().DataSet->DeviceName, QDateTime::currentDateTime());
    const TAnalyRec set = NamedDataSet(*session.Host().DataSet, name);
    QString path;
    if (IsStdStream(file)) {
        path = file;
        // With "-" the encoded set goes to stdout and no file is made.
        PrintData(EncodeLogFile(set));
    } else {
        if (file.isEmpty())
            QDir().mkpath(folder);
        path = file.isEmpty() ? QDir(folder).filePath(SafeFileName(name)) : file;
        const TLogFileStatus saved = SaveLogFile(path, set);
        switch (saved.Error) {
        case TLogFileError::None:
            break;
        // An existing file is never replaced, even though CheckOutputs already looked: it may have
        // appeared during the download.
        case TLogFileError::AlreadyExists:
            PrintMessage(FileExistsText() + QStringLiteral(" ") + QDir::toNativeSeparators(path));
            return exCantCreate;
        default:
            PrintMessage(FormatText(ctx.Texts.cannotWrite, {path, saved.Detail}));
            return exIoErr;
        }
    }
    // The exports take the .log's file name, so they refer to the same set; they are written
    // without a range.
    const int written = WriteOutputs(exports, set, QFileInfo(path).fileName(), std::nullopt, ctx.Texts);
    // The .log is kept whatever became of the exports: its path is told in any case.
    if (written != exOk && !IsStdStream(path))
        PrintMessage(ctx.Texts.Format("savedAs", {path}));
    // When stdout carries data, no summary follows, so that output stays only the data.
    if (IsStdStream(path) || AnyToStdout(exports))
        return written;
    if (ctx.Args.Json) {
        QJsonObject document = session.Head();
        MergeInto(&document, DataSetHead(set, path, std::nullopt));
        QJsonArray outputs;
        for (const TOutput &output : exports)
            outputs << QJsonObject{{"format", output.Format}, {"file", output.Path}};
        document.insert(QStringLiteral("outputs"), outputs);
        PrintJson(document);
    } else {
        PrintData(Visible(path) + QLatin1Char('\n'));
    }
    return written;
}

int RunShow(const TCliContext &ctx)
{
    // A missing operand gives an empty path, which OpenDataSet refuses as a missing file.
    const QString path = ctx.Args.Operands.value(0);
    TAnalyRec set;
    if (const int result = OpenDataSet(ctx, path, &set))
        return result;
    const TLangIniObj &lang = CliLang();
    const std::vector<TDataChannel> channels = DataChannels(set.Model);
    // A stream is named as given ("-", /dev/fd/N), a file by its name without the folder.
    const QString fileName = IsStream(path) ? path : QFileInfo(path).fileName();
    if (ctx.Args.Json) {
        QJsonObject statistics;
        for (const TDataChannel &channel : channels)
            statistics.insert(QLatin1String(channel.Key), QJsonObject{{"max", JsonNumber(set.*channel.Max)},
                                                                      {"min", JsonNumber(set.*channel.Min)},
                                                                      {"mean", JsonNumber(set.*channel.Avg)}});
        QJsonObject document = DataSetHead(set, fileName, std::nullopt);
        document.insert(QStringLiteral("statistics"), statistics);
        PrintJson(document);
        return exOk;
    }
    const TCliTexts &t = ctx.Texts;
    QList<QPair<QString, QString>> fields = {
        {t.showFile, fileName},
        {t.showLogger, DisplayName(set.DeviceName)},
        {t.showModel, ModelName(set.Model)},
        {t.showSamples, QString::number(set.Values.size())},
        {t.showStart, TimeText(set.StartTime)},
        {t.showEnd, TimeText(set.EndTime)},
    };
    for (const TDataChannel &channel : channels)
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
    // Export without any output option is a usage error.
    if (outputs.isEmpty()) {
        PrintMessage(QStringLiteral("zr907: ") + ctx.Texts.outputNeeded);
        return exUsage;
    }
    std::optional<TTimeRange> range;
    if (const int result = ParseRange(ctx, &range))
        return result;
    // The range and the outputs are checked before the data set is read, so a mistake on the
    // command line costs no read.
    if (const int refused = CheckOutputs(outputs, ctx.Texts))
        return refused;
    const QString path = ctx.Args.Operands.value(0);
    TAnalyRec set;
    if (const int result = OpenDataSet(ctx, path, &set))
        return result;
    // A range that selects no sample is refused with exRefused before any file is written.
    const bool any = std::any_of(set.Values.begin(), set.Values.end(),
                                 [&](const TAnalyValueRec &sample) { return IsSampleShown(sample, range); });
    if (!any) {
        PrintMessage(ctx.Texts.rangeEmpty);
        return exRefused;
    }
    const QString fileName = IsStream(path) ? path : QFileInfo(path).fileName();
    if (const int written = WriteOutputs(outputs, set, fileName, range, ctx.Texts))
        return written;
    // The JSON summary is printed only when no output took stdout.
    if (ctx.Args.Json && !AnyToStdout(outputs)) {
        QJsonObject document = DataSetHead(set, fileName, range);
        QJsonArray files;
        for (const TOutput &output : outputs)
            files << QJsonObject{{"format", output.Format}, {"file", output.Path}};
        document.insert(QStringLiteral("outputs"), files);
        PrintJson(document);
    }
    return exOk;
}
