// Truncated, mutated and random log files. Run under the sanitizer build this shows that no
// content makes the reader read out of bounds or allocate from an unchecked count; the
// assertions show that whatever the reader accepts is a consistent data set, and that the
// statistics of anything accepted are computed without undefined conversions.
#include "DataTestUtil.h"

#include "uDataStatistics.h"
#include "uLogFile.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

namespace {

// Returns whether the data set was accepted.
bool ReadAndCheck(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TLogFileContents read = ReadLogData(buffer);
    if (!read.Ok()) {
        EXPECT_EQ(read.Status.Error, TLogFileError::Invalid);
        return false;
    }
    const TAnalyRec &d = read.DataSet;
    EXPECT_GE(bytes.size(), 196 + 48 * static_cast<qsizetype>(d.Values.size()));
    EXPECT_EQ(bytes.left(1), Hex("01"));
    EXPECT_EQ(bytes.mid(2, 2), Hex("0100"));
    EXPECT_FALSE(d.Values.empty());
    EXPECT_LE(d.DeviceName.size(), TAnalyRec::DeviceNameCapacity);
    EXPECT_LE(d.SetName.size(), TAnalyRec::SetNameCapacity);
    TAnalyRec copy = d;
    ComputeStatistics(copy);
    EXPECT_EQ(copy.Count, static_cast<int>(d.Values.size()));
    return true;
}

QByteArray Mutate(QByteArray file, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> byte(0, 255);
    switch (rng() % 5) {
    case 0: // a few bytes anywhere
        for (int k = 0, n = 1 + rng() % 4; k < n && !file.isEmpty(); ++k)
            file[rng() % file.size()] = static_cast<char>(byte(rng));
        break;
    case 1: // cut short
        file.truncate(file.isEmpty() ? 0 : rng() % file.size());
        break;
    case 2: // a wild byte in the header or the sample count
        if (file.size() >= 144)
            file[rng() % 8 < 4 ? rng() % 4 : 140 + rng() % 4] = static_cast<char>(byte(rng));
        break;
    case 3: // a wild byte in the tail: model, count, names
        if (file.size() >= 52)
            file[file.size() - 1 - rng() % 52] = static_cast<char>(byte(rng));
        break;
    default: // random bytes behind a valid header
        file = Hex("01090100");
        for (int k = 0, n = rng() % 400; k < n; ++k)
            file.append(static_cast<char>(byte(rng)));
    }
    return file;
}

TEST(LogFileFuzz, EveryTruncationOfTheFixtureIsRefused)
{
    const QByteArray fixture = ReadWhole(FixturePath("zr907b_3samples.log"));
    ASSERT_EQ(fixture.size(), 340);
    for (qsizetype length = 0; length < fixture.size(); ++length) {
        SCOPED_TRACE(length);
        QBuffer buffer;
        buffer.setData(fixture.left(length));
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(ReadLogData(buffer).Status.Error, TLogFileError::Invalid);
    }
}

TEST(LogFileFuzz, EverySampleCountByteValue)
{
    const QByteArray fixture = ReadWhole(FixturePath("zr907b_3samples.log"));
    ASSERT_FALSE(fixture.isEmpty());
    for (int at = 140; at < 144; ++at)
        for (int value = 0; value < 256; ++value) {
            QByteArray file = fixture;
            file[at] = static_cast<char>(value);
            ReadAndCheck(file);
        }
}

TEST(LogFileFuzz, MutatedAndRandomFiles)
{
    const QByteArray fixture = ReadWhole(FixturePath("zr907b_3samples.log"));
    ASSERT_FALSE(fixture.isEmpty());
    std::mt19937 rng(907);
    int accepted = 0;
    const int inputs = 20000;
    for (int i = 0; i < inputs; ++i) {
        QByteArray file = Mutate(fixture, rng);
        if (i % 3 == 0)
            file = Mutate(file, rng);
        accepted += ReadAndCheck(file);
        if (HasFailure()) {
            ADD_FAILURE() << "input " << i << ": " << file.toHex().toStdString();
            return;
        }
    }
    // Both ways through the reader were taken many times.
    EXPECT_GT(accepted, inputs / 10);
    EXPECT_LT(accepted, inputs - inputs / 10);
}

} // namespace
