#pragma once

#include "uLoggerModel.h"
#include "uSimFaults.h"

#include <QString>
#include <QStringList>

#include <vector>

// Everything zr907-sim is told on its command line.
struct TSimOptions
{
    TLoggerConfig Logger;
    std::vector<TSimFault> Faults;
    QString LinkPath = QStringLiteral("/tmp/zr907-sim");
    int Baud = 115200;
    bool Pacing = true;
    int ReplyDelayMs = 0;
    int ReplugAfterMs = -1; // -1: an unplug ends the program
    bool DieWithParent = false;
    bool Verbose = false;
    bool ReportSent = false; // print "SENT ..." once each reply has left

    // 8N1: a start bit, eight data bits and a stop bit per byte.
    double BytesPerSecond() const { return Baud / 10.0; }
};

enum class TSimParse { Run, Help, Version, Error };

// Parses the arguments (the program's name first). On Help and Version `message` holds what to
// print; on Error it says what is wrong.
TSimParse ParseSimOptions(const QStringList &arguments, TSimOptions &options, QString &message);

// "2024-05-17T09:03:07" or "2024-05-17 09:03:07", read as the logger's wall clock.
QDateTime ParseLoggerDateTime(const QString &text);
