#pragma once

#include "uCliArgs.h"
#include "uCliExit.h"
#include "uDataStatistics.h"

#include <optional>

class TCliTexts;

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
int ParseRange(const TCliArgs &args, std::optional<TTimeRange> *range);

// Runs the command of `args` (parsed, not a help request).
int RunCommand(const TCliContext &ctx);
