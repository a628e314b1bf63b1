#pragma once

// A small disk of its own that is nearly full: a tmpfs mounted over a temporary folder and
// filled until only `freeBytes` remain. A file written there gets its first bytes onto the disk
// and then "No space left on device" part-way, as on a real disk filling up during a write.
//
//     PartlyFullDisk disk;
//     if (!disk.Mounted())
//         GTEST_SKIP() << disk.SkipReason();
//     ... files the test needs there ...
//     ASSERT_TRUE(disk.Fill(8 * 1024));
//     WriteSomething(disk.Path("out.csv"));
//
// Mounting needs the right to mount (root, as in CI); elsewhere the test is skipped and says why.
// The mount is detached when the object goes, even while a file on it is still open.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/statvfs.h>

class PartlyFullDisk
{
public:
    explicit PartlyFullDisk(qint64 sizeBytes = 1024 * 1024)
    {
        if (!m_dir.isValid()) {
            m_reason = "no temporary folder";
            return;
        }
        const QByteArray where = QFile::encodeName(m_dir.path());
        const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0777";
        if (::mount("zr907-test", where.constData(), "tmpfs", 0, options.constData()) != 0) {
            m_reason = QStringLiteral("cannot mount a small disk for the test (%1); run as root to include it")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)))
                           .toStdString();
            return;
        }
        m_mounted = true;
    }

    // Fills the disk (in one file the program never sees) until `freeBytes` remain; tmpfs counts
    // whole pages, so what remains is measured, not assumed.
    bool Fill(qint64 freeBytes)
    {
        struct statvfs fs = {};
        if (!m_mounted || ::statvfs(QFile::encodeName(m_dir.path()).constData(), &fs) != 0)
            return false;
        const qint64 fill = qint64(fs.f_bavail) * qint64(fs.f_frsize) - freeBytes;
        QFile filler(m_dir.filePath(QStringLiteral(".filler")));
        return fill > 0 && filler.open(QIODevice::WriteOnly | QIODevice::Append) &&
               filler.write(QByteArray(fill, 'f')) == fill && filler.flush();
    }

    ~PartlyFullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    PartlyFullDisk(const PartlyFullDisk &) = delete;
    PartlyFullDisk &operator=(const PartlyFullDisk &) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string &SkipReason() const { return m_reason; }
    QString Path(const QString &name = QString()) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    // The files the test left there, the filler aside.
    QStringList Files() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

    // What the system says for a full disk, as the program should pass it on.
    static QString NoSpaceText() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

private:
    QTemporaryDir m_dir;
    std::string m_reason;
    bool m_mounted = false;
};
