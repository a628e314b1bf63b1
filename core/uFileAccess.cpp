/*
 * Reports why a file operation failed, and opens only regular files. FileErrorReason takes the
 * device's own text when it has one, else SystemErrorText of the errno it is given.
 * OpenRegularFile first refuses a path that exists but is not a file, then on Unix checks the
 * opened descriptor again before QFile takes it over.
 */
#include "uFileAccess.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString FileErrorReason(const QFileDevice &file, int errorNumber)
{
    if (file.error() != QFileDevice::NoError) {
        // A device without a text of its own answers the generic one a fresh device gives.
        const QString text = file.errorString();
        if (!text.isEmpty() && text != QFile().errorString())
            return text;
    }
    return SystemErrorText(errorNumber);
}

QString SystemErrorText(int errorNumber)
{
    if (errorNumber == 0)
        return QStringLiteral("the system gave no reason");
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool OpenRegularFile(QFile &file, QIODevice::OpenMode mode, bool *notAFile, QString *reason)
{
    *notAFile = false;
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile()) {
        *notAFile = true;
        return false;
    }
#ifdef Q_OS_UNIX
    // Both mode bits give O_RDWR, WriteOnly alone gives O_WRONLY, and anything else gives
    // O_RDONLY.
    const int access = mode & QIODevice::WriteOnly ? (mode & QIODevice::ReadOnly ? O_RDWR : O_WRONLY) : O_RDONLY;
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = SystemErrorText(errno);
        return false;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        *notAFile = true;
        return false;
    }
    // A regular file never waits; reads and writes go on as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Once opened, QFile closes fd itself through AutoCloseHandle; on failure it is closed here.
    // No errno is passed, so the reason is Qt's own text or the no-reason statement.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = FileErrorReason(file, 0);
        return false;
    }
#else
    // Cleared so that a failure which sets no errno gives the no-reason text rather than a stale
    // value.
    errno = 0;
    if (!file.open(mode)) {
        *reason = FileErrorReason(file, errno);
        return false;
    }
#endif
    return true;
}
