#pragma once

// The files a command writes besides its own result: --csv, --txt and --json of download and
// export (and the .log of download, the PDF of report, which are checked the same way). Every
// output is checked before any work is done, so a download never runs for nothing.
#include "uDataStatistics.h"

#include <QList>
#include <QString>

#include <optional>

class TCliTexts;
struct TCliArgs;

struct TOutput
{
    QString Format; // "csv", "txt", "json", "log", "pdf"
    QString Path;   // "-" is stdout
};

// The outputs --csv, --txt and --json name, in that order.
QList<TOutput> RequestedOutputs(const TCliArgs &args);
// Whether one of the outputs is stdout: then nothing else is printed there.
bool AnyToStdout(const QList<TOutput> &outputs);

// Refuses, before any work: two outputs on stdout or on one file (under any two names: ./a and
// a, a link and its target) (exUsage), an output that exists (exCantCreate), an output whose
// folder does not exist or cannot be written (exCantCreate, with the system's reason). A folder
// the command makes (`makesFolder`) is checked through its nearest existing parent. The refusal
// is printed.
int CheckOutputs(const QList<TOutput> &outputs, const TCliTexts &texts, bool makesFolder = false);

// The samples as JSON for programs (the documented schema): the data set's head and one object
// per sample in the range, only the model's channels, values with the one decimal the data list
// shows, null for a value that is not a number.
QByteArray ExportJson(const TAnalyRec &set, const QString &name, const std::optional<TTimeRange> &range);

// Writes every output: CSV and text exactly as the window exports its data list (its captions in
// the language of this run; readings with "." whatever the locale), JSON for programs. Stops at
// the first that fails (printed).
int WriteOutputs(const QList<TOutput> &outputs, const TAnalyRec &set, const QString &name,
                 const std::optional<TTimeRange> &range, const TCliTexts &texts);
