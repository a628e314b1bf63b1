// The trip report as a user and an auditor meet it: the PDF's text in each language, the
// chart's curves rendered back, the digest of the saved file, PDF/A with embedded fonts, the
// sample table's pages, and a report that fails or is stopped leaving nothing behind.
#include "FileSizeLimit.h"
#include "ReportTestUtil.h"

#include "uLogFile.h"
#include "uReportFormat.h"
#include "uTripReport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The environment is registered during static initialisation, so the offscreen QGuiApplication
// exists before the first test. The returned pointer is kept only so that the call runs.
const auto *const kGuiApp = ::testing::AddGlobalTestEnvironment(new TGuiAppEnvironment);

// One sample a minute is 1/1440 of a day, which is the step TripData and SmoothData add to this
// start time.
const TDateTime kStart = *EncodeDateTime(2024, 6, 3, 9, 0, 0);

QString LangFile(int code)
{
    // The language files sit two folders above the test data, named by language code, such as
    // 1033.ini.
    return QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/%1.ini").arg(code);
}

// A ZR907C logger named Lab1: `count` samples a minute apart; the temperature climbs above
// 25 °C twice (samples 10-14 and 30-32), humidity around 50 %RH, pressure around 1013 hPa.
TAnalyRec TripData(int count = 40)
{
    TAnalyRec rec;
    rec.Model = ModelZR907C;
    rec.DeviceName = "Lab1";
    rec.SetName = "Lab1_20240603_090000.log";
    for (int i = 0; i < count; ++i) {
        // Traced with 1-based sample numbers: sample 11 (i=10) is 26.0 + 1*0.5 = 26.5, and sample
        // 12 (i=11) is 27.0. Sample 10 (i=9) is 20.0 + 4*0.4 = 21.6, below the 25 limit. The two
        // hot runs give the two excursions the report must count.
        const bool hot = (i >= 10 && i < 15) || (i >= 30 && i < 33);
        const double t = hot ? 26.0 + (i % 3) * 0.5 : 20.0 + (i % 5) * 0.4;
        const double rh = 45.0 + (i % 10);
        rec.Values.push_back({kStart + i / 1440.0, t, rh, 1010.0 + (i % 7), Round1(t - 8), Round1(t * 9 / 5 + 32)});
    }
    // Count keeps the number of records even when a test later blanks one. With 40 records and one
    // blank, the header then reads 39 usable and 1 undecodable.
    rec.Count = count;
    return rec;
}

// The same logger over a long trip with smooth daily curves, for the chart.
TAnalyRec SmoothData(int count)
{
    TAnalyRec rec = TripData(count);
    for (int i = 0; i < count; ++i) {
        // One full sine period per 1440 samples, which is one day of minutes. Pressure uses day/2,
        // so its period is two days. 4000 samples span nearly three days.
        const double day = i / 1440.0 * 2 * M_PI;
        const double t = Round1(20 + 4 * std::sin(day));
        rec.Values[i] = {kStart + i / 1440.0,
                         t,
                         Round1(55 + 15 * std::cos(day)),
                         Round1(1013 + 3 * std::sin(day / 2)),
                         Round1(t - 8),
                         Round1(t * 9 / 5 + 32)};
    }
    return rec;
}

TReportOptions Options(int langCode, bool limits = true)
{
    TReportOptions o;
    o.Texts = LoadReportTexts(LangFile(langCode));
    o.Company = QStringLiteral("ORBEK Instruments");
    o.Program = QStringLiteral("ORBEK ZR907 Analyzer (1.0.0.1)");
    // A fixed time, so the made-at line can be matched exactly in the PDF's text.
    o.MadeAt = QDateTime(QDate(2024, 6, 4), QTime(8, 30, 0));
    if (limits)
        o.Trip.Limits = {25.0, 10.0, std::nullopt, std::nullopt};
    return o;
}

QString Squeezed(QString text)
{
    // pdftotext -layout pads with spaces and breaks lines where the layout does. Removing every
    // whitespace character from both sides makes the check independent of those.
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST(TripReport, PdfTextInEachLanguage)
{
    QTemporaryDir dir;
    const TAnalyRec data = TripData();
    for (int lang : {1033, 2052, 1028}) {
        SCOPED_TRACE(lang);
        TReportOptions options = Options(lang);
        options.IncludeSamples = true;
        options.Note = QStringLiteral("Pallet 3, truck 12: ") + options.Texts.Note;
        const QString pdf = dir.filePath(QStringLiteral("report-%1.pdf").arg(lang));
        const TReportStatus status = WriteTripReportPdf(pdf, data, options);
        ASSERT_TRUE(status.Ok()) << status.Detail.toStdString();
        if (qEnvironmentVariableIsSet("ZR907_UI_SNAPSHOT"))
            QFile::copy(pdf, qEnvironmentVariable("ZR907_UI_SNAPSHOT") + QStringLiteral("/report-%1.pdf").arg(lang));

        // The expected figures come from the same statistics the report uses, so the test checks
        // that they appear in the PDF, not how they are computed.
        const TTripStatistics stats = ComputeTripStatistics(data, options.Trip);
        const TReportTexts &t = options.Texts;
        const QString text = Squeezed(PdfText(pdf));
        const QStringList expected = {
            QStringLiteral("Lab1"),
            QStringLiteral("ZR907C"),
            t.Title,
            t.Summary,
            t.ChannelHumidity,
            ReportNumber(stats.Channel(TChannel::TempC).Max), // 27.0
            ReportTime(stats.Channel(TChannel::TempC).MaxTime),
            ReportNumber(*stats.MeanKineticTemp, 2),
            t.MeanKinetic.arg(QStringLiteral("83.144")),
            t.Verdict + QStringLiteral(":") + t.VerdictFailed,
            QStringLiteral("2"), // excursions
            ReportTime(stats.Alarm(TAlarmKind::TempHigh).FirstStart),
            t.PageOf.arg(1).arg(2),
            t.PageOf.arg(2).arg(2),
            QStringLiteral("Pallet 3, truck 12: ") + t.Note,
            t.MadeAt.arg(QStringLiteral("2024-06-04 08:30:00")),
        };
        for (const QString &e : expected)
            EXPECT_TRUE(text.contains(Squeezed(e))) << e.toStdString();
    }
}

TEST(TripReport, FooterDigestIsThatOfTheSavedFile)
{
    QTemporaryDir dir;
    TAnalyRec data = TripData();
    ComputeStatistics(data); // as the window holds it
    const QString log = dir.filePath(QStringLiteral("trip.log"));
    ASSERT_TRUE(SaveLogFile(log, data).Ok());
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());

    const QString pdf = dir.filePath(QStringLiteral("trip.pdf"));
    ASSERT_TRUE(WriteTripReportPdf(pdf, data, Options(1033)).Ok());
    EXPECT_TRUE(Squeezed(PdfText(pdf)).contains(digest)) << digest.toStdString();

    // One changed reading gives another digest.
    data.Values[3].TempC += 0.1;
    // Sha256() is computed from the data held in memory. A reading changed by 0.1 must give a
    // digest other than the saved file's.
    EXPECT_NE(TTripReport(data, Options(1033)).Sha256(), digest);
}

// The header's wording: a long title wraps instead of running off the page, the sample count
// names the usable and the undecodable records, the standard deviation says it is the sample
// one, and the footer says whether the digest is of a saved file.
TEST(TripReport, HeaderAndFooterSayWhatTheirFiguresAre)
{
    QTemporaryDir dir;
    TAnalyRec data = TripData();
    // A default-constructed record is the undecodable case. Count stays at 40, hence the 39 and 1
    // expected below.
    data.Values[5] = TAnalyValueRec{}; // undecodable
    TReportOptions options = Options(1033);
    // Finding LASTWORD in the text shows that the end of the long title was wrapped onto the page
    // rather than cut off.
    options.Title = QStringLiteral("Cold chain shipment from the central warehouse in Rotterdam to the regional "
                                   "pharmacy depot in Lyon, pallet seven of twelve, LASTWORD");
    const QString unsaved = dir.filePath(QStringLiteral("unsaved.pdf"));
    ASSERT_TRUE(WriteTripReportPdf(unsaved, data, options).Ok());
    QString text = Squeezed(PdfText(unsaved));
    const TReportTexts &t = options.Texts;
    for (const QString &e : {QStringLiteral("LASTWORD"), t.SampleCounts.arg(39).arg(1), t.StdDev,
                             t.Sha256Unsaved.arg(TTripReport(data, options).Sha256())})
        EXPECT_TRUE(text.contains(Squeezed(e))) << e.toStdString();
    // This checks the English text itself, loaded from 1033.ini, for the sample standard
    // deviation's n−1.
    EXPECT_TRUE(t.StdDev.contains(QStringLiteral("n−1")));

    // With a file digest given, the footer must use the Sha256 wording with that digest. The
    // unsaved wording must be gone entirely: its text without the digest is not found either.
    options.FileSha256 = QCryptographicHash::hash("the file's own bytes", QCryptographicHash::Sha256);
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    ASSERT_TRUE(WriteTripReportPdf(saved, data, options).Ok());
    text = Squeezed(PdfText(saved));
    EXPECT_TRUE(text.contains(Squeezed(t.Sha256.arg(QString::fromLatin1(options.FileSha256.toHex())))));
    EXPECT_FALSE(text.contains(Squeezed(t.Sha256Unsaved.arg(QString()))));
}

// Pixels within a small distance of `colour` in the middle of the page, where the chart is.
int ColourPixels(const QImage &page, const QColor &colour)
{
    int n = 0;
    // The middle half of the height and 15–85 % of the width. Within that area, a pixel counts
    // when the three channel differences add up to less than 40. For example, (230, 10, 5) against
    // pure red adds 25 + 10 + 5 = 40 and is not counted.
    for (int y = page.height() / 4; y < page.height() * 3 / 4; ++y)
        for (int x = page.width() * 15 / 100; x < page.width() * 85 / 100; ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40)
                ++n;
        }
    return n;
}

TEST(TripReport, ChartPageRenderedBackHoldsTheCurves)
{
    QTemporaryDir dir;
    TAnalyRec data = SmoothData(4000);
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    // Without limits, so the only lines in colour are the curves (and their legend).
    ASSERT_TRUE(WriteTripReportPdf(pdf, data, Options(2052, false)).Ok());
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("192"),
                                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    if (qEnvironmentVariableIsSet("ZR907_UI_SNAPSHOT"))
        page.save(qEnvironmentVariable("ZR907_UI_SNAPSHOT") + QStringLiteral("/report-chart.png"));
    const struct
    {
        const char *name;
        QColor colour;
    } curves[] = {{"°C", QColor(0xFF, 0, 0)},
                  {"%RH", QColor(0, 0x80, 0)},
                  {"hPa", QColor(0, 0, 0xFF)},
                  {"°F", QColor(0x2B, 0x40, 0x6B)}};
    // A curve across the plot leaves far more than its 18-unit legend sample does.
    for (const auto &c : curves)
        EXPECT_GT(ColourPixels(page, c.colour), 500) << c.name;

    // A model A logger has no humidity or pressure curve.
    data.Model = ModelZR907A;
    ASSERT_TRUE(WriteTripReportPdf(pdf, data, Options(2052, false)).Ok());
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("192"),
                                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage pageA(dir.filePath(QStringLiteral("page.png")));
    // A model A chart keeps its red temperature curve but has no green or blue pixels at all in
    // the chart area.
    EXPECT_GT(ColourPixels(pageA, QColor(0xFF, 0, 0)), 500);
    EXPECT_EQ(ColourPixels(pageA, QColor(0, 0x80, 0)), 0);
    EXPECT_EQ(ColourPixels(pageA, QColor(0, 0, 0xFF)), 0);
}

TEST(TripReport, PdfAWithEmbeddedChineseFont)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    ASSERT_TRUE(WriteTripReportPdf(pdf, TripData(), Options(1028)).Ok());
    const QString meta = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf}));
    // pdfinfo -meta prints the XMP metadata. Allowing up to four non-digits after pdfaid:part
    // matches both the attribute form and the element form of part 1.
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("pdfaid:part[^0-9]{0,4}1")))) << meta.toStdString();

    const QStringList fonts =
        QString::fromUtf8(RunTool(QStringLiteral("pdffonts"), {pdf})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints a heading line and a dashed line before the fonts, so more than two lines
    // means at least one font.
    ASSERT_GT(fonts.size(), 2);
    bool wenQuanYi = false;
    // The pattern anchors on the last five columns, since font names and types may contain spaces.
    // The first yes/no is the embedded column.
    const QRegularExpression columns(QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    for (const QString &line : fonts.mid(2)) {
        const QRegularExpressionMatch m = columns.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(1), QStringLiteral("yes")) << "not embedded: " << line.toStdString();
        wenQuanYi = wenQuanYi || line.contains(QStringLiteral("WenQuanYi"));
    }
    EXPECT_TRUE(wenQuanYi);
}

TEST(TripReport, SampleTablePagesAndMarks)
{
    QTemporaryDir dir;
    TAnalyRec data = TripData(150);
    data.Values[20] = TAnalyValueRec{}; // an undecodable record
    TReportOptions options = Options(1033);
    options.IncludeSamples = true;

    TTripReport report(data, options);
    // Paginate gives the page count in advance. The progress callback must report it as the total
    // and be called once per page, ending with done equal to pages.
    const int pages = report.Paginate();
    ASSERT_GE(pages, 3); // the summary and at least two table pages
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    std::vector<int> progress;
    ASSERT_TRUE(WriteTripReportPdf(pdf, data, options, [&](int done, int total) {
                    EXPECT_EQ(total, pages);
                    progress.push_back(done);
                    return true;
                }).Ok());
    EXPECT_EQ(progress.size(), size_t(pages));
    EXPECT_EQ(progress.back(), pages);

    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    const QString text = PdfText(pdf);
    const QString squeezed = Squeezed(text);
    EXPECT_TRUE(squeezed.contains(Squeezed(options.Texts.PageOf.arg(pages).arg(pages))));
    // Row 150 is Values[149]: its number followed by its time, with the spaces removed because the
    // text is squeezed.
    EXPECT_TRUE(squeezed.contains(QStringLiteral("150") + ReportTime(data.Values[149].Time).remove(QLatin1Char(' '))));
    // Values[20] is row 21, which must show the undecodable text in place of readings.
    EXPECT_TRUE(squeezed.contains(QStringLiteral("21") + Squeezed(options.Texts.Undecodable)));
    // Sample 11 (26.5 °C) is above the high limit, sample 12 (27.0 °C) too; sample 10 is not.
    EXPECT_TRUE(squeezed.contains(QString::fromUtf8("26.5▲"))) << text.left(4000).toStdString();
    EXPECT_FALSE(squeezed.contains(QString::fromUtf8("21.6▲")));
}

TEST(TripReport, FailedOrStoppedReportLeavesNothing)
{
    QTemporaryDir dir;
    const TAnalyRec data = TripData(200);
    TReportOptions options = Options(1033);
    options.IncludeSamples = true;

    const QString pdf = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older report");
    }
    // The callback returns false once done reaches 2, which stops the report after its second
    // page.
    const TReportStatus stopped = WriteTripReportPdf(pdf, data, options, [](int done, int) { return done < 2; });
    EXPECT_EQ(stopped.Error, TReportError::Cancelled);
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an older report"));

    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/r.pdf"));
    // A folder that does not exist gives CannotWrite rather than creating the path.
    EXPECT_EQ(WriteTripReportPdf(nowhere, data, options).Error, TReportError::CannotWrite);

    // The disk filling up just before the end of the PDF (a file size limit stands for a full
    // disk): the older report stays as it was.
    QTemporaryDir sizing;
    const QString whole = sizing.filePath(QStringLiteral("whole.pdf"));
    // whole.pdf is written in a separate folder to learn the full size. The limit 64 bytes below
    // that lets nearly all of the PDF be written before the write fails.
    ASSERT_TRUE(WriteTripReportPdf(whole, data, options).Ok());
    {
        const FileSizeLimit limit(QFileInfo(whole).size() - 64);
        ASSERT_TRUE(limit.Ok());
        EXPECT_EQ(WriteTripReportPdf(pdf, data, options).Error, TReportError::CannotWrite);
    }
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an older report"));
    // Only the older report remains: no partial or temporary file from the stopped, unwritable or
    // cut-off writes is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("old.pdf")});
}

TEST(TripReport, Formats)
{
    const struct
    {
        double seconds;
        const char *text;
    } durations[] = {{0, "00:00:00"},
                     {60, "00:01:00"},
                     {3599, "00:59:59"},
                     {86400 + 3723, "1 d 01:02:03"},
                     {45 * 86400.0, "45 d 00:00:00"}};
    for (const auto &d : durations)
        EXPECT_EQ(ReportDuration(d.seconds, QStringLiteral("d")), QLatin1String(d.text)) << d.seconds;
    const struct
    {
        double value;
        int decimals;
        const char *text;
    } numbers[] = {{-0.04, 1, "0.0"}, {-0.06, 1, "-0.1"}, {25.25, 2, "25.25"}, {1013.0, 1, "1013.0"}, {-40, 0, "-40"}};
    for (const auto &n : numbers)
        EXPECT_EQ(ReportNumber(n.value, n.decimals), QLatin1String(n.text)) << n.value;
}

} // namespace
