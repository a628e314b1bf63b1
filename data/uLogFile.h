#pragma once

#include "uVoxDynamic.h"
#include "uZR907PubFunc.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// *.log files: one data set each, written by TVoxDynamic with type version 1 and 8-bit strings
// carrying their code page (header 01 09 01 00), 196 + 48 N bytes for N samples. These
// functions neither ask nor show anything: they return what happened and the windows decide
// what to tell the user.

constexpr uint16_t LogFileTypeVersion = 1;
constexpr VoxDynamicOptions LogFileOptions = TVoxDynamicOption::AnsiCodePage;

enum class TLogFileError {
    None,
    AlreadyExists, // save: a file of that name exists; it is left untouched and nothing is written
    NoSamples,     // save: a data set without samples is not written (it could not be opened again)
    CannotWrite,   // save: the file could not be created or written; no file is left behind
    CannotOpen,    // open: the file could not be opened at all
    Invalid,       // open: not a data set this program reads (the window's logFileError text)
};

struct TLogFileStatus
{
    TLogFileError Error = TLogFileError::None;
    QString Detail;    // why, in English, for the log and for system errors shown as they are
    QByteArray Sha256; // save: the SHA-256 of the bytes written (raw, 32 bytes)
    bool Ok() const { return Error == TLogFileError::None; }
};

struct TLogFileContents
{
    TLogFileStatus Status;
    TAnalyRec DataSet; // meaningful only when Status.Ok()
    QByteArray Sha256; // open: the SHA-256 of the whole file as it was read (raw, 32 bytes)
    bool Ok() const { return Status.Ok(); }
};

// The bytes of the file for `dataSet`. Bytes without meaning are zero and names longer than
// their capacity are cut, so equal data sets always give equal files.
QByteArray EncodeLogFile(const TAnalyRec &dataSet);

// Writes `dataSet` to `path` in one piece. An existing file is never replaced: the finished
// file takes the name in one step that fails when the name exists, so of several saves of one
// name at the same moment (from this program and zr907 alike) exactly one succeeds and the
// others report AlreadyExists. The program does not pick another name: the caller says so.
TLogFileStatus SaveLogFile(const QString &path, const TAnalyRec &dataSet);

// Writes `bytes` to a new file at `path` and never replaces one: a temporary file beside it (on
// the same file system, with the permissions a new file gets) is written whole and flushed to
// the disk, and only then takes the name, in one step that fails when the name exists
// (AlreadyExists). A failure (CannotWrite, with the system's reason) leaves neither file behind.
// SaveLogFile and zr907's output files go through here.
TLogFileStatus SaveNewFile(const QString &path, const QByteArray &bytes);

// Reads a data set from a random-access stream at its position, SetName as stored. Every way
// the content can be wrong gives TLogFileError::Invalid: a header other than format 1 and type
// version 1, too few bytes, a negative sample count or one the stream cannot hold (checked
// before anything is allocated), no samples, a model code other than 0, 1 or 2. Bytes after
// the data set are ignored, as they always were: the data set before them is complete.
TLogFileContents ReadLogData(QIODevice &stream);

// Reads the file at `path`; the data set's SetName becomes the file's name (LogFileSetName).
// Sha256 is that of the file's own bytes, whoever wrote them, so a report made from the data set
// can be matched to the file with sha256sum.
TLogFileContents OpenLogFile(const QString &path);

// Reads a data set from the whole bytes of a file read elsewhere (a pipe, standard input, which
// cannot seek); the data set's SetName becomes LogFileSetName(name), Sha256 that of `bytes`.
TLogFileContents DecodeLogFile(const QByteArray &bytes, const QString &name);

// The name a data set opened from `path` carries: the file name with its extension, without
// the folder, in 8-bit form cut to 30 bytes without splitting a character.
QByteArray LogFileSetName(const QString &path);
