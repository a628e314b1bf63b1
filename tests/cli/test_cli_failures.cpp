// Failures zr907 states plainly: a path that is not a file (refused at once, a named pipe never
// keeps it waiting), a disk filling up part-way (the system's reason), a logger refusing a
// request, a port another program holds, settings and language files it cannot read.
#include "CliTestUtil.h"
#include "SmallTmpfs.h"
#include "SampleDataSet.h"
#include "SimProcess.h"

#include "uLogFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString kFixture = QStringLiteral(ZR907_TEST_DATA_DIR "/zr907b_3samples.log");

// A data set of `count` samples as a .log file at `path`.
bool SaveSamples(const QString &path, int count)
{
    return SaveLogFile(path, MakeDataSet(count)).Ok();
}

// zr907 copied into a folder of its own with the shipped English and Chinese language files, so
// a test may change its settings without touching the build's.
class CliCopy
{
public:
    CliCopy()
    {
        QDir().mkpath(dir.filePath("SystemIni/lang"));
        QFile::copy(ZR907_CLI_EXECUTABLE, Program());
        for (const char *lang : {"1033.ini", "2052.ini"})
            QFile::copy(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/") + lang,
                        dir.filePath(QStringLiteral("SystemIni/lang/") + lang));
    }
    QString Program() const { return dir.filePath("zr907"); }
    QString Path(const QString &name) const { return dir.filePath(name); }
    TCliRun Run(const QStringList &args) const
    {
        TCliOptions options;
        options.Program = Program();
        options.ChooseLanguage = false;
        options.WorkDir = dir.path();
        return RunCli(args, options);
    }

    QTemporaryDir dir;
};

} // namespace

TEST(CliFailures, PathsThatAreNotFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.log");
    ASSERT_TRUE(QDir().mkpath(folder));
    TCliOptions options;
    options.TimeoutMs = 20000; // an open that waits for a writer never ends by itself
    for (const QString &path : {fifo, folder}) {
        for (const QStringList &args : {QStringList{"show", path}, QStringList{"export", path, "--json", "-"},
                                        QStringList{"report", path, "-o", dir.filePath("r.pdf")}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const TCliRun run = RunCli(args, options);
            EXPECT_EQ(run.Code, 66) << run;
            // (The report's font machinery may say a word of its own first.)
            EXPECT_TRUE(run.Err.endsWith((path + " is not a file.\n").toUtf8())) << run;
        }
    }
}

// Outputs that stay in the write buffer to the end and outputs written through it: on a full
// disk neither may end as a cut-off file reported as done.
TEST(CliFailures, ADiskFillingUpPartWayIsNamed)
{
    QTemporaryDir dir;
    struct Case
    {
        int samples;
        qint64 free;
    };
    for (const Case &c : {Case{120, 4 * 1024}, Case{600, 8 * 1024}}) {
        const QString log = dir.filePath(QStringLiteral("cellar%1.log").arg(c.samples));
        ASSERT_TRUE(SaveSamples(log, c.samples));
        SmallTmpfs disk;
        if (!disk.Ok())
            GTEST_SKIP() << disk.Why().toStdString();
        ASSERT_TRUE(disk.LeaveFree(c.free));
        for (const char *option : {"--csv", "--txt", "--json"}) {
            SCOPED_TRACE(std::to_string(c.samples) + option);
            const QString out = disk.FilePath("out");
            const TCliRun run = RunCli({"export", log, option, out});
            EXPECT_EQ(run.Code, 74) << run;
            EXPECT_EQ(run.Err, ("Cannot write " + out + ": " + SmallTmpfs::NoSpaceText() + "\n").toUtf8()) << run;
            EXPECT_TRUE(disk.Files().isEmpty()) << disk.Files().join(' ').toStdString();
        }
    }
}

// The download's own file fits, its CSV does not: the data set stays saved, and the CSV that did
// not fit is reported, not left half-written under its name.
TEST(CliFailures, ADownloadsExportOnAFullDiskIsNamed)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--samples", "200", "--no-pacing"})) << sim.ErrorText().toStdString();
    SmallTmpfs disk;
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(disk.LeaveFree(16 * 1024));
    TCliOptions options;
    options.Bridges = {sim.LinkPath()};
    options.WorkDir = disk.Path();
    const QString csv = disk.FilePath("day.csv");
    const TCliRun run = RunCli({"download", "-o", disk.Path() + "/", "--csv", csv}, options);
    EXPECT_EQ(run.Code, 74) << run;
    EXPECT_EQ(run.Err, ("Cannot write " + csv + ": " + SmallTmpfs::NoSpaceText() + "\n").toUtf8()) << run;
    const QStringList files = disk.Files();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].endsWith(".log"));
    EXPECT_TRUE(OpenLogFile(disk.FilePath(files[0])).Ok());
}

TEST(CliFailures, ALoggerRefusingARequestIsSaidToRefuse)
{
    struct Case
    {
        const char *fault;
        QStringList command;
    };
    const Case cases[] = {
        {"status,cmd=writeuseroffset,value=1", {"offsets", "set", "--user", "0.5", "0", "0"}},
        {"status,cmd=synctime,count=always,value=2", {"clock", "sync"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TSimProcess sim;
        ASSERT_TRUE(sim.Start({"--model", "B", "--samples", "10", "--no-pacing", "--fault", c.fault}))
            << sim.ErrorText().toStdString();
        TCliOptions options;
        options.Bridges = {sim.LinkPath()};
        const TCliRun run = RunCli(c.command, options);
        EXPECT_EQ(run.Code, 1) << run;
        EXPECT_EQ(run.Err, "The logger refused the request.\n") << run;
    }
}

TEST(CliFailures, APortInUseIsSaidToBeSo)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--samples", "10", "--no-pacing"})) << sim.ErrorText().toStdString();
    QSerialPort other;
    other.setPortName(sim.DevicePath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    TCliOptions options;
    options.Bridges = {sim.LinkPath()};
    TCliRun run = RunCli({"info"}, options);
    EXPECT_EQ(run.Code, 74) << run;
    EXPECT_TRUE(run.Err.startsWith(
        ("Cannot open " + sim.LinkPath() + ": Open Com port Error! The port is in use by another program.").toUtf8()))
        << run;
    other.close();
    run = RunCli({"info"}, options);
    EXPECT_EQ(run.Code, 0) << run;
}

// The kept report limits unreadable (report.ini a folder): said on stderr, and the report is
// made all the same.
TEST(CliFailures, ReportLimitsThatCannotBeReadAreSaid)
{
    const CliCopy copy;
    ASSERT_TRUE(QDir().mkpath(copy.Path("SystemIni/report.ini")));
    const TCliRun run = copy.Run({"--lang", "1033", "report", kFixture, "-o", copy.Path("trip.pdf")});
    EXPECT_EQ(run.Code, 0) << run;
    EXPECT_TRUE(QFile::exists(copy.Path("trip.pdf")));
    EXPECT_TRUE(run.Err.contains("The alarm limits kept for this logger could not be read, so the report uses only "
                                 "those given here: " +
                                 copy.Path("SystemIni/report.ini").toUtf8() + ": "))
        << run;
}

// sys.ini naming a language without a file: the built-in English texts, and stderr says which
// file could not be read.
TEST(CliFailures, ALanguageWithoutItsFileSpeaksEnglishAndSaysWhichFile)
{
    const CliCopy copy;
    QFile sys(copy.Path("SystemIni/sys.ini"));
    ASSERT_TRUE(sys.open(QIODevice::WriteOnly));
    sys.write("[sys]\nLangCode=1041\n");
    sys.close();
    const TCliRun run = copy.Run({"show", kFixture});
    EXPECT_EQ(run.Code, 0) << run;
    EXPECT_EQ(run.Err,
              ("The language file could not be read, so the program shows its built-in English texts: " +
               copy.Path("SystemIni/lang/1041.ini") + ": " + QString::fromLocal8Bit(std::strerror(ENOENT)) + "\n")
                  .toUtf8());
    EXPECT_TRUE(run.Out.startsWith("File ")) << run;
}
