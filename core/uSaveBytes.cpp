/*
 * Writes a whole byte array to a path through QSaveFile, writing the remainder again after each
 * short write and checking the flush, so only a complete file is committed.
 */
#include "uSaveBytes.h"

#include <QSaveFile>

bool SaveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // A count of zero or below ends the loop; the total then falls short, and the write is
        // cancelled with the file's reason.
        if (written <= 0)
            break;
        done += written;
    }
    if (done != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
