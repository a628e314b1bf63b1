// Log files against a fixture built byte by byte outside the program, saving without ever
// replacing a file, and the ways a file is refused.
#include "DataTestUtil.h"
#include "FileSizeLimit.h"
#include "SmallTmpfs.h"

#include "uDataStatistics.h"
#include "uLogFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *kFixture = "zr907b_3samples.log";

// What make_zr907b_3samples.py lays out.
TAnalyRec FixtureDataSet()
{
    TAnalyRec rec;
    // EncodeDateTime returns a value that must be dereferenced; the three sample times are one
    // minute apart.
    const TDateTime t0 = *EncodeDateTime(2024, 5, 1, 10, 0, 0);
    const TDateTime t1 = *EncodeDateTime(2024, 5, 1, 10, 1, 0);
    const TDateTime t2 = *EncodeDateTime(2024, 5, 1, 10, 2, 0);
    rec.Values = {Sample(t0, 23.7, 45.2, 0, 11.1, 74.7), Sample(t1, 24.1, 46.0, 0, 11.8, 75.4),
                  Sample(t2, 24.5, 47.3, 0, 12.6, 76.1)};
    // Averages are written as a sum of tenths divided by 10 and then by the count, e.g. 23.7 +
    // 24.1 + 24.5 = 72.3 gives 723 / 10.0 / 3. ExpectSameDataSet compares bit for bit, so the
    // expression must give the very double the fixture holds.
    rec.MaxC = 24.5, rec.MinC = 23.7, rec.AvgC = 723 / 10.0 / 3;
    rec.MaxRH = 47.3, rec.MinRH = 45.2, rec.AvgRH = 1385 / 10.0 / 3;
    // Each sample is built with pressure 0, so all three pressure statistics are 0.
    rec.MaxP = rec.MinP = rec.AvgP = 0;
    rec.MaxDP = 12.6, rec.MinDP = 11.1, rec.AvgDP = 355 / 10.0 / 3;
    rec.MaxF = 76.1, rec.MinF = 74.7, rec.AvgF = 2262 / 10.0 / 3;
    rec.StartTime = t0;
    rec.EndTime = t2;
    rec.Model = ModelZR907B;
    rec.Count = 3;
    rec.DeviceName = "Lab B";
    // Opening names the set after its file, so the read data set carries the fixture's file name.
    rec.SetName = "zr907b_3samples.log";
    return rec;
}

void ExpectSameDataSet(const TAnalyRec &a, const TAnalyRec &b)
{
    // A table of pointers to members lets one loop compare every header double, StartTime and
    // EndTime included.
    const double TAnalyRec::*fields[] = {
        &TAnalyRec::MaxC,      &TAnalyRec::MinC,   &TAnalyRec::AvgC, &TAnalyRec::MaxRH, &TAnalyRec::MinRH,
        &TAnalyRec::AvgRH,     &TAnalyRec::MaxP,   &TAnalyRec::MinP, &TAnalyRec::AvgP,  &TAnalyRec::MaxDP,
        &TAnalyRec::MinDP,     &TAnalyRec::AvgDP,  &TAnalyRec::MaxF, &TAnalyRec::MinF,  &TAnalyRec::AvgF,
        &TAnalyRec::StartTime, &TAnalyRec::EndTime};
    for (size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(a.*fields[i], b.*fields[i]) << "header double " << i; // bit-exact, not near
    EXPECT_EQ(a.Model, b.Model);
    EXPECT_EQ(a.Count, b.Count);
    EXPECT_EQ(a.DeviceName, b.DeviceName);
    EXPECT_EQ(a.SetName, b.SetName);
    ASSERT_EQ(a.Values.size(), b.Values.size());
    // Samples are compared as raw memory, so every byte of every sample must match, not just the
    // fields.
    EXPECT_EQ(std::memcmp(a.Values.data(), b.Values.data(), a.Values.size() * sizeof(TAnalyValueRec)), 0);
}

// Runs the reader on bytes in memory, so damaged layouts are tested without any file system.
TLogFileContents ReadBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadLogData(buffer);
}

class LogFileTest : public ::testing::Test
{
protected:
    // Each test gets a fresh directory, which is removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString PathOf(const QString &name) const { return dir.filePath(name); }
    QString CopyFixture(const QString &name) const
    {
        const QString path = PathOf(name);
        // EXPECT, not ASSERT, because a gtest ASSERT cannot return from a function returning a
        // value; on a failed copy the path is still returned.
        EXPECT_TRUE(QFile::copy(FixturePath(kFixture), path));
        return path;
    }
};

TEST_F(LogFileTest, FixtureReadsIntoTheExpectedFields)
{
    const TLogFileContents opened = OpenLogFile(FixturePath(kFixture));
    ASSERT_TRUE(opened.Ok()) << opened.Status.Detail.toStdString();
    ExpectSameDataSet(opened.DataSet, FixtureDataSet());
}

TEST_F(LogFileTest, FixtureFieldsWriteTheSameBytes)
{
    const QByteArray fixture = ReadWhole(FixturePath(kFixture));
    // A file is 196 bytes of header and tail plus 48 bytes per sample; three samples give 340.
    ASSERT_EQ(fixture.size(), 196 + 48 * 3);
    // Comparing space-separated hex makes a mismatch show which byte differs.
    EXPECT_EQ(EncodeLogFile(FixtureDataSet()).toHex(' '), fixture.toHex(' '));

    const QString path = PathOf(kFixture);
    const TLogFileStatus saved = SaveLogFile(path, FixtureDataSet());
    ASSERT_TRUE(saved.Ok()) << saved.Detail.toStdString();
    EXPECT_EQ(ReadWhole(path), fixture);
}

TEST_F(LogFileTest, StoredStatisticsAreWhatComputeStatisticsGives)
{
    TAnalyRec rec = OpenLogFile(FixturePath(kFixture)).DataSet;
    const TAnalyRec stored = rec;
    // Start and end are cleared, so the comparison proves ComputeStatistics fills them in itself
    // rather than keeping the values read from the file.
    rec.StartTime = rec.EndTime = 0;
    ComputeStatistics(rec);
    ExpectSameDataSet(rec, stored);
}

TEST_F(LogFileTest, SavedFileIsHeaderPlusSamplesWithMeaninglessBytesZero)
{
    TAnalyRec rec = MakeDataSet(5);
    rec.DeviceName = "AB";
    rec.SetName = "x";
    const QString path = PathOf("five.log");
    ASSERT_TRUE(SaveLogFile(path, rec).Ok());
    const QByteArray bytes = ReadWhole(path);
    ASSERT_EQ(bytes.size(), 196 + 48 * 5);
    // Byte 0 is the format version and bytes 2..3 the type version; DamagedFilesAreRefused changes
    // each of them.
    EXPECT_EQ(bytes.left(4), Hex("01090100"));
    // The samples start at byte 144, so the tail follows them at 144 + 48 × 5 = 384.
    const qsizetype tail = 144 + 48 * 5;
    // The sample count at byte 140 is a little-endian 32-bit 5.
    EXPECT_EQ(bytes.mid(140, 4), Hex("05000000"));
    // The tail opens with the model and the count, each a little-endian 32-bit value.
    EXPECT_EQ(bytes.mid(tail, 8), Hex("01000000 05000000"));
    // Each name is a length byte, its bytes and zeros up to its capacity. Here that is 2 + "AB" +
    // 8 zeros to fill 10, then 1 + "x" + 29 zeros to fill 30, then 2 trailing zeros, which brings
    // the file to 436 bytes.
    EXPECT_EQ(bytes.mid(tail + 8), Hex("02 4142 0000000000000000") + Hex("01 78") + QByteArray(29 + 2, '\0'));
}

TEST_F(LogFileTest, EveryModelCodeThatIsSavedOpensAgain)
{
    // A newer logger may report a code this program does not know; its file must still open.
    for (const int32_t model : {int32_t(ModelZR907A), int32_t(ModelZR907C), 3, 255, -1, INT32_MAX}) {
        SCOPED_TRACE(model);
        TAnalyRec rec = MakeDataSet(3);
        rec.Model = model;
        const QString path = PathOf(QStringLiteral("model%1.log").arg(model));
        ASSERT_TRUE(SaveLogFile(path, rec).Ok());
        const TLogFileContents back = OpenLogFile(path);
        ASSERT_TRUE(back.Ok()) << back.Status.Detail.toStdString();
        // Only the set name is excused, because opening replaces it with the file's name.
        rec.SetName = back.DataSet.SetName;
        ExpectSameDataSet(back.DataSet, rec);
    }
}

TEST_F(LogFileTest, NamesLongerThanTheirCapacityAreCut)
{
    TAnalyRec rec = MakeDataSet(1);
    rec.DeviceName = "ABCDEFGHIJKLMN";
    rec.SetName = QByteArray(28, 'n') + "\xC3\xA9\xC3\xA9"; // 32 bytes; the cut may not split an é
    const TLogFileContents back = ReadBytes(EncodeLogFile(rec));
    ASSERT_TRUE(back.Ok());
    // The 14-byte device name is cut to its capacity of 10 bytes.
    EXPECT_EQ(back.DataSet.DeviceName, "ABCDEFGHIJ");
    // A cut at 30 bytes lands between the two 2-byte é sequences, so the second é is dropped
    // whole.
    EXPECT_EQ(back.DataSet.SetName, QByteArray(28, 'n') + "\xC3\xA9");
}

TEST_F(LogFileTest, AnExistingFileIsNeverReplaced)
{
    const QString path = CopyFixture("taken.log");
    const QByteArray before = ReadWhole(path);
    const TLogFileStatus status = SaveLogFile(path, MakeDataSet(4));
    EXPECT_EQ(status.Error, TLogFileError::AlreadyExists);
    EXPECT_EQ(ReadWhole(path), before);

    // A dangling link is a name in use too.
    const QString link = PathOf("dangling.log");
    ASSERT_TRUE(QFile::link(PathOf("nowhere"), link));
    EXPECT_EQ(SaveLogFile(link, MakeDataSet(4)).Error, TLogFileError::AlreadyExists);
    EXPECT_FALSE(QFileInfo::exists(PathOf("nowhere")));
}

// Several programs saving one name at the same moment (two downloads of loggers with the same
// name): exactly one of them gets the name, every other one is told it exists, and the file is
// whole and the winner's. Each round releases its savers together through a pipe.
TEST_F(LogFileTest, ConcurrentSavesOfOneNameNeverReplaceEachOther)
{
    // Several rounds give the race more than one chance to show a collision.
    constexpr int kSavers = 6, kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString path = PathOf(QStringLiteral("race-%1.log").arg(round));
        // The pipe acts as a gate. Each child blocks in read until every write end is closed, then
        // all of them see end of file at once.
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> savers;
        for (int i = 0; i < kSavers; ++i) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // A child must close its own copy of the write end; while any copy stays open, no
                // read ever sees end of file.
                close(gate[1]);
                char byte;
                // The read is retried only when a signal interrupts it; end of file returns 0 and
                // ends the loop.
                while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
                }
                // A different sample count per saver makes the surviving file identify its writer.
                TAnalyRec rec = MakeDataSet(200 + i); // each saver's file differs from the others
                const TLogFileError error = SaveLogFile(path, rec).Error;
                // Exit code 0 means saved, 1 means refused as existing, and 2 means any other
                // error. _exit skips atexit handlers and static destructors, which belong to the
                // parent.
                _exit(error == TLogFileError::None ? 0 : error == TLogFileError::AlreadyExists ? 1 : 2);
            }
            savers.push_back(pid);
        }
        close(gate[0]);
        // Closing the parent's write end is the last one, which releases every waiting saver
        // together.
        close(gate[1]); // every saver starts now
        std::vector<int> winners;
        int refused = 0;
        for (int i = 0; i < kSavers; ++i) {
            int status = 0;
            ASSERT_EQ(waitpid(savers[i], &status, 0), savers[i]);
            ASSERT_TRUE(WIFEXITED(status));
            // A saver that exits with 2 counts as neither, so the checks below fail for it.
            if (WEXITSTATUS(status) == 0)
                winners.push_back(i);
            else if (WEXITSTATUS(status) == 1)
                ++refused;
        }
        ASSERT_EQ(winners.size(), 1u) << refused << " refused";
        EXPECT_EQ(refused, kSavers - 1);
        // The file must equal the winner's whole encoding, which shows no other saver's bytes were
        // mixed in.
        EXPECT_EQ(ReadWhole(path), EncodeLogFile(MakeDataSet(200 + winners[0])));
    }
    // Exactly kRounds entries, hidden ones included, means one file per round and no leftover
    // temporaries.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), kRounds) << "no temporary file remains";
}

TEST_F(LogFileTest, FailedSavesLeaveNoFile)
{
    const QString inMissingFolder = PathOf("missing/folder/a.log");
    EXPECT_EQ(SaveLogFile(inMissingFolder, MakeDataSet(2)).Error, TLogFileError::CannotWrite);
    EXPECT_FALSE(QFileInfo::exists(inMissingFolder));

    const QString empty = PathOf("empty.log");
    TAnalyRec none = MakeDataSet(0);
    // A data set with no samples is refused before any file is made.
    EXPECT_EQ(SaveLogFile(empty, none).Error, TLogFileError::NoSamples);
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file remains";
}

// The disk refusing the bytes (a file size limit stands for a full disk): a small data set is
// still buffered when the file is committed, and must not take the name half-written.
TEST_F(LogFileTest, AWriteTheDiskRefusesLeavesNoFile)
{
    const QString path = PathOf("refused.log");
    TLogFileStatus status;
    {
        // The limit is 100 bytes, while a three-sample file is 196 + 144 = 340. The scope lifts
        // the limit before the checks.
        const FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Ok());
        status = SaveLogFile(path, MakeDataSet(3));
    }
    EXPECT_EQ(status.Error, TLogFileError::CannotWrite);
    EXPECT_FALSE(QFileInfo::exists(path)) << QFileInfo(path).size() << " bytes";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no temporary file remains";
}

// A real disk running out of room (a small tmpfs): the save says so and leaves neither the
// file nor its temporary behind.
TEST_F(LogFileTest, AFullDiskLeavesNoFile)
{
    SmallTmpfs disk;
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why().toStdString();
    const QString path = disk.FilePath(QStringLiteral("big.log"));
    // 3000 samples make 196 + 48 × 3000 = 144,196 bytes.
    const TLogFileStatus status = SaveLogFile(path, MakeDataSet(3000)); // 144 KB
    EXPECT_EQ(status.Error, TLogFileError::CannotWrite);
    EXPECT_FALSE(status.Detail.isEmpty());
    EXPECT_TRUE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A second save works only if the failed one gave back the space it took.
    EXPECT_TRUE(SaveLogFile(path, MakeDataSet(100)).Ok()) << "the room is free again";
}

TEST_F(LogFileTest, OpeningNamesTheDataSetAfterTheFile)
{
    // The set name is the UTF-8 bytes of the file name, non-ASCII letters included.
    const QString path = CopyFixture("Kühlraum Mai.log");
    const TLogFileContents opened = OpenLogFile(path);
    ASSERT_TRUE(opened.Ok());
    EXPECT_EQ(opened.DataSet.SetName, QStringLiteral("Kühlraum Mai.log").toUtf8());
    EXPECT_EQ(opened.DataSet.DeviceName, "Lab B");

    const QString longName = QString(27, 'a') + QStringLiteral("é.log"); // é at bytes 27..28
    // The name is cut at 30 bytes: 27 'a', the 2-byte é and the dot. It is cut after the é, not
    // inside it.
    EXPECT_EQ(LogFileSetName(dir.filePath(longName)), QByteArray(27, 'a') + "\xC3\xA9" + ".");
    EXPECT_EQ(OpenLogFile(PathOf("absent.log")).Status.Error, TLogFileError::CannotOpen);
}

TEST_F(LogFileTest, QueryStateIsSavedWithAllSamples)
{
    TAnalyRec rec = MakeDataSet(10);
    // The range from sample 2 to sample 4, both ends included, covers three samples.
    ComputeStatistics(rec, TTimeRange{rec.Values[2].Time, rec.Values[4].Time});
    ASSERT_EQ(rec.Count, 3);
    const QString path = PathOf("queried.log");
    ASSERT_TRUE(SaveLogFile(path, rec).Ok());

    // The file keeps the query's count, start and statistics alongside all ten samples. A later
    // ComputeStatistics without a range spans them all again.
    TAnalyRec back = OpenLogFile(path).DataSet;
    EXPECT_EQ(back.Values.size(), 10u);
    EXPECT_EQ(back.Count, 3);
    EXPECT_EQ(back.StartTime, rec.Values[2].Time);
    EXPECT_EQ(back.MaxC, rec.MaxC);
    ComputeStatistics(back);
    EXPECT_EQ(back.Count, 10);
    EXPECT_EQ(back.StartTime, rec.Values[0].Time);
    EXPECT_EQ(back.EndTime, rec.Values[9].Time);
}

TEST_F(LogFileTest, DamagedFilesAreRefused)
{
    const QByteArray fixture = ReadWhole(FixturePath(kFixture));
    ASSERT_FALSE(fixture.isEmpty());
    // Returns a copy of the fixture with the hex bytes written over it at the given offset.
    const auto with = [&](qsizetype at, const char *hex) {
        QByteArray b = fixture;
        const QByteArray patch = Hex(hex);
        b.replace(at, patch.size(), patch);
        return b;
    };
    // Dropping the three 48-byte samples, then zeroing the count at 140, gives a layout that is
    // consistent except for having no samples.
    const QByteArray zeroSamples = fixture.left(144) + fixture.mid(144 + 3 * 48);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"header only", fixture.left(4)},
        {"cut inside the statistics", fixture.left(100)},
        {"cut inside the samples", fixture.left(144 + 48 + 20)},
        {"cut one byte short", fixture.left(fixture.size() - 1)},
        {"type version 2", with(2, "0200")},
        {"format version 2", with(0, "02")},
        {"negative sample count", with(140, "FFFFFFFF")},
        {"sample count far beyond the file", with(140, "FFFFFF7F")},
        {"one sample more than the file holds", with(140, "04000000")},
        {"no samples", zeroSamples.left(140) + Hex("00000000") + zeroSamples.mid(144)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TLogFileContents read = ReadBytes(c.bytes);
        EXPECT_EQ(read.Status.Error, TLogFileError::Invalid);
        EXPECT_FALSE(read.Status.Detail.isEmpty());
    }
    // The same through a file: refused with the same kind, nothing else.
    const QString path = PathOf("truncated.log");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 200 bytes hold the header, one sample (ending at 192) and 8 bytes of the second.
    out.write(fixture.left(200));
    out.close();
    EXPECT_EQ(OpenLogFile(path).Status.Error, TLogFileError::Invalid);
}

TEST_F(LogFileTest, TolerableOddities)
{
    const QByteArray fixture = ReadWhole(FixturePath(kFixture));
    // Bytes after the data set: the data set before them is whole and is read.
    const TLogFileContents trailing = ReadBytes(fixture + Hex("DEADBEEF"));
    ASSERT_TRUE(trailing.Ok());
    ExpectSameDataSet(trailing.DataSet, FixtureDataSet());

    // A length byte above the capacity: the name is cut at the capacity, not read past it.
    QByteArray wide = fixture;
    // The tail starts at 144 + 3 × 48 = 288, and the model and count take 8 bytes. Byte 296 is
    // therefore the device name's length byte.
    wide[152 + 3 * 48] = '\xFF';
    const TLogFileContents cut = ReadBytes(wide);
    ASSERT_TRUE(cut.Ok());
    // With 0xFF cut to the capacity of 10, the name is "Lab B" plus its five zero padding bytes.
    EXPECT_EQ(cut.DataSet.DeviceName, QByteArray("Lab B") + QByteArray(5, '\0'));
    // The set name is still found, so its position does not depend on the device name's length
    // byte.
    EXPECT_EQ(cut.DataSet.SetName, "zr907b_3samples.log");
}

} // namespace
