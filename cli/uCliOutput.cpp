/*
 * Routes everything the command line prints. Data goes to stdout through PrintData, which
 * remembers the first failed write and then stops writing. Messages and notes go to stderr, or in
 * JSON mode messages are collected in g_errors. FinishRun reads that shared state at the end: it
 * turns a failed stdout into exIoErr and writes the collected messages as one JSON error object.
 * GuardStandardStreams has to run before any file is opened. The other helpers format times,
 * numbers and names, and write new files without replacing existing ones.
 */
#include "uCliOutput.h"

#include "uCliTexts.h"
#include "uDataSetName.h"
#include "uLogFile.h"
#include "uTextFormat.h"
#include "uZR907PubFunc.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

TConsoleMode g_mode;
QStringList g_errors;  // the messages of a JSON run, for its error object
// Once this is non-zero, PrintData drops everything after it, so stdout never gets data with a
// hole in the middle.
int g_stdoutErrno = 0; // the first failed write to stdout
bool g_stdoutClosed = false;

void WriteStderr(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Columns a text takes on a terminal: Chinese characters take two.
qsizetype DisplayWidth(const QString &text)
{
    // Counts UTF-16 units, so for example a label of two Chinese characters takes 4 columns, while
    // a character outside the BMP counts as two narrow surrogates.
    qsizetype width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

} // namespace

void SetConsoleMode(const TConsoleMode &mode)
{
    g_mode = mode;
}

const TConsoleMode &ConsoleMode()
{
    return g_mode;
}

void GuardStandardStreams()
{
#ifdef Q_OS_UNIX
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        // The descriptor is treated as closed only when F_GETFD fails with EBADF; any other
        // failure leaves it alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free number, which is often fd itself; then there is nothing to
        // duplicate or close.
        const int held = ::open("/dev/null", O_RDWR);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
        // Stdout is marked closed even though /dev/null now holds it, so PrintData still fails
        // instead of silently discarding the data.
        if (fd == STDOUT_FILENO)
            g_stdoutClosed = true;
    }
#endif
}

void PrintData(const QByteArray &bytes)
{
    if (g_stdoutErrno)
        return;
    if (g_stdoutClosed) {
        g_stdoutErrno = EBADF;
        return;
    }
    // errno is reset first so that a short write which sets no errno is reported as EIO rather
    // than as a stale code.
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    if (written != static_cast<size_t>(bytes.size()) || std::fflush(stdout) != 0)
        g_stdoutErrno = errno ? errno : EIO;
}

void PrintData(const QString &text)
{
    PrintData(text.toUtf8());
}

void MergeInto(QJsonObject *document, const QJsonObject &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        document->insert(it.key(), it.value());
}

void PrintJson(const QJsonObject &value)
{
    PrintData(QJsonDocument(value).toJson(QJsonDocument::Indented));
}

void PrintFields(const QList<QPair<QString, QString>> &fields)
{
    // Every label is padded to the widest label plus two columns: with "Model" (5) and a
    // two-character Chinese label (4), that label gets 3 spaces and "Model" gets 2.
    qsizetype width = 0;
    for (const auto &field : fields)
        width = std::max(width, DisplayWidth(field.first));
    QString text;
    for (const auto &field : fields)
        text += field.first + QString(width + 2 - DisplayWidth(field.first), QLatin1Char(' ')) + Visible(field.second) +
                QLatin1Char('\n');
    PrintData(text);
}

void PrintMessage(const QString &text)
{
    if (g_mode.Json) {
        g_errors << text;
        return;
    }
    WriteStderr(Visible(text).toUtf8() + '\n');
}

void PrintNote(const QString &text)
{
    if (g_mode.Json || g_mode.Quiet)
        return;
    WriteStderr(Visible(text).toUtf8() + '\n');
}

int FinishRun(int code)
{
    // A stdout closed at start but never written to leaves g_stdoutErrno at 0 and is not reported.
    if (!g_stdoutErrno && !g_stdoutClosed && std::fflush(stdout) != 0)
        g_stdoutErrno = errno ? errno : EIO;
    if (g_stdoutErrno) {
        PrintMessage(QStringLiteral("zr907: cannot write to standard output: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(g_stdoutErrno))));
        // An earlier failure code is kept; only success becomes exIoErr.
        if (code == exOk)
            code = exIoErr;
    }
    // The stdout message above is collected before this point, so in JSON mode it is part of the
    // error object.
    if (g_mode.Json && !g_errors.isEmpty()) {
        const QJsonObject error{{"exit_code", code}, {"message", g_errors.join(QLatin1Char('\n'))}};
        WriteStderr(QJsonDocument(QJsonObject{{"error", error}}).toJson(QJsonDocument::Compact) + '\n');
        // Cleared so that a second FinishRun does not repeat the same messages.
        g_errors.clear();
    }
    return code;
}

QString Visible(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Line breaks and tabs keep their meaning in messages and tables.
        const bool control = (u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7F && u <= 0x9F);
        if (control)
            out += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString TimeText(TDateTime value)
{
    return DateTimeToQt(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString IsoTime(TDateTime value)
{
    return DateTimeToQt(value).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QJsonValue OneDecimal(double value)
{
    if (!std::isfinite(value))
        return QJsonValue(QJsonValue::Null);
    // Rounds by formatting to "#0.0" text and parsing that text back to a double.
    return FormatFloat0_0(value).toDouble();
}

QJsonValue JsonNumber(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QString DisplayName(const QByteArray &name)
{
    return QString::fromUtf8(name);
}

bool RefuseExisting(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link, so a dangling symlink counts as taken only through isSymLink().
    if (!info.exists() && !info.isSymLink())
        return false;
    PrintMessage(FileExistsText() + QStringLiteral(" ") + QDir::toNativeSeparators(path));
    return true;
}

int WriteNewFile(const QString &path, const QByteArray &bytes, const TCliTexts &texts)
{
    // For "-" no message is printed here; FinishRun reports a failed write to stdout.
    if (IsStdStream(path)) {
        PrintData(bytes);
        return g_stdoutErrno ? exIoErr : exOk; // told by FinishRun, with the system's reason
    }
    if (RefuseExisting(path))
        return exCantCreate;
    // The file takes its name only when whole, and never the name of a file that appeared
    // meanwhile.
    const TLogFileStatus saved = SaveNewFile(path, bytes);
    switch (saved.Error) {
    case TLogFileError::None:
        return exOk;
    // A file appeared between the check and the save; RefuseExisting is called again only to print
    // the refusal.
    case TLogFileError::AlreadyExists:
        RefuseExisting(path);
        return exCantCreate;
    default:
        PrintMessage(FormatText(texts.cannotWrite, {path, saved.Detail}));
        return exIoErr;
    }
}
