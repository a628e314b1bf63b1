#include "uLogFile.h"

#include "uAnalyRecType.h"
#include "uDataLog.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

TLogFileStatus Failure(TLogFileError error, const QString &detail)
{
    qCDebug(lcData) << "log file:" << detail;
    return {error, detail, {}};
}

TLogFileContents Refused(const QString &detail)
{
    return {Failure(TLogFileError::Invalid, detail), {}, {}};
}

// A dangling link counts as existing too: saving through it would replace the link.
bool PathTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString SystemReason(int error)
{
    return qt_error_string(error);
}

// Closes a descriptor on every way out.
struct TDescriptor
{
    int Fd = -1;
    ~TDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// Gives the finished temporary file the name `target` unless that name exists, in one step
// no other program can come between: another save of the same name (a second download of a
// logger with the same name, in this program or in zr907) then fails instead of being
// replaced. renameat2 refuses an existing name itself; where the file system does not know
// that flag, a hard link does the same and the temporary name is removed after it.
// Returns 0 or the errno of the failure (EEXIST when the name is taken).
int TakeNameIfFree(const QByteArray &temporary, const QByteArray &target)
{
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int renameError = errno;
    if (renameError != EINVAL && renameError != ENOSYS && renameError != ENOTSUP)
        return renameError;
    if (::link(temporary.constData(), target.constData()) != 0)
        return errno;
    ::unlink(temporary.constData());
    return 0;
}

} // namespace

TLogFileStatus SaveNewFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temporary;
    TDescriptor file;
    for (int attempt = 0; attempt < 16 && file.Fd < 0; ++attempt) {
        temporary = QFile::encodeName(info.absolutePath()) + "/.zr907-" +
                    QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        file.Fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.Fd < 0 && errno != EEXIST)
            break;
    }
    if (file.Fd < 0)
        return Failure(TLogFileError::CannotWrite, SystemReason(errno));
    if (!WriteAll(file.Fd, bytes) || ::fsync(file.Fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return Failure(TLogFileError::CannotWrite, SystemReason(error));
    }
    const int closed = ::close(file.Fd) == 0 ? 0 : errno;
    file.Fd = -1;
    const int named = closed ? closed : TakeNameIfFree(temporary, target);
    if (named == 0)
        return {};
    ::unlink(temporary.constData());
    if (named == EEXIST)
        return Failure(TLogFileError::AlreadyExists, QStringLiteral("%1 already exists").arg(path));
    return Failure(TLogFileError::CannotWrite, SystemReason(named));
}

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
    TLogFileStatus status = SaveNewFile(path, bytes);
    if (status.Ok())
        status.Sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return status;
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
        return {Failure(TLogFileError::CannotOpen, file.errorString()), {}, {}};
    TLogFileContents contents = ReadLogData(file);
    if (!contents.Ok())
        return contents;
    contents.DataSet.SetName = LogFileSetName(path);
    // The whole file, also bytes after the data set, as sha256sum sees it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.seek(0) || !hash.addData(&file))
        return {Failure(TLogFileError::CannotOpen, file.errorString()), {}, {}};
    contents.Sha256 = hash.result();
    return contents;
}

TLogFileContents DecodeLogFile(const QByteArray &bytes, const QString &name)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TLogFileContents contents = ReadLogData(buffer);
    if (contents.Ok()) {
        contents.DataSet.SetName = LogFileSetName(name);
        contents.Sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    return contents;
}

QByteArray LogFileSetName(const QString &path)
{
    return CutShortString(QFileInfo(path).fileName().toUtf8(), TAnalyRec::SetNameCapacity);
}
