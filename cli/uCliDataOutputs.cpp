/*
 * Checks and writes the extra files a command asks for with --csv, --txt and --json.
 * RequestedOutputs turns the options into TOutput entries. CheckOutputs is meant to run before any
 * work: it refuses stdout named twice, one file under two names, an existing file, or a folder
 * that cannot take a new file. WriteOutputs then encodes each entry, JSON through ExportJson and
 * CSV or text through the data list rows, writes it with WriteNewFile and stops at the first
 * failure. The helpers in the anonymous namespace give CheckOutputs a comparable identity for each
 * path and the system's reason a folder refuses.
 */
#include "uCliDataOutputs.h"

#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliOutput.h"
#include "uCliTexts.h"
#include "uDataExport.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"
#include "uTextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// One name for a file however it was written: absolute, clean, its folder's links resolved (and
// its own, when it is one).
QString FileIdentity(const QString &path)
{
    // Cleaning the absolute path first makes "./a", "a" and "b/../a" one name, even for a file
    // that does not exist yet.
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (info.exists())
        return info.canonicalFilePath();
    // A file not yet made cannot be canonicalised, so only its folder is. When the folder is
    // missing too, canonicalFilePath is empty and the cleaned absolute folder stands in.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// Why a file cannot be made in `folder` (the system's words), or empty when it can.
QString FolderRefusal(const QString &folder)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(folder);
    // A missing folder or a file in its place yields the system's text for ENOENT or ENOTDIR, so
    // the message reads like any other system error without a failing call.
    if (!QFileInfo(folder).isDir())
        return QString::fromLocal8Bit(std::strerror(QFileInfo::exists(folder) ? ENOTDIR : ENOENT));
    // Making an entry needs write permission, and reaching it needs search (execute) permission;
    // errno is read straight after the failing call.
    if (::access(native.constData(), W_OK | X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
#else
    // Elsewhere no folder is refused here; a failure then shows only when the file is written.
    Q_UNUSED(folder);
#endif
    return QString();
}

// The nearest folder of `path` that exists (a folder the command makes is made inside it).
QString ExistingParent(QString path)
{
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Climbs one level at a time and stops at the root even if nothing exists. For example,
    // "/tmp/a/b/" is cleaned to "/tmp/a/b", then becomes "/tmp/a", then "/tmp" when that is the
    // first that exists.
    while (!QFileInfo::exists(path) && path != QDir::rootPath())
        path = QFileInfo(path).absolutePath();
    return path;
}

} // namespace

QList<TOutput> RequestedOutputs(const TCliArgs &args)
{
    QList<TOutput> outputs;
    // The order is fixed as csv, txt, json, whatever order the options came in on the command
    // line.
    for (const char *option : {"--csv", "--txt", "--json"})
        if (args.Has(QLatin1String(option)))
            outputs << TOutput{QLatin1String(option + 2), args.Value(QLatin1String(option))};
    return outputs;
}

bool AnyToStdout(const QList<TOutput> &outputs)
{
    return std::any_of(outputs.begin(), outputs.end(), [](const TOutput &o) { return IsStdStream(o.Path); });
}

int CheckOutputs(const QList<TOutput> &outputs, const TCliTexts &texts, bool makesFolder)
{
    // The name as given is kept beside the identity so that the message can show both names the
    // user typed.
    QList<QPair<QString, QString>> seen; // identity, the name given
    bool stdoutTaken = false;
    for (const TOutput &output : outputs) {
        if (IsStdStream(output.Path)) {
            if (stdoutTaken) {
                PrintMessage(QStringLiteral("zr907: ") + texts.outputStdoutTwice);
                return exUsage;
            }
            stdoutTaken = true;
            // A stream has no file to compare or check, so only its second use is refused.
            continue;
        }
        const QString identity = FileIdentity(output.Path);
        for (const auto &[other, given] : seen)
            if (other == identity) {
                PrintMessage(QStringLiteral("zr907: ") + texts.Format("outputSameFile", {given, output.Path}));
                return exUsage;
            }
        seen << qMakePair(identity, output.Path);
        // A .log folder the command will make (a path ending in "/") may already exist, so it is
        // not refused as existing. Only its nearest existing parent must accept new entries,
        // because mkpath makes the rest inside it.
        if (makesFolder && output.Format == QLatin1String("log") && output.Path.endsWith(QLatin1Char('/'))) {
            const QString refusal = FolderRefusal(ExistingParent(output.Path));
            if (!refusal.isEmpty()) {
                PrintMessage(texts.Format("outputFolder", {output.Path, refusal}));
                return exCantCreate;
            }
            continue;
        }
        if (RefuseExisting(output.Path))
            return exCantCreate;
        // The folder of the absolute path is checked, so a bare "x.csv" checks the current folder.
        const QString refusal = FolderRefusal(QFileInfo(QFileInfo(output.Path).absoluteFilePath()).absolutePath());
        if (!refusal.isEmpty()) {
            PrintMessage(texts.Format("outputFolder", {output.Path, refusal}));
            return exCantCreate;
        }
    }
    return exOk;
}

QByteArray ExportJson(const TAnalyRec &set, const QString &name, const std::optional<TTimeRange> &range)
{
    const std::vector<TDataChannel> channels = DataChannels(set.Model);
    // Compact output ends with the closing brace and no newline, so chop(1) leaves the head open.
    // For example, {"file":"a"} becomes {"file":"a" and the samples array is appended as one more
    // member.
    QByteArray head = QJsonDocument(DataSetHead(set, name, range)).toJson(QJsonDocument::Compact);
    head.chop(1); // the closing brace: the samples follow
    QByteArray out = head + ",\"samples\":[";
    // About 110 bytes per sample is reserved up front so the appends seldom reallocate; the guess
    // only affects speed.
    out.reserve(out.size() + static_cast<qsizetype>(set.Values.size()) * 110);
    bool first = true;
    for (const TAnalyValueRec &sample : set.Values) {
        if (!IsSampleShown(sample, range))
            continue;
        // Only the first shown sample has no leading comma, and each sample starts a new line.
        // With no sample in range the array is just "[\n]".
        out += first ? "\n{\"time\":\"" : ",\n{\"time\":\"";
        first = false;
        out += IsoTime(sample.Time).toLatin1();
        out += '"';
        for (const TDataChannel &channel : channels) {
            out += ",\"";
            out += channel.Key;
            out += "\":";
            // The pointer to member picks this channel's field from the sample, so the keys and
            // values follow DataChannels' order for the model.
            const double value = sample.*channel.Value;
            // JSON has no NaN or infinity, so such a value is written as null.
            out += std::isfinite(value) ? FormatFloat0_0(value).toLatin1() : QByteArray("null");
        }
        out += '}';
    }
    out += "\n]}\n";
    return out;
}

int WriteOutputs(const QList<TOutput> &outputs, const TAnalyRec &set, const QString &name,
                 const std::optional<TTimeRange> &range, const TCliTexts &texts)
{
    for (const TOutput &output : outputs) {
        QByteArray bytes;
        if (output.Format == QLatin1String("json")) {
            bytes = ExportJson(set, name, range);
        } else {
            // The captions follow the shared language code, or 0 when no PubShareInfo exists. Any
            // format other than "json" goes this way, and anything but "csv" is encoded as text.
            TDataRows rows(DataListCaptions(PubShareInfo ? PubShareInfo->LangCode : 0, &CliLang()), set, range);
            rows.SetDecimalSeparator(QLatin1Char('.'));
            bytes =
                EncodeExport(rows, output.Format == QLatin1String("csv") ? TExportFormat::Csv : TExportFormat::Text);
        }
        // A nonzero code from WriteNewFile ends the loop; outputs written before it stay on disk.
        if (const int written = WriteNewFile(output.Path, bytes, texts))
            return written;
    }
    return exOk;
}
