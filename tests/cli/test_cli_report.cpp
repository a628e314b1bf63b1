// zr907 report and show on files as users meet them: a renamed copy, a file another program
// wrote, readings that are no numbers, a disk that fills up, limits typed the wrong way round.
#include "CliTestUtil.h"
#include "SmallTmpfs.h"

#include "uLogFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString kFixture = QStringLiteral(ZR907_TEST_DATA_DIR "/zr907b_3samples.log");

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QString PdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        ADD_FAILURE() << "pdftotext failed (scripts/deps.sh installs poppler-utils)";
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString Sha256Of(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256).toHex());
}

// The 64 hexadecimal digits the report's footer prints.
QString FooterDigest(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("SHA-256[^:]*: *([0-9a-f]{64})")).match(PdfText(pdf));
    return m.hasMatch() ? m.captured(1) : QString();
}

// A ZR907B data set as another program might write it: its own statistics and name in the
// header (not what this program would store) and bytes after the data set.
QByteArray ForeignFile()
{
    TAnalyRec rec;
    rec.Model = ModelZR907B;
    rec.DeviceName = "Other";
    rec.SetName = "written elsewhere";
    const TDateTime start = *EncodeDateTime(2025, 1, 2, 3, 0, 0);
    for (int i = 0; i < 20; ++i)
        rec.Values.push_back({start + i / 1440.0, 5.0 + i % 3, 60, 0, 1, 41});
    rec.Count = 999;
    rec.MaxC = 123.4;
    return EncodeLogFile(rec) + QByteArray("trailing bytes of another writer");
}

} // namespace

// The footer's digest is sha256sum of the very file the report was made from, whatever its name
// and whoever wrote it.
TEST(CliReport, FingerprintIsTheFilesOwnSha256)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath("renamed copy.log");
    ASSERT_TRUE(QFile::copy(kFixture, copy));
    const QString foreign = dir.filePath("foreign.log");
    ASSERT_TRUE(WriteAll(foreign, ForeignFile()));
    for (const QString &log : {copy, foreign}) {
        SCOPED_TRACE(log.toStdString());
        const QString pdf = dir.filePath(QFileInfo(log).baseName() + ".pdf");
        const TCliRun run = RunCli({"report", log, "-o", pdf});
        ASSERT_EQ(run.Code, 0) << run;
        EXPECT_EQ(FooterDigest(pdf), Sha256Of(log));
        EXPECT_FALSE(PdfText(pdf).contains("Not saved yet"));
    }
}

TEST(CliReport, InvertedLimitsAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("r.pdf");
    const QStringList cases[] = {
        {"--t-high", "20", "--t-low", "25"},
        {"--t-high", "20", "--t-low", "20"},
        {"--rh-high", "30", "--rh-low", "70"},
    };
    for (const QStringList &limits : cases) {
        const TCliRun run = RunCli(QStringList{"report", kFixture, "-o", pdf} + limits);
        EXPECT_EQ(run.Code, 1) << limits.join(' ').toStdString() << "\n" << run;
        EXPECT_TRUE(run.Err.contains("A high limit must be above its low limit")) << run;
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(RunCli({"report", kFixture, "-o", pdf, "--t-high", "25", "--t-low", "20"}).Code, 0);
}

// NaN and infinite readings (a damaged file, another writer) are left out of the figures: show
// prints the finite extremes, not a saturated 214748364.7, and the report counts them with the
// undecodable records.
TEST(CliReport, NonFiniteReadingsAreLeftOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TAnalyRec rec = OpenLogFile(kFixture).DataSet;
    ASSERT_EQ(rec.Values.size(), 3u);
    rec.Values.push_back(rec.Values.back());
    rec.Values.back().Time += 1 / 1440.0;
    rec.Values.back().TempC = std::numeric_limits<double>::infinity();
    rec.Values.push_back(rec.Values.back());
    rec.Values.back().Time += 1 / 1440.0;
    rec.Values.back().TempC = -std::numeric_limits<double>::infinity();
    rec.Values.back().Humidity = std::numeric_limits<double>::quiet_NaN();
    const QString log = dir.filePath("damaged.log");
    ASSERT_TRUE(WriteAll(log, EncodeLogFile(rec)));

    const TCliRun shown = RunCli({"show", log});
    ASSERT_EQ(shown.Code, 0) << shown;
    EXPECT_TRUE(shown.Out.contains("Max 24.5  Min 23.7  Mean 24.10")) << shown;
    EXPECT_FALSE(shown.Out.contains("214748364")) << shown;

    const QString pdf = dir.filePath("damaged.pdf");
    const TCliRun report = RunCli({"report", log, "-o", pdf});
    ASSERT_EQ(report.Code, 0) << report;
    const QString text = PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains("3 usable, 2 undecodable")) << text.toStdString();
    EXPECT_TRUE(text.contains("Undecodable records: 2")) << text.toStdString();
}

// A disk that fills up while the report is written: zr907 exits 74 and leaves no file, or (when
// the PDF just fits) writes it whole. Each case runs on a fresh small file system with less room
// left than the PDF needs.
TEST(CliReport, AFullDiskExits74AndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString whole = dir.filePath("whole.pdf");
    ASSERT_EQ(RunCli({"report", kFixture, "-o", whole}).Code, 0);
    const qint64 size = QFileInfo(whole).size();
    ASSERT_GT(size, 8000);

    for (const qint64 room : {size / 2, size - 4096, size - 1024, size - 100}) {
        SCOPED_TRACE(room);
        SmallTmpfs disk;
        if (!disk.Ok())
            GTEST_SKIP() << disk.Why().toStdString();
        ASSERT_TRUE(disk.LeaveFree(room));
        const QString pdf = disk.FilePath("r.pdf");
        const TCliRun run = RunCli({"report", kFixture, "-o", pdf});
        if (run.Code == 0) {
            EXPECT_EQ(QFileInfo(pdf).size(), size) << "a PDF cut short was kept";
            continue;
        }
        EXPECT_EQ(run.Code, 74) << run;
        EXPECT_FALSE(run.Out.contains("r.pdf")) << run;
        EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
    }
}

// An export file on a full disk: exit 74, no empty or cut file left (the small file used to stay
// in the write buffer until a commit that did not look at its own flush).
TEST(CliReport, AnExportOnAFullDiskExits74AndLeavesNoFile)
{
    SmallTmpfs disk;
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(disk.LeaveFree(0));
    const QString csv = disk.FilePath("x.csv");
    const TCliRun run = RunCli({"export", kFixture, "--csv", csv});
    EXPECT_EQ(run.Code, 74) << run;
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}
