#pragma once

#include "uCliExit.h"
#include "uDateTimeNum.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

class TCliTexts;

// How this run talks: set once by main before the command runs.
struct TConsoleMode
{
    bool Json = false;  // errors as one JSON object on stderr; notes are left out
    bool Quiet = false; // only data and errors
};
void SetConsoleMode(const TConsoleMode &mode);
const TConsoleMode &ConsoleMode();

// Standard output and error as the program found them: a descriptor that was closed at start is
// held by /dev/null, so no file opened later takes its number and gets data meant for it; the
// writes to a closed stdout still fail, with EBADF.
void GuardStandardStreams();

// Writes to stdout as it is (UTF-8); data never goes anywhere else. A failed write is kept
// (errno) and reported by FinishRun: the rest of the data is not written.
void PrintData(const QByteArray &bytes);
void PrintData(const QString &text);
// Adds every key of `more` to `document` (a later key replaces an earlier one).
void MergeInto(QJsonObject *document, const QJsonObject &more);
// A JSON document, indented, with a final newline.
void PrintJson(const QJsonObject &value);
// Label-value lines, the labels padded to one width; the values made visible.
void PrintFields(const QList<QPair<QString, QString>> &fields);

// An error or a refusal, on stderr (UTF-8, one line or several). In JSON mode it is kept and
// becomes the message of the error object FinishRun writes.
void PrintMessage(const QString &text);
// A success text the window would show (the clock was set...): stderr in text mode; left out
// with --quiet and in JSON mode, where the document says it.
void PrintNote(const QString &text);

// Ends the run: flushes stdout and tells a failed write (exIoErr with the system's reason, unless
// the command failed already), then writes the JSON error object for a failure. Answers the exit
// code.
int FinishRun(int code);

// The text with every control character shown as \xNN (ESC becomes \x1B), so a name from a
// logger or a file cannot move the cursor or recolour the terminal.
QString Visible(const QString &text);

// A time as the logger's clock shows it, "yyyy-MM-dd HH:mm:ss", no time zone (text output).
QString TimeText(TDateTime value);
// The same instant in ISO 8601 without a zone, "yyyy-MM-ddTHH:mm:ss" (JSON output).
QString IsoTime(TDateTime value);
// A value with one decimal ("#0.0", "." whatever the locale) as a JSON number; null when it is
// not a finite number.
QJsonValue OneDecimal(double value);
// A number as JSON: null for NaN and the infinities, which JSON cannot hold.
QJsonValue JsonNumber(double value);
// A logger's or a file's 8-bit name as the program shows it.
QString DisplayName(const QByteArray &name);

// Writes `bytes` to a new file (SaveNewFile), or to stdout for "-". A file that exists is left
// as it is (exCantCreate); a failed write leaves nothing behind (exIoErr). The message is
// printed.
int WriteNewFile(const QString &path, const QByteArray &bytes, const TCliTexts &texts);
// Whether `path` is taken already (a dangling link too); prints the refusal when it is.
bool RefuseExisting(const QString &path);
// Whether `path` names standard output or input: "-".
inline bool IsStdStream(const QString &path)
{
    return path == QLatin1String("-");
}
