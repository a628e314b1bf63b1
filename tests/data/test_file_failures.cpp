// How the file layer fails: a path that is not a regular file is refused at once (a named pipe
// must not keep Open waiting for a writer), and a disk filling up part-way through a write is
// reported with the system's reason, never as "Unknown error", leaving no file behind.
#include "DataTestUtil.h"
#include "SmallTmpfs.h"

#include "IniFile.h"
#include "uDataExport.h"
#include "uDataRows.h"
#include "uLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QStringList kCaptions{"  NO.", "Date and time", "C", "%RH", "hPa", "Dew point", "F"};

// OpenLogFile in a thread of its own, so that a blocking open fails the test instead of hanging
// it; a pipe that blocked is released by opening its other end.
TLogFileContents OpenWithin(const QString &path, bool *quick)
{
    auto opening = std::async(std::launch::async, [path] { return OpenLogFile(path); });
    *quick = opening.wait_for(5s) == std::future_status::ready;
    if (!*quick) {
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return opening.get();
}

} // namespace

TEST(FileFailures, WhatIsNotARegularFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("link-to-pipe.log")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.log")));
    const QString cases[] = {fifo, dir.filePath("link-to-pipe.log"), dir.filePath("folder.log"),
                             QStringLiteral("/dev/null")};
    for (const QString &path : cases) {
        SCOPED_TRACE(path.toStdString());
        bool quick = false;
        const TLogFileContents contents = OpenWithin(path, &quick);
        EXPECT_TRUE(quick) << "the open waited";
        EXPECT_EQ(contents.Status.Error, TLogFileError::NotAFile) << contents.Status.Detail.toStdString();
    }
    // A regular file behind a link still opens.
    ASSERT_TRUE(QFile::copy(FixturePath("zr907b_3samples.log"), dir.filePath("real.log")));
    ASSERT_TRUE(QFile::link(dir.filePath("real.log"), dir.filePath("link.log")));
    EXPECT_TRUE(OpenLogFile(dir.filePath("link.log")).Ok());
    const TLogFileContents missing = OpenLogFile(dir.filePath("none.log"));
    EXPECT_EQ(missing.Status.Error, TLogFileError::CannotOpen);
    EXPECT_FALSE(missing.Status.Detail.isEmpty());
}

// Each writer on a disk with a few kilobytes left: files that stay in Qt's write buffer until
// the end and files written through it, so both the refused flush and the write the disk takes
// only in part are met.
TEST(FileFailures, ADiskFillingUpPartWayIsReportedWithTheSystemsReason)
{
    SmallTmpfs disk;
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(disk.LeaveFree(8 * 1024));
    const TAnalyRec small = MakeDataSet(300); // 14 kB: fits the write buffer
    const TAnalyRec large = MakeDataSet(3000);
    struct Case
    {
        const char *name;
        std::function<QString(const QString &path)> write; // the reason reported
    };
    const Case cases[] = {
        {"log file, buffered", [&](const QString &path) { return SaveLogFile(path, small).Detail; }},
        {"log file, written through", [&](const QString &path) { return SaveLogFile(path, large).Detail; }},
        {"csv export",
         [&](const QString &path) {
             return WriteExportFile(path, TDataRows(kCaptions, large, std::nullopt), TExportFormat::Csv).Detail;
         }},
        {"text export",
         [&](const QString &path) {
             return WriteExportFile(path, TDataRows(kCaptions, small, std::nullopt), TExportFormat::Text).Detail;
         }},
        {"settings file",
         [&](const QString &path) {
             IniFile ini(path);
             for (int i = 0; i < 40; ++i)
                 ini.WriteString(QStringLiteral("device %1").arg(i), QStringLiteral("Note"), QString(400, u'x'));
             return ini.UpdateFile() ? QString() : ini.ErrorString();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = c.write(disk.FilePath("out"));
        EXPECT_TRUE(reason.contains(SmallTmpfs::NoSpaceText())) << reason.toStdString();
        EXPECT_TRUE(disk.Files().isEmpty()) << disk.Files().join(' ').toStdString();
    }
}
