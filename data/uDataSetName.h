#pragma once

#include "uZR907PubFunc.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// How a downloaded data set is named and kept before it is saved. The data views and the
// command line both go through here, so a download saved from either gives the same file.

// "<logger name>_yyyyMMdd_HHmmss.log", the logger's name cut to its 10 bytes.
QString GeneratedSetName(const QByteArray &deviceName, const QDateTime &now);

// The data set as it is kept under `name`: the samples, count, model and logger's name of
// `downloaded`, `name` as its SetName (cut to 30 bytes), and statistics over all samples.
TAnalyRec NamedDataSet(const TAnalyRec &downloaded, const QString &name);

// The message when a save would replace a file that exists (by the language of this run).
QString FileExistsText();
