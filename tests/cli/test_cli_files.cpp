// zr907 on data-set files: show, export and the exit codes of files it cannot use.
#include "CliTestUtil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three samples of a ZR907B logger named "Lab B", one minute apart from 10:00 to 10:02 on
// 2024-05-01. The exact values expected below come from this file.
const QString kFixture = QStringLiteral(ZR907_TEST_DATA_DIR "/zr907b_3samples.log");

// Gives an empty array when the file cannot be opened, so a missing output reads like an empty
// one. The tests that need a file to be absent check QFile::exists instead.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects the "time" of each entry in the export's "samples" array. Text that is not JSON gives a
// null document and so an empty list: a broken export shows up as a list of times that does not
// match.
QStringList ExportedTimes(const QByteArray &json)
{
    QStringList times;
    for (const QJsonValue &sample : QJsonDocument::fromJson(json).object().value("samples").toArray())
        times << sample.toObject().value("time").toString();
    return times;
}

} // namespace

TEST(CliFiles, ExportWritesEverySampleWithTheModelsChannels)
{
    const TCliRun run = RunCli({"export", kFixture, "--json", "-"});
    ASSERT_EQ(run.Code, 0) << run;
    // The whole output is compared byte for byte. Key order (header keys alphabetical, "samples"
    // last), one decimal kept even on 46.0, one sample per line and the final newline are all part
    // of what is checked.
    EXPECT_EQ(run.Out, "{\"end\":\"2024-05-01T10:02:00\",\"file\":\"zr907b_3samples.log\",\"logger\":\"Lab B\","
                       "\"model\":\"ZR907B\",\"sample_count\":3,\"start\":\"2024-05-01T10:00:00\",\"samples\":[\n"
                       "{\"time\":\"2024-05-01T10:00:00\",\"temp_c\":23.7,\"humidity\":45.2,\"dew_point\":11.1,"
                       "\"temp_f\":74.7},\n"
                       "{\"time\":\"2024-05-01T10:01:00\",\"temp_c\":24.1,\"humidity\":46.0,\"dew_point\":11.8,"
                       "\"temp_f\":75.4},\n"
                       "{\"time\":\"2024-05-01T10:02:00\",\"temp_c\":24.5,\"humidity\":47.3,\"dew_point\":12.6,"
                       "\"temp_f\":76.1}\n"
                       "]}\n");
    // A successful export writes nothing to stderr.
    EXPECT_TRUE(run.Err.isEmpty()) << run;
}

TEST(CliFiles, ExportWritesTheDataListAsCsvAndText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One run writes both formats. --from 10:01 keeps the samples at 10:01 and 10:02.
    const TCliRun run = RunCli({"export", kFixture, "--csv", dir.filePath("a.csv"), "--txt", dir.filePath("a.txt"),
                                "--from", "2024-05-01 10:01"});
    ASSERT_EQ(run.Code, 0) << run;
    // The captions, the two samples of the range, and the data list's empty last row.
    const QList<QByteArray> csv = ReadAll(dir.filePath("a.csv")).split('\n');
    // Five pieces: the caption, two samples, the empty last row, and the empty piece after the
    // final '\n'.
    ASSERT_EQ(csv.size(), 5) << ReadAll(dir.filePath("a.csv")).toStdString();
    EXPECT_TRUE(csv[1].contains("\"2024-05-01 10:01:00\",24.1,46.0,")) << csv[1].toStdString();
    EXPECT_TRUE(csv[2].contains("\"2024-05-01 10:02:00\",24.5,47.3,")) << csv[2].toStdString();
    // Rows end in "\r\n", and splitting at '\n' leaves the '\r' on each piece. The contains checks
    // above ignore it because they do not anchor the end of the row.
    EXPECT_TRUE(csv[1].endsWith('\r'));
    const QList<QByteArray> text = ReadAll(dir.filePath("a.txt")).split('\n');
    ASSERT_EQ(text.size(), 5);
    // The text format pads its columns with spaces, here six between the time and the temperature.
    EXPECT_TRUE(text[1].contains("2024-05-01 10:01:00      24.1")) << text[1].toStdString();
    // With "-" the CSV goes to stdout, and it must match the file exactly, '\r' included.
    const TCliRun piped = RunCli({"export", kFixture, "--csv", "-", "--from", "2024-05-01 10:01"});
    ASSERT_EQ(piped.Code, 0) << piped;
    EXPECT_EQ(piped.Out, ReadAll(dir.filePath("a.csv"))) << "- is stdout for every format";
}

// Both bounds are inclusive. Dates are accepted with a space or a 'T', and a date alone used as
// --to covers that whole day.
TEST(CliFiles, ExportRangeKeepsBothEnds)
{
    struct Case
    {
        QStringList range;
        QStringList times;
    };
    const Case cases[] = {
        {{"--from", "2024-05-01 10:01"}, {"2024-05-01T10:01:00", "2024-05-01T10:02:00"}},
        {{"--to", "2024-05-01T10:01:00"}, {"2024-05-01T10:00:00", "2024-05-01T10:01:00"}},
        {{"--from", "2024-05-01T10:01:00", "--to", "2024-05-01T10:01:00"}, {"2024-05-01T10:01:00"}},
        // A day alone runs to its end.
        {{"--from", "2024-05-01", "--to", "2024-05-01"},
         {"2024-05-01T10:00:00", "2024-05-01T10:01:00", "2024-05-01T10:02:00"}},
    };
    for (const Case &c : cases) {
        // Whatever form the range is given in, the exported times come back in ISO form with a
        // 'T'.
        const TCliRun run = RunCli(QStringList{"export", kFixture, "--json", "-"} << c.range);
        ASSERT_EQ(run.Code, 0) << c.range.join(' ').toStdString() << "\n" << run;
        EXPECT_EQ(ExportedTimes(run.Out), c.times) << c.range.join(' ').toStdString();
    }
}

TEST(CliFiles, ShowPrintsTheHeaderAndStatisticsOverAllSamples)
{
    TCliRun run = RunCli({"show", kFixture, "--format", "json"});
    ASSERT_EQ(run.Code, 0) << run;
    const QJsonObject shown = QJsonDocument::fromJson(run.Out).object();
    EXPECT_EQ(shown.value("logger").toString(), "Lab B");
    EXPECT_EQ(shown.value("model").toString(), "ZR907B");
    EXPECT_EQ(shown.value("sample_count").toInt(), 3);
    EXPECT_EQ(shown.value("start").toString(), "2024-05-01T10:00:00");
    EXPECT_EQ(shown.value("end").toString(), "2024-05-01T10:02:00");
    const QJsonObject stats = shown.value("statistics").toObject();
    // QJsonObject::keys() returns the keys sorted, so this exact list also shows that no pressure
    // channel is present.
    EXPECT_EQ(stats.keys(), (QStringList{"dew_point", "humidity", "temp_c", "temp_f"})) << "a ZR907B has no pressure";
    EXPECT_DOUBLE_EQ(stats.value("temp_c").toObject().value("max").toDouble(), 24.5);
    EXPECT_DOUBLE_EQ(stats.value("temp_c").toObject().value("min").toDouble(), 23.7);
    // (45.2 + 46.0 + 47.3) / 3 = 138.5 / 3 = 46.1667.
    EXPECT_NEAR(stats.value("humidity").toObject().value("mean").toDouble(), 46.1667, 1e-4);

    run = RunCli({"show", kFixture});
    ASSERT_EQ(run.Code, 0) << run;
    // The label column is padded, so any run of spaces is allowed between "Samples" and the count.
    EXPECT_TRUE(QRegularExpression("\nSamples +3\n").match(QString::fromUtf8(run.Out)).hasMatch()) << run;
    // (23.7 + 24.1 + 24.5) / 3 = 24.10. The mean prints with two decimals, while Max and Min print
    // with one.
    EXPECT_TRUE(run.Out.contains("Max 24.5  Min 23.7  Mean 24.10")) << run;
}

TEST(CliFiles, FilesItCannotUseExitWithTheirCodes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath("garbage.log");
    const QString truncated = dir.filePath("truncated.log");
    const QString taken = dir.filePath("taken.json");
    {
        QFile g(garbage), t(truncated), k(taken);
        // The QFile objects close when this block ends, so all three files are complete before the
        // runs read them.
        ASSERT_TRUE(g.open(QIODevice::WriteOnly) && t.open(QIODevice::WriteOnly) && k.open(QIODevice::WriteOnly));
        // 400 bytes of 'x' are not a data set at all. This file must exit with 65, unlike the
        // missing file, which exits with 66.
        g.write(QByteArray(400, 'x'));
        t.write(ReadAll(kFixture).left(200)); // cut inside the samples
        k.write("keep me");
    }
    struct Case
    {
        QStringList args;
        int code;
    };
    // Usage faults exit with 64: a reversed range, an unreadable date, and export without a
    // format. A valid range that matches no sample exits with 1. An output that already exists
    // exits with 73.
    const Case cases[] = {
        {{"show", dir.filePath("missing.log")}, 66},
        {{"show", garbage}, 65},
        {{"export", truncated, "--json", "-"}, 65},
        {{"export", kFixture, "--json", taken}, 73},
        {{"export", kFixture, "--json", "-", "--from", "2024-05-02"}, 1},
        {{"export", kFixture, "--json", "-", "--from", "2024-05-01 10:02", "--to", "2024-05-01 10:00"}, 64},
        {{"export", kFixture, "--json", "-", "--from", "yesterday"}, 64},
        {{"export", kFixture}, 64},
    };
    for (const Case &c : cases) {
        const TCliRun run = RunCli(c.args);
        EXPECT_EQ(run.Code, c.code) << c.args.join(' ').toStdString() << "\n" << run;
        // Every refusal, whatever its code, must explain itself on stderr.
        EXPECT_FALSE(run.Err.isEmpty()) << "a refusal says why: " << c.args.join(' ').toStdString();
    }
    // The refused export to an existing file leaves that file's content untouched.
    EXPECT_EQ(ReadAll(taken), "keep me");
    // Only garbage, truncated and taken may remain. Any partial output left by a failing run would
    // raise this count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "nothing half-written is left";
}

TEST(CliFiles, ExportToAFileWritesItOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("out.json");
    const TCliRun run = RunCli({"export", kFixture, "--json", out});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_EQ(ExportedTimes(ReadAll(out)).size(), 3);
    // A second export to the same path is refused even though its range differs.
    EXPECT_EQ(RunCli({"export", kFixture, "--json", out, "--from", "2024-05-01 10:02"}).Code, 73);
    EXPECT_EQ(ExportedTimes(ReadAll(out)).size(), 3) << "the first export is left as it was";
}

namespace {

// "-" makes pdftotext print the text to stdout. When waitForFinished reports false (no finish
// within 60 s, or no start), the result is empty, so the contains checks fail rather than hang.
QString PdfText(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    return pdftotext.waitForFinished(60000) ? QString::fromUtf8(pdftotext.readAllStandardOutput()) : QString();
}

} // namespace

TEST(CliFiles, ReportWritesTheTripReportWithoutADisplay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("trip.pdf");
    // The helper runs the program with no display in its environment.
    TCliRun run = RunCli({"report", kFixture, "-o", pdf, "--t-high", "24", "--t-low", "20", "--title", "Cold chain 7"});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_EQ(run.Out, pdf.toUtf8() + '\n');
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF-"));
    const QString text = PdfText(pdf);
    // These are the title, logger name, model, source file name, first sample time and highest
    // temperature.
    for (const char *expected :
         {"Cold chain 7", "Lab B", "ZR907B", "zr907b_3samples.log", "2024-05-01 10:00:00", "24.5"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // --lang 2052, placed before the command, switches the report to its Chinese texts. The check
    // looks for the Chinese heading.
    run = RunCli({"--lang", "2052", "report", kFixture, "-o", dir.filePath("zh.pdf")});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_TRUE(PdfText(dir.filePath("zh.pdf")).contains(QStringLiteral("数据记录报告")));

    struct Case
    {
        QStringList args;
        int code;
    };
    // Values out of range exit with 1 (t-high 201, rh-low -1, energy 0). A value that is not a
    // number exits with 64, as does a missing -o. An existing PDF exits with 73, and a missing
    // input with 66.
    const Case refused[] = {
        {{"report", kFixture, "-o", pdf}, 73},
        {{"report", kFixture}, 64},
        {{"report", kFixture, "-o", dir.filePath("x.pdf"), "--t-high", "201"}, 1},
        {{"report", kFixture, "-o", dir.filePath("x.pdf"), "--rh-low", "-1"}, 1},
        {{"report", kFixture, "-o", dir.filePath("x.pdf"), "--energy", "0"}, 1},
        {{"report", kFixture, "-o", dir.filePath("x.pdf"), "--t-low", "cold"}, 64},
        {{"report", dir.filePath("missing.log"), "-o", dir.filePath("x.pdf")}, 66},
    };
    for (const Case &c : refused) {
        run = RunCli(c.args);
        EXPECT_EQ(run.Code, c.code) << c.args.join(' ').toStdString() << "\n" << run;
    }
    // None of the refused runs may leave x.pdf behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}
