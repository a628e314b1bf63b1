#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small tmpfs mounted on a temporary folder while it lives: a real file system that runs out
// of space, as a nearly full disk does. Mounting needs root (CI runs as root); elsewhere Ok() is
// false and Why() says so, for the test to skip with that message.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(const char *size = "64k")
    {
        if (geteuid() != 0) {
            m_why = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = QByteArray("size=") + size + ",mode=0777";
        if (mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                  options.constData()) != 0) {
            m_why = QStringLiteral("mount -t tmpfs is not permitted here: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    // Fills the file system with one file until about `leaveFree` bytes stay free (in whole
    // pages, as tmpfs counts). False when that is not possible.
    bool LeaveFree(qint64 leaveFree) const
    {
        struct statvfs fs
        {
        };
        if (statvfs(m_dir.path().toLocal8Bit().constData(), &fs) != 0)
            return false;
        const qint64 available = qint64(fs.f_bavail) * qint64(fs.f_frsize);
        if (available < leaveFree)
            return false;
        QFile filler(FilePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        return filler.write(QByteArray(available - leaveFree, 'x')) == available - leaveFree && filler.flush();
    }

    bool Ok() const { return m_mounted; }
    const QString &Why() const { return m_why; }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
