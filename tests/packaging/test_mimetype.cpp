// The file type the package installs for the program's data sets: a .log file is ours only
// when its first bytes are those of a saved data set; every other .log stays a text log.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PackageMimeType, DataSetsAreToldFromTextLogsByTheirFirstBytes)
{
    // The shared MIME database as a system with the package has it: the freedesktop.org types
    // (text/x-log among them) and ours, compiled together by update-mime-database as the
    // package's trigger does. Separately loaded definitions behave differently in Qt (a glob of
    // an XML file hides the compiled ones), so only the compiled form shows what users get.
    QTemporaryDir data, home;
    ASSERT_TRUE(data.isValid() && home.isValid());
    ASSERT_TRUE(QDir().mkpath(data.filePath("mime/packages")));
    ASSERT_TRUE(QFile::copy("/usr/share/mime/packages/freedesktop.org.xml",
                            data.filePath("mime/packages/freedesktop.org.xml")))
        << "shared-mime-info is not installed";
    ASSERT_TRUE(QFile::copy(ZR907_MIME_XML, data.filePath("mime/packages/com.orbek.zr907.xml")));
    QProcess update;
    update.start("update-mime-database", {data.filePath("mime")});
    ASSERT_TRUE(update.waitForFinished(120000)) << "update-mime-database: " << update.errorString().toStdString();
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
    qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());

    QFile saved(ZR907_TEST_DATA_DIR "/zr907b_3samples.log"); // a data set as Save writes it
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool ours;
    };
    const Case cases[] = {
        {"Lab1_20240131_235959.log", saved.readAll(), true},
        {"DATA.LOG", QByteArray("\x01\x09\x01\x00", 4) + QByteArray(240, '\x7f'), true},
        {"syslog.log", "2024-01-31 23:59:59 started\n", false},
        {"empty.log", "", false},
        {"other-binary.log", QByteArray("\x01\x09\x02\x00", 4) + QByteArray(240, '\0'), false},
    };
    const QMimeDatabase db;
    ASSERT_TRUE(db.mimeTypeForName("application/x-zr907-log").isValid()) << "the definition was not read";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const QString type = db.mimeTypeForFile(path).name();
        EXPECT_EQ(type == "application/x-zr907-log", c.ours) << type.toStdString();
    }
}
