#include "uSaveBytes.h"

#include "uFileAccess.h"

#include <QSaveFile>

#include <cerrno>

bool SaveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The reasons in the system's words: Qt leaves some failures as "Unknown error".
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return fail(FileErrorReason(file, errno));
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            break;
        done += written;
    }
    if (done != bytes.size() || !file.flush()) {
        const QString reason = FileErrorReason(file, errno);
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(FileErrorReason(file, errno));
    return true;
}
