// Export and print of the main window: the data list as CSV or text, the chart as a bitmap, on
// paper (a PDF file stands for the printer) and in the preview.
#include "FileSizeLimit.h"
#include "MainTestUtil.h"

#include "uBusyCursor.h"
#include "uDataChart.h"
#include "uDataListModel.h"
#include "uLogFile.h"

#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <qcustomplot.h>

namespace {

// A file that cannot be opened reads as an empty array instead of failing the test, so callers see
// a missing file the same as an empty one.
QByteArray ReadWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Fixture(const char *name)
{
    // ZR907_TEST_DATA_DIR is joined to "/" by literal concatenation, so it must expand to a string
    // literal; for example, "zr907b_3samples.csv" becomes that folder plus "/zr907b_3samples.csv".
    return QStringLiteral(ZR907_TEST_DATA_DIR "/") + QLatin1String(name);
}

// How many pixels of image lie within a small distance of colour.
int PixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Nearness is the sum of the three channel differences, and alpha is ignored; for
            // example, a pixel (230,20,10) against colour (255,0,0) gives 25+20+10 = 55, which is
            // under 60 and counts.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                60)
                ++count;
        }
    return count;
}

// Stands in for the window's file and print dialogs with lambdas, which record what was asked and
// answer from the fields below, so each test sets those fields before it triggers an action.
class ExportPrintTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The English language code is written before the window opens, so the message texts
        // compared below are the English ones.
        WriteSysIni(1033);
        OpenWindow();
        // Each request is recorded, with filters, folder and proposed name, and is answered with
        // chosenPath and chosenFilter; an empty chosenPath stands for a cancelled dialog.
        window->ChooseExportFile = [this](const QStringList &filters, const QString &folder, const QString &proposed,
                                          int *filterIndex) {
            asked << Asked{filters, folder, proposed};
            *filterIndex = chosenFilter;
            return chosenPath;
        };
        // Counts every print dialog, and on a true answer points the printer at pdfPath as a PDF,
        // as if the user had chosen printing to a file there.
        window->ExecPrintDialog = [this](QPrinter *printer) {
            ++printDialogs;
            if (printDialogAnswer) {
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(pdfPath);
            }
            return printDialogAnswer;
        };
        // Set after the lambdas, which is enough because they read pdfPath through this only when
        // they are called.
        pdfPath = m_dir.filePath("printed.pdf");
    }

    // The three-sample data set of the fixtures, as opened from its file.
    void LoadFixture()
    {
        const TLogFileContents read = OpenLogFile(Fixture("zr907b_3samples.log"));
        ASSERT_TRUE(read.Ok());
        // The data view is shown before the set is added, and the event loop then runs so the list
        // and chart have updated before any export reads them.
        window->ShowDataView(1);
        window->ChartView->AddDataSet(read.DataSet, QStringLiteral("zr907b_3samples.log"));
        QApplication::processEvents();
    }

    // A printer that prints into a PDF file, as print setup leaves it when the user picks that.
    void PrintToPdf()
    {
        // Printer() is the window's own printer, so later print actions use this output without
        // passing through the print dialog.
        window->Printer()->setOutputFormat(QPrinter::PdfFormat);
        window->Printer()->setOutputFileName(pdfPath);
    }

    struct Asked
    {
        QStringList filters;
        QString folder, proposed;
    };
    // One entry per file dialog opened; an empty list proves that no dialog appeared.
    QList<Asked> asked;
    QString chosenPath, pdfPath;
    int chosenFilter = 0;
    int printDialogs = 0;
    // True by default, so print setup confirms unless a test says otherwise.
    bool printDialogAnswer = true;
};

TEST_F(ExportPrintTest, WithoutAViewNothingIsProducedAndPrintSetupStillAsks)
{
    ModalAnswerer answerer;
    PrintToPdf();
    chosenPath = m_dir.filePath("x");
    // None of these four may ask for a file or write anything while no data view is open.
    for (QAction *action : {window->actExport, window->actExpBMP, window->actPrint, window->actPrtView})
        action->trigger();
    EXPECT_TRUE(asked.isEmpty());
    window->actPrintSetup->trigger();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();
    EXPECT_TRUE(answerer.otherDialogs.isEmpty());
    // Neither the chosen name, with any extension added, nor any PDF may exist afterwards.
    EXPECT_EQ(QDir(m_dir.path()).entryList({"x*", "*.pdf"}, QDir::Files), QStringList());
}

TEST_F(ExportPrintTest, AnEmptyDataListHasNothingToExport)
{
    ModalAnswerer answerer;
    window->ShowDataView(1);
    window->actExport->trigger();
    // With the view shown but no data set, export stops at a message before any file dialog.
    EXPECT_EQ(answerer.texts, QStringList{"No Data Need to Export!"});
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ExportPrintTest, ExportWritesTheDataListAsTheChosenFilterSays)
{
    LoadFixture();
    ModalAnswerer answerer;
    const struct
    {
        const char *chosen;
        int filter;
        const char *written;
        const char *fixture;
    } cases[] = {
        {"report", 0, "report.csv", "zr907b_3samples.csv"},
        {"zr907b_3samples.log", 1, "zr907b_3samples.log.txt", "zr907b_3samples.txt"},
        {"mycsv", 0, "mycsv", "zr907b_3samples.csv"},
    };
    // The first case adds ".csv" to a bare name, the second adds ".txt" for the text filter even
    // though the name has ".log", and the third keeps "mycsv" as chosen.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        asked.clear();
        answerer.texts.clear();
        chosenPath = m_dir.filePath(QLatin1String(c.chosen));
        chosenFilter = c.filter;
        window->actExport->trigger();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].filters, (QStringList{"CSV File(*.CSV)", "Txt File(*.txt)"}));
        // The folder offered is ProgramDir() in every case here, since the fixture has not yet
        // taken a written file elsewhere.
        EXPECT_EQ(asked[0].folder, ProgramDir());
        EXPECT_EQ(asked[0].proposed, "zr907b_3samples.log");
        EXPECT_EQ(ReadWhole(m_dir.filePath(QLatin1String(c.written))), ReadWhole(Fixture(c.fixture)));
        EXPECT_EQ(answerer.texts, QStringList{"The Data have saved Successed!"});
        // The busy cursor must be gone after each export.
        EXPECT_FALSE(IsBusyCursor());
    }

    // Cancel writes nothing and says nothing.
    answerer.texts.clear();
    chosenPath.clear();
    window->actExport->trigger();
    EXPECT_TRUE(answerer.texts.isEmpty());
}

TEST_F(ExportPrintTest, AQueryLimitsTheExportAndASecondExportReplacesTheFirst)
{
    LoadFixture();
    ModalAnswerer answerer;
    chosenPath = m_dir.filePath("report.csv");
    window->actExport->trigger();
    // A full export is checked first, so the later overwrite of the same path is seen to replace
    // it rather than append.
    ASSERT_EQ(ReadWhole(chosenPath), ReadWhole(Fixture("zr907b_3samples.csv")));

    TDataChartFrm *view = window->ChartView;
    const TAnalyRec *set = view->CurrentDataSet();
    // The query runs from the second sample's time to the third's, so exactly those two samples
    // remain, numbered 1 and 2 with times 10:01 and 10:02.
    view->FilterStart = set->Values[1].Time;
    view->FilterEnd = set->Values[2].Time;
    view->ApplyFilter();
    window->actExport->trigger();
    const QList<QByteArray> lines = ReadWhole(chosenPath).split('\n');
    // Splitting only on '\n' leaves each '\r' in place: captions, 2 rows and the empty row give 4
    // line ends, which makes 5 pieces with the empty one after the last.
    ASSERT_EQ(lines.size(), 5) << "captions, two samples, the empty row and nothing after the last line end";
    EXPECT_EQ(lines[1], QByteArray("\"  1\",\"2024-05-01 10:01:00\",24.1,46.0,0.0,11.8,75.4\r"));
    EXPECT_EQ(lines[2], QByteArray("\"  2\",\"2024-05-01 10:02:00\",24.5,47.3,0.0,12.6,76.1\r"));
    EXPECT_EQ(lines[3], QByteArray(",,,,,,\r"));
    // One success message for each of the two exports.
    EXPECT_EQ(answerer.texts.size(), 2);
}

TEST_F(ExportPrintTest, TheExportWritesTheDecimalSeparatorTheListShows)
{
    LoadFixture();
    ModalAnswerer answerer;
    window->ChartView->DataListModel()->SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(window->ChartView->DataListCell(1, 2), "23,7");
    chosenPath = m_dir.filePath("comma.csv");
    window->actExport->trigger();
    const QList<QByteArray> lines = ReadWhole(chosenPath).split('\n');
    // With all 3 samples: captions, 3 rows and the empty row make 5 line ends, hence 6 pieces.
    ASSERT_EQ(lines.size(), 6);
    // Each number holding the comma separator is quoted, so it stays one CSV field.
    EXPECT_EQ(lines[1], QByteArray(R"("  1","2024-05-01 10:00:00","23,7","45,2","0,0","11,1","74,7")"
                                   "\r"));
}

TEST_F(ExportPrintTest, AFailedExportSaysSoAndKeepsTheOldFile)
{
    LoadFixture();
    ModalAnswerer answerer;
    // A folder that cannot exist: its parent is a file.
    ASSERT_TRUE(QFile(m_dir.filePath("plain")).open(QIODevice::WriteOnly));
    // "plain" is a file, so no file can be created beneath it; the message names the path with
    // ".csv" already added.
    chosenPath = m_dir.filePath("plain/report");
    window->actExport->trigger();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].startsWith("Cannot save " + m_dir.filePath("plain/report.csv")))
        << answerer.texts[0].toStdString();

    // A write that fails part-way (a file size limit stands for a full disk).
    answerer.texts.clear();
    chosenPath = m_dir.filePath("kept.csv");
    {
        QFile old(chosenPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // The braces end the limit's lifetime before the checks below run.
        const FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Ok());
        window->actExport->trigger();
    }
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].startsWith("Cannot save")) << answerer.texts[0].toStdString();
    // The earlier contents survive a write that failed part-way.
    EXPECT_EQ(ReadWhole(chosenPath), QByteArray("old"));
    EXPECT_FALSE(IsBusyCursor());
}

TEST_F(ExportPrintTest, OnlyAFolderThatTookAFileIsOfferedAgain)
{
    LoadFixture();
    ModalAnswerer answerer;
    const QString good = m_dir.filePath("good");
    ASSERT_TRUE(QDir().mkpath(good));
    // A folder that cannot take a file: its parent is a file (as /proc is one nothing may be
    // created in, where the next dialog would hang probing the files it lists).
    ASSERT_TRUE(QFile(m_dir.filePath("plain")).open(QIODevice::WriteOnly));
    const QString bad = m_dir.filePath("plain/sub");

    struct Step
    {
        QAction *action;
        QString chosen;
        bool written;
        // Only a successful write moves this folder; both failures leave it at good.
        QString nextBitmapFolder; // where the bitmap's dialog opens afterwards
    };
    const Step steps[] = {
        {window->actExport, good + "/list.csv", true, good},
        {window->actExport, bad + "/list.csv", false, good},
        {window->actExpBMP, bad + "/picture.bmp", false, good},
        {window->actExpBMP, m_dir.filePath("picture.bmp"), true, m_dir.path()},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.chosen.toStdString());
        chosenPath = s.chosen;
        answerer.texts.clear();
        s.action->trigger();
        EXPECT_EQ(QFile::exists(s.chosen), s.written);
        // Export always reports once (success or failure), while a bitmap reports only when it
        // fails.
        EXPECT_EQ(answerer.texts.size(), s.action == window->actExport || !s.written ? 1 : 0);
        asked.clear();
        // Cancelling means the probe only reads the folder offered and writes nothing.
        chosenPath.clear(); // cancelled
        window->actExpBMP->trigger();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].folder, s.nextBitmapFolder);
    }
}

TEST_F(ExportPrintTest, TheBitmapIsTheChartOnWhite)
{
    LoadFixture();
    ModalAnswerer answerer;
    QCustomPlot *chart = window->ChartView->Chart1;
    // No extension is given, so ".bmp" is expected to be added, as path shows.
    chosenPath = m_dir.filePath("picture");
    window->actExpBMP->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].filters, QStringList{"BMP (*.bmp)"});
    EXPECT_EQ(asked[0].proposed, "zr907b_3samples.log");
    const QString path = m_dir.filePath("picture.bmp");
    // "BM" is the BMP file signature.
    EXPECT_TRUE(ReadWhole(path).startsWith("BM"));
    const QImage image(path, "BMP");
    ASSERT_FALSE(image.isNull());
    // The bitmap has the size of the chart widget, with a white background at the corner.
    EXPECT_EQ(image.size(), chart->size());
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_GT(PixelsNear(image, window->ChartView->Series1->pen().color()), 50) << "the temperature curve";
    EXPECT_GT(PixelsNear(image, window->ChartView->Series2->pen().color()), 50) << "the humidity curve";
    EXPECT_TRUE(answerer.texts.isEmpty());

    // A bitmap that cannot be written is reported, not passed over in silence, and a bitmap the
    // disk takes only in part leaves no file.
    chosenPath = m_dir.filePath("no/such/folder/picture.BMP");
    window->actExpBMP->trigger();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].startsWith("Cannot save " + chosenPath)) << answerer.texts[0].toStdString();
    chosenPath = m_dir.filePath("partial.bmp");
    {
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Ok());
        window->actExpBMP->trigger();
    }
    ASSERT_EQ(answerer.texts.size(), 2);
    EXPECT_TRUE(answerer.texts[1].startsWith("Cannot save " + chosenPath)) << answerer.texts[1].toStdString();
    // A partial bitmap under the 1000-byte limit is removed, not left behind.
    EXPECT_FALSE(QFile::exists(chosenPath));
}

TEST_F(ExportPrintTest, PrintingGivesOnePageWithTheChartScaledToIt)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    ASSERT_FALSE(pdftoppm.isEmpty()) << "poppler-utils (scripts/deps.sh installs it)";
    LoadFixture();
    ModalAnswerer answerer;

    // Without a printer of the system or a file to print into, the user is told.
    window->Printer()->setOutputFormat(QPrinter::PdfFormat);
    // PDF output with no file name counts as having no printer.
    window->Printer()->setOutputFileName(QString());
    window->actPrint->trigger();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].startsWith("No printer is installed.")) << answerer.texts[0].toStdString();

    // Print setup cancelled prints nothing; confirmed, it prints on the printer chosen there.
    answerer.texts.clear();
    printDialogAnswer = false;
    window->actPrintSetup->trigger();
    // A cancelled setup leaves the printer without pdfPath, so nothing is printed.
    EXPECT_FALSE(QFile::exists(pdfPath));
    printDialogAnswer = true;
    window->actPrintSetup->trigger();
    ASSERT_TRUE(QFile::exists(pdfPath));
    // Removed so that the next check proves Print itself wrote the file again.
    QFile::remove(pdfPath);
    // Print at once uses the same printer.
    window->actPrint->trigger();
    ASSERT_TRUE(QFile::exists(pdfPath));
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();

    QProcess render;
    // Renders at 50 dpi; the "page" prefix makes pdftoppm name the single page "page-1.png".
    render.start(pdftoppm, {"-png", "-r", "50", pdfPath, m_dir.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().constData();
    const QStringList pages = QDir(m_dir.path()).entryList({"page*.png"}, QDir::Files);
    ASSERT_EQ(pages, QStringList{"page-1.png"}) << "one page";
    const QImage page(m_dir.filePath(pages[0]));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(PixelsNear(page, window->ChartView->Series1->pen().color()), 20) << "the temperature curve";
    EXPECT_GT(PixelsNear(page, window->ChartView->Series2->pen().color()), 20) << "the humidity curve";

    // Scaled to the page: the chart's drawing fills the page's width or its height, and its
    // proportions are those on screen (its height follows from its width).
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) != QColor(Qt::white)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GT(right, left);
    // Unscaled, the chart would cover about 70 % of a landscape page's width.
    EXPECT_TRUE(right - left > page.width() * 0.9 || bottom - top > page.height() * 0.9)
        << right - left << " x " << bottom - top << " on " << page.width() << " x " << page.height();
    const QCustomPlot *chart = window->ChartView->Chart1;
    // For example, a 800×400 chart drawn 540 pixels wide should be about 270 high, and 216 to 297
    // is accepted.
    const double expectedHeight = double(right - left) * chart->height() / chart->width();
    EXPECT_LT(bottom - top, expectedHeight * 1.1);
    EXPECT_GT(bottom - top, expectedHeight * 0.8);
}

TEST_F(ExportPrintTest, ThePreviewShowsThePageUnderItsTitle)
{
    LoadFixture();
    QString title;
    int pages = -1;
    // Records the preview's title and page count, then rejects it so that trigger() returns.
    AnswerModal([&](QWidget *modal) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(modal)) {
            title = preview->windowTitle();
            if (auto *widget = preview->findChild<QPrintPreviewWidget *>())
                pages = widget->pageCount();
            preview->reject();
        }
    });
    window->actPrtView->trigger();
    EXPECT_EQ(title, "ORBEK Chart Print...");
    EXPECT_EQ(pages, 1);
    // No modal dialog may stay open after the preview closes.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
