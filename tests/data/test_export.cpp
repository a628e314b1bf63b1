// The data list's texts and the CSV and text files made from them.
#include "DataTestUtil.h"
#include "FileSizeLimit.h"

#include "uDataExport.h"
#include "uDataRows.h"
#include "uLogFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kEnglishCaptions{
    QStringLiteral("  NO."), QStringLiteral("Date and time"), QStringLiteral("℃"), QStringLiteral("%RH"),
    QStringLiteral("hPa"),   QStringLiteral("Dew point"),     QStringLiteral("℉")};

QList<QByteArray> Lines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    EXPECT_TRUE(lines.takeLast().isEmpty()) << "the last line ends in a line break";
    for (QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        line.chop(1);
    }
    return lines;
}

TEST(DataRows, SampleRowsNumberTheShownSamplesAndEndWithAnEmptyRow)
{
    const TAnalyRec set = MakeDataSet(5);
    const TTimeRange range{set.Values[1].Time, set.Values[3].Time}; // both ends included
    const TDataRows rows(kEnglishCaptions, set, range);
    ASSERT_EQ(rows.RowCount(), 5);
    EXPECT_EQ(rows.Cell(0, 1), QStringLiteral("Date and time"));
    EXPECT_EQ(rows.Cell(1, 0), QStringLiteral("  1"));
    EXPECT_EQ(rows.Cell(1, 1), QStringLiteral("2024-05-01 00:01:00")); // the second sample
    EXPECT_EQ(rows.Cell(3, 0), QStringLiteral("  3"));
    EXPECT_EQ(rows.Cell(3, 1), QStringLiteral("2024-05-01 00:03:00"));
    for (int column = 0; column < TDataRows::ColumnCount; ++column)
        EXPECT_TRUE(rows.Cell(4, column).isEmpty()) << column;
    EXPECT_TRUE(rows.Cell(5, 0).isEmpty());
    EXPECT_TRUE(rows.Cell(1, 7).isEmpty());
}

// The data list shows thousands of times per second of scrolling, so the time is formatted
// without a QDateTime; it must still read exactly as DateTimeToQt shows the number.
TEST(DataRows, SampleTimeReadsAsTheCalendarConversion)
{
    const double oneMs = 1.0 / 86400000;
    const TDateTime values[] = {
        0,
        *EncodeDateTime(2024, 5, 1, 10, 0, 0),
        *EncodeDateTime(2024, 12, 31, 23, 59, 59) + 499 * oneMs,           // stays in that second
        *EncodeDateTime(2024, 12, 31, 23, 59, 59) + 0.9999 * 1000 * oneMs, // rounds into the next year
        *EncodeDateTime(2000, 2, 29, 0, 0, 0) - 0.4 * oneMs,
        -1.25,       // before the epoch the fraction counts away from zero
        -693593.5,   // 0001-01-01 12:00
        2958465.999, // 9999-12-31
        2958466.5,   // 10000-01-01: beyond four digits
        -700000,     // before year 1
        3.5e6,       // no calendar date
        std::nan(""),
    };
    for (const TDateTime value : values) {
        QString text;
        AppendSampleTime(text, value);
        EXPECT_EQ(text, DateTimeToQt(value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) << value;
    }
}

TEST(DataRows, ReadingsCarryTheChosenDecimalSeparator)
{
    TAnalyRec set = MakeDataSet(1);
    set.Values[0] = Sample(*EncodeDateTime(2024, 5, 1, 0, 0, 0), -0.04, 45.25, 1013.0, -12.35, 31.9);
    TDataRows rows(kEnglishCaptions, set, std::nullopt);
    const QStringList dot{rows.Cell(1, 2), rows.Cell(1, 3), rows.Cell(1, 4), rows.Cell(1, 5), rows.Cell(1, 6)};
    EXPECT_EQ(dot, (QStringList{"0.0", "45.3", "1013.0", "-12.4", "31.9"}));
    rows.SetDecimalSeparator(QLatin1Char(','));
    const QStringList comma{rows.Cell(1, 2), rows.Cell(1, 3), rows.Cell(1, 4), rows.Cell(1, 5), rows.Cell(1, 6)};
    EXPECT_EQ(comma, (QStringList{"0,0", "45,3", "1013,0", "-12,4", "31,9"}));
}

// The data list writes its readings' digits itself; they must read as FormatFloat0_0 writes
// them, the halves that only 15 digits decide and the values beyond its fast path included.
TEST(DataRows, ReadingsReadAsFormatFloat)
{
    TAnalyRec set = MakeDataSet(1);
    TDataRows rows(kEnglishCaptions, set, std::nullopt);
    const double values[] = {0,    -0.0,  0.05,     -0.05,      0.25,         77.05,
                             1.45, -2.55, 999.95,   1e6 + 0.05, 123456789.25, 1e14 + 0.5,
                             2e15, -3e15, INFINITY, -INFINITY,  std::nan("")};
    for (const double value : values) {
        set.Values[0].TempC = value;
        EXPECT_EQ(rows.Cell(1, 2), FormatFloat0_0(value)) << value;
    }
}

class ExportFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const TLogFileContents read = OpenLogFile(FixturePath("zr907b_3samples.log"));
        ASSERT_TRUE(read.Ok());
        m_set = read.DataSet;
    }
    QString PathOf(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    TAnalyRec m_set;
};

TEST_F(ExportFile, WritesTheExpectedBytes)
{
    const TDataRows rows(kEnglishCaptions, m_set, std::nullopt);
    const struct
    {
        TExportFormat format;
        const char *fixture;
    } cases[] = {{TExportFormat::Csv, "zr907b_3samples.csv"}, {TExportFormat::Text, "zr907b_3samples.txt"}};
    for (const auto &c : cases) {
        const QString path = PathOf(c.fixture);
        const TExportStatus status = WriteExportFile(path, rows, c.format);
        ASSERT_TRUE(status.Ok) << status.Detail.toStdString();
        const QByteArray written = ReadWhole(path);
        EXPECT_EQ(written, ReadWhole(FixturePath(c.fixture))) << c.fixture << "\n" << written.constData();
        EXPECT_EQ(Lines(written).size(), 3 + 2) << c.fixture;
    }
    // Text lines of samples are 10 + 25 + 5 x 10 characters.
    for (const QByteArray &line : Lines(ReadWhole(PathOf("zr907b_3samples.txt"))).mid(1))
        EXPECT_EQ(line.size(), 85) << line.constData();
}

TEST_F(ExportFile, CellsAreQuotedOrPaddedByTheirContent)
{
    // The caption row carries arbitrary texts; the readings use a comma as decimal separator,
    // as they do under such a locale.
    const QStringList captions{"", "a \"b\"", "x,y", "tab\there", "plain", "序号", "longer than ten"};
    TDataRows rows(captions, m_set, std::nullopt);
    rows.SetDecimalSeparator(QLatin1Char(','));

    const QList<QByteArray> csv = Lines(EncodeExport(rows, TExportFormat::Csv));
    ASSERT_EQ(csv.size(), 5);
    EXPECT_EQ(csv[0], QStringLiteral(",\"a \"\"b\"\"\",\"x,y\",\"tab\there\",plain,序号,\"longer than ten\"").toUtf8());
    EXPECT_EQ(csv[1], QByteArray(R"("  1","2024-05-01 10:00:00","23,7","45,2","0,0","11,1","74,7")"));
    EXPECT_EQ(csv[4], QByteArray(",,,,,,"));

    const QList<QByteArray> text = Lines(EncodeExport(rows, TExportFormat::Text));
    ASSERT_EQ(text.size(), 5);
    // Widths count characters, not bytes; a cell longer than its width is written whole.
    const QString header = QString::fromUtf8(text[0]);
    EXPECT_EQ(header, QString(10, ' ') + PadRight("a \"b\"", 25) + PadRight("x,y", 10) + PadRight("tab\there", 10) +
                          PadRight("plain", 10) + QStringLiteral("序号") + QString(8, ' ') +
                          QStringLiteral("longer than ten"));
    EXPECT_EQ(text[1],
              QByteArray("  1       2024-05-01 10:00:00      23,7      45,2      0,0       11,1      74,7      "));
}

TEST(ExportText, PadRightAndTheExtensionRule)
{
    EXPECT_EQ(PadRight("ab", 4), QStringLiteral("ab  "));
    EXPECT_EQ(PadRight("abcd", 4), QStringLiteral("abcd"));
    EXPECT_EQ(PadRight("abcdef", 4), QStringLiteral("abcdef"));

    const struct
    {
        const char *chosen, *extension, *written;
    } cases[] = {
        {"/d/report", "csv", "/d/report.csv"},   {"/d/report.CSV", "csv", "/d/report.CSV"},
        {"/d/mycsv", "csv", "/d/mycsv"},         {"/d/X.log", "csv", "/d/X.log.csv"},
        {"/d/X.log", "txt", "/d/X.log.txt"},     {"  /d/notes.TxT  ", "txt", "/d/notes.TxT"},
        {"/d/picture", "bmp", "/d/picture.bmp"}, {"/d/picture.BMP", "bmp", "/d/picture.BMP"},
        {"/d/ab", "csv", "/d/ab.csv"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportFileName(QString::fromUtf8(c.chosen), QLatin1String(c.extension)), QLatin1String(c.written))
            << c.chosen;
}

TEST_F(ExportFile, ReplacesAnExistingFile)
{
    const QString path = PathOf("twice.csv");
    const TAnalyRec big = MakeDataSet(50);
    ASSERT_TRUE(WriteExportFile(path, TDataRows(kEnglishCaptions, big, std::nullopt), TExportFormat::Csv).Ok);
    ASSERT_TRUE(WriteExportFile(path, TDataRows(kEnglishCaptions, m_set, std::nullopt), TExportFormat::Csv).Ok);
    EXPECT_EQ(ReadWhole(path), ReadWhole(FixturePath("zr907b_3samples.csv")));
}

TEST_F(ExportFile, AFailedWriteLeavesNothingBehindAndTheOldFileIntact)
{
    const TDataRows rows(kEnglishCaptions, m_set, std::nullopt);
    // A folder that cannot exist: its parent is a file.
    ASSERT_TRUE(QFile(PathOf("plain")).open(QIODevice::WriteOnly));
    const TExportStatus noFolder = WriteExportFile(PathOf("plain/x.csv"), rows, TExportFormat::Csv);
    EXPECT_FALSE(noFolder.Ok);
    EXPECT_FALSE(noFolder.Detail.isEmpty());

    // A write that fails part-way (the file size limit stands for a full disk, and holds for
    // every user): the file that was there keeps its content and no temporary file remains.
    const QString path = PathOf("kept.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content\r\n");
    }
    const TAnalyRec big = MakeDataSet(2000);
    TExportStatus status;
    {
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        status = WriteExportFile(path, TDataRows(kEnglishCaptions, big, std::nullopt), TExportFormat::Text);
    }
    EXPECT_FALSE(status.Ok);
    EXPECT_EQ(ReadWhole(path), QByteArray("old content\r\n"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), (QStringList{"kept.csv", "plain"}));
}

} // namespace
