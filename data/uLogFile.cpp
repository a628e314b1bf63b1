#include "uLogFile.h"

#include "uAnalyRecType.h"
#include "uDataLog.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

namespace {

TLogFileStatus Failure(TLogFileError error, const QString &detail)
{
    qCDebug(lcData) << "log file:" << detail;
    return {error, detail};
}

TLogFileContents Refused(const QString &detail)
{
    return {Failure(TLogFileError::Invalid, detail), {}};
}

// A dangling link counts as existing too: saving through it would replace the link.
bool PathTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QByteArray EncodeLogFile(const TAnalyRec &dataSet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TVoxDynamic::WriteDynamic(buffer, AnalyRecToVox(dataSet), AnalyRecType(), LogFileTypeVersion, LogFileOptions, true);
    return bytes;
}

TLogFileStatus SaveLogFile(const QString &path, const TAnalyRec &dataSet)
{
    if (dataSet.Values.empty())
        return Failure(TLogFileError::NoSamples, QStringLiteral("the data set has no samples"));
    if (PathTaken(path))
        return Failure(TLogFileError::AlreadyExists, QStringLiteral("%1 already exists").arg(path));

    QByteArray bytes;
    try {
        bytes = EncodeLogFile(dataSet);
    } catch (const std::bad_alloc &) {
        return Failure(TLogFileError::CannotWrite, QStringLiteral("out of memory"));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure(TLogFileError::CannotWrite, file.errorString());
    // Flushed here: the commit's own flush does not fail it when the disk refuses a small file's
    // bytes, and the truncated file would take the name.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Failure(TLogFileError::CannotWrite, reason);
    }
    // The file may have appeared while this one was written; committing would replace it.
    if (PathTaken(path)) {
        file.cancelWriting();
        return Failure(TLogFileError::AlreadyExists, QStringLiteral("%1 already exists").arg(path));
    }
    if (!file.commit())
        return Failure(TLogFileError::CannotWrite, file.errorString());
    return {};
}

TLogFileContents ReadLogData(QIODevice &stream)
{
    TVoxValue value;
    try {
        if (!TVoxDynamic::ReadDynamic(stream, value, AnalyRecType(), LogFileTypeVersion))
            return Refused(QStringLiteral("not a data set of format 1, type version 1"));
        TLogFileContents contents;
        contents.DataSet = AnalyRecFromVox(value);
        const TAnalyRec &d = contents.DataSet;
        if (d.Values.empty())
            return Refused(QStringLiteral("the data set has no samples"));
        return contents;
    } catch (const EStreamError &) {
        return Refused(QStringLiteral("too short for its header or its sample count"));
    } catch (const EVoxDynamic &e) {
        return Refused(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc &) {
        return Refused(QStringLiteral("out of memory"));
    }
}

TLogFileContents OpenLogFile(const QString &path)
{
    QFile file(path);
    // Unbuffered: the samples go from the file straight into the data set in one read.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {Failure(TLogFileError::CannotOpen, file.errorString()), {}};
    TLogFileContents contents = ReadLogData(file);
    if (contents.Ok())
        contents.DataSet.SetName = LogFileSetName(path);
    return contents;
}

TLogFileContents DecodeLogFile(const QByteArray &bytes, const QString &name)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TLogFileContents contents = ReadLogData(buffer);
    if (contents.Ok())
        contents.DataSet.SetName = LogFileSetName(name);
    return contents;
}

QByteArray LogFileSetName(const QString &path)
{
    return CutShortString(QFileInfo(path).fileName().toUtf8(), TAnalyRec::SetNameCapacity);
}
