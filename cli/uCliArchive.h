#pragma once

#include "uCliCommands.h"
#include "uZR907PubFunc.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

class TArchive;
class TArchiveRecorder;
class TExchangeDriver;
struct TDeviceInfo;
struct TAuditEvent;

// zr907 and the archive: which archive a run uses (--archive, ZR907_ARCHIVE, else
// archive.sqlite in the data folder; none with --no-archive), storing downloads, and the rows
// of the audit trail the other commands write.

// Whether this run uses an archive at all.
bool CliArchiveEnabled(const TCliArgs &args);
// Opens this run's archive; null with the message printed.
std::unique_ptr<TArchive> OpenCliArchive(const TCliContext &ctx);

// Stores a download saved as `path` (its bytes `image`) with the logger's information.
// exOk, or exTempFail with the message that the file is saved but not archived and how to add
// it later.
int ArchiveDownload(const TCliContext &ctx, const QString &path, const QByteArray &image, const TAnalyRec &set,
                    const TDeviceInfo &info);
// Appends `event` (a report, an export, a change to the logger). exOk, or exTempFail with the
// message that `what` happened but is not recorded.
int RecordAudit(const TCliContext &ctx, const TAuditEvent &event);
// Puts a recorder of this run's archive behind `driver`, so each change the logger confirms
// goes into the audit trail (null with --no-archive). A change that cannot be recorded is
// printed at once.
std::unique_ptr<TArchiveRecorder> AttachRecorder(const TCliContext &ctx, TExchangeDriver &driver);
// `result`, or exTempFail when it is exOk but a change could not be recorded.
int AuditedResult(int result, const TArchiveRecorder *recorder);

// The signatures of the .log file at `path` when the archive holds it (nothing with --no-archive
// or when the archive cannot be opened: the report is made all the same).
QStringList ArchivedSignatures(const TCliContext &ctx, const QString &path);

// Records `event` (report, export) for each of `files` written from the data set of the .log
// file `source`: the file's name and SHA-256, and the set's. exOk, or exTempFail as RecordAudit.
int RecordFilesWritten(const TCliContext &ctx, const QString &event, const TAnalyRec &set, const QString &source,
                       const QStringList &files);
