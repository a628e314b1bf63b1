#pragma once

#include "uCliArgs.h"
#include "uCliExit.h"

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

// Runs the command of `args` (parsed, not a help request).
int RunCommand(const TCliContext &ctx);
