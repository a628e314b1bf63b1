#pragma once

#include "uCliArgs.h"
#include "uCliExit.h"
#include "uComPortBasic.h"
#include "uDataStatistics.h"

#include <QJsonObject>

#include <optional>

class TCliTexts;
class TLangIniObj;

// What every command is given.
struct TCliContext
{
    const TCliArgs &Args;
    const TCliTexts &Texts;
};

// The commands; each answers the exit code, its messages printed already.
int RunScan(const TCliContext &ctx);
int RunInfo(const TCliContext &ctx);
int RunDownload(const TCliContext &ctx);
int RunConfigGet(const TCliContext &ctx);
int RunConfigSet(const TCliContext &ctx);
int RunClockSync(const TCliContext &ctx);
int RunOffsetsGet(const TCliContext &ctx);
int RunOffsetsSet(const TCliContext &ctx);
int RunErase(const TCliContext &ctx);
int RunRestoreDefaults(const TCliContext &ctx);
int RunShow(const TCliContext &ctx);
int RunExport(const TCliContext &ctx);

int RunReport(const TCliContext &ctx);

// Reads a data set as the window's Open does and recomputes its statistics over all samples;
// the refusal is printed (exNoInput, exDataErr).
int OpenDataSet(const TCliContext &ctx, const QString &path, TAnalyRec *set, QByteArray *fileSha256 = nullptr);
// The range of --from and --to (both ends included; a day alone runs to its end), empty when
// neither is given; exUsage, printed, for a time it cannot read or --from after --to.
int ParseRange(const TCliContext &ctx, std::optional<TTimeRange> *range);

// The channels a model records, with their statistics in the data set and their JSON key.
struct TDataChannel
{
    const char *Key;
    QString TLangIniObj::*Caption;
    double TAnalyRec::*Max;
    double TAnalyRec::*Min;
    double TAnalyRec::*Avg;
    double TAnalyValueRec::*Value;
};
std::vector<TDataChannel> DataChannels(int model);
// What every document about a data set starts with: file, logger, model, and sample_count,
// start and end of the samples in `range`.
QJsonObject DataSetHead(const TAnalyRec &set, const QString &file, const std::optional<TTimeRange> &range);

// The settings config set changes, under their JSON keys (name is "logger").
QJsonObject SettingsJson(const TDeviceInfo &info);
// Reads a time of --from or --to as a calendar value of the logger's clock, which has no time
// zone (02:30 exists on the day clocks are put forward); a day alone is its start, or with
// `endOfDay` its last moment.
std::optional<TDateTime> ParseCliTime(const QString &text, bool endOfDay);

// Runs the command of `args` (parsed, not a help request).
int RunCommand(const TCliContext &ctx);
