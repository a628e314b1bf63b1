#include "uPdfViewer.h"

#include <QProcess>
#include <QStandardPaths>

bool DesktopHasPdfViewer(const QString &program, int timeoutMs)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(path, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    if (!query.waitForStarted(timeoutMs))
        return false;
    if (!query.waitForFinished(timeoutMs)) {
        // A query that hangs counts as none; F1 must not wait on it.
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    // The answer is the handler's desktop entry ("org.gnome.Evince.desktop"); nothing when
    // none is registered.
    return !QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty();
}
