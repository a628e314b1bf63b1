// zr907 archive list|get|import|verify|sign and zr907 audit, and the archive steps of the
// other commands.
#include "uCliArchive.h"

#include "uArchive.h"
#include "uArchiveRecorder.h"
#include "uExchangeDriver.h"
#include "uArchiveSetInfo.h"
#include "uCliOutput.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uComPortBasic.h"
#include "uLogFile.h"
#include "uPubShareInfo.h"
#include "uReportLimits.h"
#include "uTextFormat.h"
#include "zr907_version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

// Gives the SHA-256 of `bytes` as lowercase hex text, the form the audit rows carry for both a
// source .log file and each file written from it.
QString Sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString LocationOf(const TCliArgs &args)
{
    // `--archive` names the archive outright. Without it the default location is derived from the
    // data folder, or from the current directory when no shared program information is loaded.
    // Every archive step below opens the archive through this, so one run writes to a single
    // archive.
    if (args.Has(QStringLiteral("--archive")))
        return args.Value(QStringLiteral("--archive"));
    return DefaultArchiveLocation(PubShareInfo ? PubShareInfo->Paths.DataDir : QDir::currentPath());
}

// --from and --to of the list (the logger's clock) as the archive compares them.
int SampleRange(const TCliArgs &args, TArchiveSetFilter *filter)
{
    std::optional<TTimeRange> range;
    // A malformed range comes back as ParseRange's nonzero code, which is returned unchanged.
    // Otherwise only the bounds the user actually gave are set: `--from` alone leaves `To` as it
    // was, even though the parsed range also has an end.
    if (const int result = ParseRange(args, &range))
        return result;
    if (range && args.Has(QStringLiteral("--from")))
        filter->From = ArchiveSampleTime(range->Start);
    if (range && args.Has(QStringLiteral("--to")))
        filter->To = ArchiveSampleTime(range->End);
    return exOk;
}

// --from and --to of the audit trail: this computer's local time, compared in UTC.
int AuditRange(const TCliArgs &args, TAuditFilter *filter)
{
    std::optional<TTimeRange> range;
    if (const int result = ParseRange(args, &range))
        return result;
    // The parsed moment is a wall-clock time without a zone, so it is first given this computer's
    // zone and then converted. For example, 12:00 local on a machine at UTC+2 becomes
    // 10:00:00.000Z, in the same UTC form as the trail's own time stamps.
    auto utc = [](TDateTime local) {
        QDateTime moment = DateTimeToQt(local);
        moment.setTimeZone(QTimeZone::systemTimeZone());
        return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    };
    if (range && args.Has(QStringLiteral("--from")))
        filter->From = utc(range->Start);
    if (range && args.Has(QStringLiteral("--to")))
        filter->To = utc(range->End);
    return exOk;
}

QJsonObject SetJson(const TArchiveSetRow &row)
{
    // Channels are matched to keys by position: the first is temperature, the second humidity, the
    // third pressure. A channel that was not measured adds no key, so `statistics` can be an empty
    // object.
    static const char *const channelKeys[] = {"temp_c", "humidity", "pressure"};
    QJsonObject statistics;
    for (size_t i = 0; i < row.Info.Channels.size(); ++i) {
        const TArchiveChannel &channel = row.Info.Channels[i];
        if (channel.Measured)
            statistics.insert(QLatin1String(channelKeys[i]),
                              QJsonObject{{"min", channel.Min}, {"max", channel.Max}, {"mean", channel.Mean}});
    }
    // This is one archived set as `archive list --json` prints it, with its statistics, its
    // limits, its verdict, who stored it and its signatures.
    return QJsonObject{{"id", row.Id},
                       {"sha256", row.Sha256},
                       {"size", row.Size},
                       {"logger", row.Info.LoggerName},
                       {"model", ModelName(row.Info.Model)},
                       {"id_serial", row.Info.IdSerial},
                       {"start", row.Info.FirstSample},
                       {"end", row.Info.LastSample},
                       {"samples", row.Info.Count},
                       {"interval", row.Info.IntervalSeconds},
                       {"statistics", statistics},
                       {"limits", row.Info.Limits},
                       {"verdict", row.Info.Verdict},
                       {"origin", row.Info.Origin},
                       {"user", row.StoredBy},
                       {"computer", row.Computer},
                       {"program", row.Program},
                       {"stored", row.StoredUtc},
                       {"signatures", row.Signatures}};
}

QJsonObject AuditJson(const TAuditRow &row)
{
    // `Details` is kept as JSON text and parsed back here. Text that is not a JSON object ends up
    // as an empty object rather than a failure.
    return QJsonObject{{"seq", row.Seq},
                       {"time", row.AtUtc},
                       {"user", row.User},
                       {"computer", row.Computer},
                       {"program", row.Program},
                       {"logger", row.LoggerName},
                       {"id_serial", row.IdSerial},
                       {"event", row.Event},
                       {"sha256", row.SetSha256},
                       {"details", QJsonDocument::fromJson(row.Details.toUtf8()).object()},
                       {"hash", row.Hash}};
}

// `key` is the first operand, or an empty string when none was given. When no set matches, the
// archive's own error is printed and the caller turns the empty result into exNoInput.
std::optional<TArchiveSetRow> FindOrSay(TArchive &archive, const QString &key)
{
    std::optional<TArchiveSetRow> row = archive.FindSet(key);
    if (!row)
        PrintMessage(archive.Error());
    return row;
}

// Limits in force for a file brought in: those last used for the logger in a report.
TAlarmLimits ImportLimits(const TAnalyRec &set)
{
    // Without shared program information there is no settings folder to read, so the imported set
    // gets no limits. The same happens when no report settings were ever kept for this logger's
    // name.
    if (!PubShareInfo)
        return {};
    const auto kept = LoadReportSettings(ReportSettingsFile(PubShareInfo->SysIniDir), set.DeviceName);
    return kept ? kept->Limits : TAlarmLimits{};
}

} // namespace

bool CliArchiveEnabled(const TCliArgs &args)
{
    // Every archive step in this file checks this first, so `--no-archive` turns all of them into
    // a no-op that reports success.
    return !args.Has(QStringLiteral("--no-archive"));
}

std::unique_ptr<TArchive> OpenCliArchive(const TCliContext &ctx)
{
    QString error;
    // The actor stamps each row this run writes with the program's name and version. When opening
    // fails, its error text is shown inside the localized "archive unavailable" message.
    auto archive =
        TArchive::Open(LocationOf(ctx.Args),
                       TArchiveActor::Current(QStringLiteral("zr907"), QStringLiteral(ZR907_VERSION_TEXT)), &error);
    if (!archive)
        PrintMessage(FormatText(ctx.Texts.archiveUnavailable, {error}));
    return archive;
}

int ArchiveDownload(const TCliContext &ctx, const QString &path, const QByteArray &image, const TAnalyRec &set,
                    const TDeviceInfo &info)
{
    // With the archive turned off, the download counts as complete once the file is saved.
    if (!CliArchiveEnabled(ctx.Args))
        return exOk;
    // The file has already been written by this point, so a failure is reported as temporary
    // (exTempFail), naming the saved path in native form together with the reason.
    auto notArchived = [&](const QString &why) {
        PrintMessage(FormatText(ctx.Texts.notArchived, {QDir::toNativeSeparators(path), why}));
        return exTempFail;
    };
    QString error;
    auto archive =
        TArchive::Open(LocationOf(ctx.Args),
                       TArchiveActor::Current(QStringLiteral("zr907"), QStringLiteral(ZR907_VERSION_TEXT)), &error);
    if (!archive)
        return notArchived(error);
    // The logger's alarm limits are attached only when the device information describes the same
    // logger as the downloaded set. Otherwise the set is described with empty limits rather than
    // with another logger's limits.
    const TArchiveSetInfo described =
        DescribeDataSet(set, SameDevice(info, set.DeviceName) ? LimitsFromDeviceInfo(info) : TAlarmLimits{},
                        info.IdSerial, QStringLiteral("download"));
    if (!archive->StoreSet(image, described))
        return notArchived(archive->Error());
    return exOk;
}

std::unique_ptr<TArchiveRecorder> AttachRecorder(const TCliContext &ctx, TExchangeDriver &driver)
{
    if (!CliArchiveEnabled(ctx.Args))
        return nullptr;
    auto recorder = std::make_unique<TArchiveRecorder>(
        LocationOf(ctx.Args), TArchiveActor::Current(QStringLiteral("zr907"), QStringLiteral(ZR907_VERSION_TEXT)));
    const TCliTexts &texts = ctx.Texts;
    // The callback holds a reference to `ctx.Texts`, so those texts must outlive the recorder.
    recorder->OnFailure = [&texts](const QString &event, const QString &error) {
        PrintMessage(FormatText(texts.notAudited, {event, error}));
    };
    // The driver receives only a raw pointer to the recorder. The caller must keep the returned
    // pointer alive for as long as the driver may report changes.
    driver.ChangeObserver = recorder.get();
    return recorder;
}

int AuditedResult(int result, const TArchiveRecorder *recorder)
{
    // A failed command keeps its own code. Only a success is downgraded: for example, exOk with a
    // recorder that failed becomes exTempFail.
    return result == exOk && recorder && recorder->Failed() ? exTempFail : result;
}

QStringList ArchivedSignatures(const TCliContext &ctx, const QString &path)
{
    if (!CliArchiveEnabled(ctx.Args))
        return {};
    QFile file(path);
    // The archive is opened without an error out-parameter and nothing is printed. An archive or
    // file that cannot be opened simply yields no signatures, and the report goes ahead without
    // them.
    auto archive = TArchive::Open(LocationOf(ctx.Args),
                                  TArchiveActor::Current(QStringLiteral("zr907"), QStringLiteral(ZR907_VERSION_TEXT)));
    if (!archive || !file.open(QIODevice::ReadOnly))
        return {};
    return archive->SignatureLines(file.readAll());
}

// Each event opens the archive on its own. The message names the archive's error when the append
// failed, or the open error when the archive could not be opened at all.
int RecordAudit(const TCliContext &ctx, const TAuditEvent &event)
{
    if (!CliArchiveEnabled(ctx.Args))
        return exOk;
    QString error;
    auto archive =
        TArchive::Open(LocationOf(ctx.Args),
                       TArchiveActor::Current(QStringLiteral("zr907"), QStringLiteral(ZR907_VERSION_TEXT)), &error);
    if (archive && archive->Append(event))
        return exOk;
    PrintMessage(FormatText(ctx.Texts.notAudited, {event.Event, archive ? archive->Error() : error}));
    return exTempFail;
}

int RecordFilesWritten(const TCliContext &ctx, const QString &event, const TAnalyRec &set, const QString &source,
                       const QStringList &files)
{
    // A file that cannot be read is hashed as empty bytes instead of stopping the recording.
    auto fileSha = [](const QString &path) {
        QFile file(path);
        return Sha256Hex(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    };
    int result = exOk;
    // Each written file gets an audit row of its own, carrying its file name, its hash and the
    // source's hash. An empty list records nothing and returns exOk. Any failure leaves the result
    // at RecordAudit's failure code, and the remaining files are still recorded.
    for (const QString &path : files) {
        TAuditEvent audit;
        audit.LoggerName = QString::fromUtf8(set.DeviceName);
        audit.Event = event;
        audit.SetSha256 = fileSha(source);
        audit.Details = {{QStringLiteral("file"), QFileInfo(path).fileName()},
                         {QStringLiteral("sha256"), fileSha(path)},
                         {QStringLiteral("source"), QFileInfo(source).fileName()}};
        if (const int recorded = RecordAudit(ctx, audit))
            result = recorded;
    }
    return result;
}

namespace {

// Lists what `list` reads from this run's archive: a JSON array, or a line of tab-separated
// fields per row.
template <typename List, typename ToJson, typename ToFields>
int PrintListed(const TCliContext &ctx, List &&list, ToJson &&toJson, ToFields &&toFields)
{
    // Sets and audit rows share this path. Opening the archive fails with exUnavailable, while a
    // failed listing prints the archive's error and returns exIoErr.
    auto archive = OpenCliArchive(ctx);
    if (!archive)
        return exUnavailable;
    bool ok = false;
    const auto rows = list(*archive, &ok);
    if (!ok) {
        PrintMessage(archive->Error());
        return exIoErr;
    }
    // With `--json` the output is always an array, even with no rows. Text mode prints one
    // tab-separated line per row.
    if (ctx.Args.Json) {
        QJsonArray array;
        for (const auto &row : rows)
            array << toJson(row);
        PrintJson(array);
        return exOk;
    }
    QString text;
    for (const auto &row : rows)
        text += toFields(row).join(QLatin1Char('\t')) + QLatin1Char('\n');
    PrintData(text);
    return exOk;
}

} // namespace

int RunArchiveList(const TCliContext &ctx)
{
    TArchiveSetFilter filter;
    filter.LoggerName = ctx.Args.Value(QStringLiteral("--logger"));
    filter.Verdict = ctx.Args.Value(QStringLiteral("--verdict"));
    // The verdict is checked only when `--verdict` was given; without it, `filter.Verdict` stays
    // as `Value` returned it.
    if (ctx.Args.Has(QStringLiteral("--verdict")) && filter.Verdict != QLatin1String("pass") &&
        filter.Verdict != QLatin1String("fail") && filter.Verdict != QLatin1String("none")) {
        PrintMessage(QStringLiteral("zr907: --verdict is pass, fail or none, not %1").arg(filter.Verdict));
        return exUsage;
    }
    if (const int result = SampleRange(ctx.Args, &filter))
        return result;
    // The listing lambda captures `filter` by reference, so the range set by SampleRange above is
    // included.
    return PrintListed(
        ctx, [&](TArchive &archive, bool *ok) { return archive.ListSets(filter, ok); }, SetJson,
        [](const TArchiveSetRow &row) {
            return QStringList{QString::number(row.Id), row.Info.LoggerName, ModelName(row.Info.Model),
                               row.Info.FirstSample,    row.Info.LastSample, QString::number(row.Info.Count),
                               row.Info.Verdict,        row.StoredBy,        row.StoredUtc};
        });
}

int RunArchiveGet(const TCliContext &ctx)
{
    // An output file is required. The name "-" is handled apart: it is not checked for an existing
    // file, and no path is printed afterwards. Other names that already exist are refused before
    // the archive is even opened.
    if (!ctx.Args.Has(QStringLiteral("-o"))) {
        PrintMessage(QStringLiteral("zr907: archive get needs its output file: -o FILE.log"));
        return exUsage;
    }
    const QString out = ctx.Args.Value(QStringLiteral("-o"));
    if (out != QLatin1String("-") && RefuseExisting(out))
        return exCantCreate;
    auto archive = OpenCliArchive(ctx);
    if (!archive)
        return exUnavailable;
    const auto row = FindOrSay(*archive, ctx.Args.Operands.value(0));
    if (!row)
        return exNoInput;
    // The row was found but its stored bytes could not be produced, which is reported as a data
    // error.
    const std::optional<QByteArray> image = archive->SetImage(row->Id);
    if (!image) {
        PrintMessage(archive->Error());
        return exDataErr;
    }
    if (const int written = WriteNewFile(out, *image, ctx.Texts))
        return written;
    if (out != QLatin1String("-"))
        PrintData(out + QLatin1Char('\n'));
    return exOk;
}

int RunArchiveImport(const TCliContext &ctx)
{
    auto archive = OpenCliArchive(ctx);
    if (!archive)
        return exUnavailable;
    int result = exOk;
    QJsonArray list;
    QString text;
    // Each file is handled on its own. An unreadable file sets exNoInput and an unparsable one
    // sets exDataErr, and either way the loop moves on. A later success does not clear the code,
    // so the last failure is what the run returns.
    for (const QString &path : ctx.Args.Operands) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            PrintMessage(FormatText(ctx.Texts.fileMissing, {path}));
            result = exNoInput;
            continue;
        }
        const QByteArray image = file.readAll();
        QString why;
        const std::optional<TAnalyRec> set = DataSetFromImage(image, &why);
        if (!set) {
            PrintMessage(QStringLiteral("%1: %2").arg(path, why));
            result = exDataErr;
            continue;
        }
        // An imported set has no device information, so its serial is left empty and its origin is
        // recorded as "import".
        const auto stored = archive->StoreSet(image, DescribeDataSet(*set, ImportLimits(*set), {}, "import"));
        if (!stored) {
            PrintMessage(FormatText(ctx.Texts.notArchived, {path, archive->Error()}));
            // The run returns at once here, so the summary of files already stored in this run is
            // never printed.
            return exTempFail; // the archive is gone: the rest cannot be stored either
        }
        // `Added` is false when the archive already held the set, and the text line then reads
        // "already archived" instead of "new".
        list << QJsonObject{{"file", path}, {"id", stored->Id}, {"sha256", stored->Sha256}, {"new", stored->Added}};
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(path, QString::number(stored->Id),
                         stored->Added ? QStringLiteral("new") : QStringLiteral("already archived"));
    }
    if (ctx.Args.Json)
        PrintJson(list);
    else
        PrintData(text);
    return result;
}

int RunArchiveVerify(const TCliContext &ctx)
{
    auto archive = OpenCliArchive(ctx);
    if (!archive)
        return exUnavailable;
    const std::optional<TArchiveVerdict> verdict = archive->Verify();
    if (!verdict) {
        PrintMessage(archive->Error());
        return exIoErr;
    }
    // In JSON mode the object is printed even when a mismatch was found. The localized message and
    // exDataErr then follow, so the mismatch appears in both outputs.
    if (ctx.Args.Json) {
        QJsonObject out{{"ok", verdict->Ok()}, {"audit_rows", verdict->AuditRows}, {"sets", verdict->Sets}};
        if (!verdict->Ok())
            out.insert(
                QStringLiteral("mismatch"),
                QJsonObject{{"kind", verdict->ProblemKind}, {"id", verdict->ProblemId}, {"message", verdict->Problem}});
        PrintJson(out);
    }
    if (!verdict->Ok()) {
        PrintMessage(FormatText(ctx.Texts.archiveAltered, {verdict->Problem}));
        return exDataErr;
    }
    if (!ctx.Args.Json)
        PrintData(FormatText(ctx.Texts.archiveIntact, {verdict->AuditRows, verdict->Sets}) + QLatin1Char('\n'));
    return exOk;
}

int RunArchiveSign(const TCliContext &ctx)
{
    // The meaning is trimmed first, so a meaning made only of spaces is refused like a missing
    // one.
    const QString meaning = ctx.Args.Value(QStringLiteral("--meaning")).trimmed();
    if (meaning.isEmpty()) {
        PrintMessage(QStringLiteral("zr907: archive sign needs --meaning (reviewed, approved, or your own words)"));
        return exUsage;
    }
    auto archive = OpenCliArchive(ctx);
    if (!archive)
        return exUnavailable;
    const auto row = FindOrSay(*archive, ctx.Args.Operands.value(0));
    if (!row)
        return exNoInput;
    if (!archive->Sign(*row, meaning)) {
        PrintMessage(archive->Error());
        return exIoErr;
    }
    // The JSON output names the signing user taken from the archive's actor, that is, the account
    // this run stores under.
    if (ctx.Args.Json)
        PrintJson(QJsonObject{
            {"id", row->Id}, {"sha256", row->Sha256}, {"meaning", meaning}, {"user", archive->Actor().User}});
    else
        PrintData(FormatText(ctx.Texts.archiveSigned, {row->Id, meaning}) + QLatin1Char('\n'));
    return exOk;
}

int RunAudit(const TCliContext &ctx)
{
    TAuditFilter filter;
    filter.LoggerName = ctx.Args.Value(QStringLiteral("--logger"));
    if (const int result = AuditRange(ctx.Args, &filter))
        return result;
    return PrintListed(
        ctx, [&](TArchive &archive, bool *ok) { return archive.ListAudit(filter, ok); }, AuditJson,
        [](const TAuditRow &row) {
            // The user and computer are joined as user@computer, and the details are printed as
            // their raw JSON text.
            return QStringList{QString::number(row.Seq), row.AtUtc, row.User + QLatin1Char('@') + row.Computer,
                               row.LoggerName,           row.Event, row.Details};
        });
}
