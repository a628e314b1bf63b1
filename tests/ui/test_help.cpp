// F1: the help PDF in the desktop's viewer, or the Markdown manual in the program's own window
// when there is no PDF or no viewer; and the manual's loading shared with the PDF build tool.
#include "MainTestUtil.h"
#include "SmallTmpfs.h"

#include "uHelpFrm.h"
#include "uHelpManual.h"
#include "uPdfViewer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace {

class HelpTest : public MainWindowTest
{
protected:
    void PutFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path = ProgramDir() + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Presses F1 in the main window, with a PDF viewer registered on the desktop or not;
    // returns the documents handed to the desktop.
    QList<QUrl> PressF1(bool viewerOpens, bool viewerRegistered = true)
    {
        QList<QUrl> opened;
        window->PdfViewerKnown = [viewerRegistered] { return viewerRegistered; };
        window->OpenUrl = [&opened, viewerOpens](const QUrl &url) {
            opened << url;
            return viewerOpens;
        };
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F1);
        return opened;
    }
};

} // namespace

TEST_F(HelpTest, F1OpensThePdfOrShowsTheManualItself)
{
    struct Case
    {
        const char *name;
        int lang;
        bool pdf, viewerRegistered, viewerOpens, manual;
        const char *opened;     // the PDF handed to the desktop, or nullptr
        const char *windowText; // what the program's help window shows, or nullptr for none
    };
    const Case cases[] = {
        {"viewer shows the PDF", 1033, true, true, true, true, "Help/Zr907EN.PDF", nullptr},
        {"the opener fails", 1033, true, true, false, true, "Help/Zr907EN.PDF", "English manual"},
        // xdg-open would start, say so, and show nothing.
        {"no viewer registered", 1033, true, false, true, true, nullptr, "English manual"},
        {"no PDF", 1028, false, true, true, true, nullptr, "繁體說明"},
        {"simplified Chinese, the opener fails", 2052, true, true, false, true, "Help/Zr907CN.PDF", "简体说明"},
        {"a language without help falls back to English", 1031, false, true, true, true, nullptr, "English manual"},
        {"nothing installed", 1033, false, true, true, false, nullptr, "Help/en.md"},
    };
    ModalAnswerer answerer; // a language without a file is told once the window shows
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindow(); // before sys.ini is written: closing writes it too
        QDir(ProgramDir() + "Help").removeRecursively();
        if (c.pdf) {
            PutFile("Help/Zr907EN.PDF", "%PDF-1.4\n");
            PutFile("Help/Zr907CN.PDF", "%PDF-1.4\n");
        }
        if (c.manual) {
            PutFile("Help/en.md", "# English manual\n\nPress F1.\n");
            PutFile("Help/zh_CN.md", "# 简体说明\n");
            PutFile("Help/zh_TW.md", "# 繁體說明\n");
        }
        WriteSysIni(c.lang);
        OpenWindow();
        if (c.lang == 1031) { // the run speaks English, and says so first
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return !answerer.texts.isEmpty() && !QApplication::activeModalWidget(); }, 5000));
        }
        const QList<QUrl> opened = PressF1(c.viewerOpens, c.viewerRegistered);
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.front(), QUrl::fromLocalFile(ProgramDir() + c.opened));
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
        if (!c.windowText) {
            EXPECT_TRUE(window->HelpWindow.isNull());
            continue;
        }
        ASSERT_FALSE(window->HelpWindow.isNull());
        EXPECT_TRUE(window->HelpWindow->isVisible());
        EXPECT_EQ(window->HelpWindow->ManualLoaded(), c.manual);
        EXPECT_EQ(window->HelpWindow->brwHelp->textCursor().position(), 0) << "opens at the start";
        EXPECT_TRUE(window->HelpWindow->brwHelp->toPlainText().contains(QString::fromUtf8(c.windowText)))
            << window->HelpWindow->brwHelp->toPlainText().toStdString();
        if (c.lang == 1033) {
            EXPECT_EQ(window->HelpWindow->windowTitle(), "Help");
        }
    }
}

TEST(PdfViewer, ARegisteredHandlerIsOneXdgMimeNames)
{
    // A stand-in for xdg-mime on PATH, answering as the script given.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    struct Case
    {
        const char *name, *script; // nullptr: no xdg-mime at all
        bool known;
    };
    const Case cases[] = {
        {"a handler", "[ \"$*\" = 'query default application/pdf' ] && echo org.gnome.Evince.desktop", true},
        {"none registered", "exit 0", false},
        {"blank answer", "echo", false},
        {"query fails", "echo evince.desktop; exit 1", false},
        {"query hangs", "exec sleep 30", false},
        {"no xdg-mime", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = bin.filePath("xdg-mime");
        QFile::remove(program);
        if (c.script) {
            QFile file(program);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
            file.close();
            ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(DesktopHasPdfViewer(QStringLiteral("xdg-mime"), 2000), c.known);
        EXPECT_LT(timer.elapsed(), 20000) << "a hanging query is given up";
    }
    qputenv("PATH", oldPath);
}

TEST_F(HelpTest, F1AgainRaisesTheSameHelpWindow)
{
    PutFile("Help/en.md", "# English manual\n");
    WriteSysIni(1033);
    OpenWindow();
    PressF1(false);
    const QPointer<THelpFrm> first = window->HelpWindow;
    ASSERT_FALSE(first.isNull());
    PressF1(false);
    EXPECT_EQ(window->HelpWindow, first);
    EXPECT_EQ(window->findChildren<THelpFrm *>().size(), 1);

    // Closed, it is gone; F1 makes a new one.
    first->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));
    PressF1(false);
    EXPECT_FALSE(window->HelpWindow.isNull());
}

TEST_F(HelpTest, ManualPicturesAreNarrowedToThePageKeepingTheirShape)
{
    QImage wide(2000, 400, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImage narrow(100, 50, QImage::Format_RGB32);
    narrow.fill(Qt::blue);
    ASSERT_TRUE(QDir().mkpath(ProgramDir() + "Help/images"));
    ASSERT_TRUE(wide.save(ProgramDir() + "Help/images/wide.png"));
    ASSERT_TRUE(narrow.save(ProgramDir() + "Help/images/narrow.png"));
    PutFile("Help/en.md", "# Pictures\n\n![wide](images/wide.png)\n\n![narrow](images/narrow.png)\n");

    QTextDocument doc;
    ASSERT_TRUE(LoadManual(&doc, ProgramDir() + "Help/en.md", 500));
    QMap<QString, QSizeF> sizes;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                sizes[image.name()] = QSizeF(image.width(), image.height());
            }
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes["images/wide.png"], QSizeF(500, 100));
    // A picture that fits keeps its own size (no width set).
    EXPECT_LE(sizes["images/narrow.png"].width(), 0);

    QString error;
    EXPECT_FALSE(LoadManual(&doc, ProgramDir() + "Help/none.md", 500, &error));
    EXPECT_TRUE(error.contains("none.md"));
}

namespace {

// The text of pages first..last of a PDF, as a viewer's search or copy sees it.
QString PdfText(const QString &pdf, int first = 0, int last = 0)
{
    QStringList args;
    if (first > 0)
        args << "-f" << QString::number(first) << "-l" << QString::number(last);
    QProcess run;
    run.start("pdftotext", args << pdf << "-");
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + run.errorString();
    return QString::fromUtf8(run.readAllStandardOutput());
}

int PdfPages(const QString &pdf)
{
    QProcess run;
    run.start("pdfinfo", {pdf});
    run.waitForFinished(60000);
    const QRegularExpressionMatch pages = QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption)
                                              .match(QString::fromUtf8(run.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

} // namespace

TEST_F(HelpTest, HelpPdfsKeepWordsOptionNamesAndTableRowsWhole)
{
    // Words with fi/ffi/fl, option names all along the lines (so some fall at a line's end),
    // and a long table whose rows span several lines (so some would cross a page's end).
    QByteArray md = "# Manual\n\n";
    for (int i = 0; i < 40; ++i)
        md += "The file office flow" + QByteArray(i % 7, 'x') + " takes `--port PATH` and --lang " +
              QByteArray::number(i) + " or -o out.pdf; ";
    // Narrow cells of command lines, where the options fall at the ends of the cells' lines.
    md += "\n\n| Command | What it does |\n|---|---|\n";
    for (int i = 0; i < 20; ++i)
        md += "| `zr907 " + QByteArray(i, 'x') + " [--csv F] [--txt F] [--json F]` | exports |\n";
    md += "\n\n| Message | Meaning |\n|---|---|\n";
    for (int row = 10; row < 90; ++row) {
        QByteArray meaning = "R" + QByteArray::number(row) + "begin";
        for (int word = 0; word < (row % 5) * 12; ++word)
            meaning += " word";
        md += "| message " + QByteArray::number(row) + " | " + meaning + " R" + QByteArray::number(row) + "end |\n";
    }
    // Sections of different lengths, so that some heading would fall at a page's foot.
    for (int section = 1; section <= 30; ++section) {
        md += "\n## Section " + QByteArray::number(section) + "\n\n";
        for (int line = 0; line < 3 + section % 11; ++line)
            md += "Some words to fill a line of the section's text, and then some more of them. ";
        md += "\n";
    }
    PutFile("Help/en.md", md);
    QTextDocument doc;
    ASSERT_TRUE(LoadManual(&doc, ProgramDir() + "Help/en.md", 500));
    const QString pdf = ProgramDir() + "Help/Zr907EN.PDF";
    QString error;
    ASSERT_TRUE(PrintManualPdf(&doc, pdf, "Manual", {"DejaVu Sans", "WenQuanYi Micro Hei"}, &error))
        << error.toStdString();

    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.startsWith("pdftotext failed")) << text.toStdString();
    const QString words = text.simplified(); // lines joined
    EXPECT_EQ(words.count("file office flow"), 40) << "ligatures or lost letters";
    EXPECT_FALSE(text.contains(QRegularExpression("[\\x{FB00}-\\x{FB06}]"))) << "ligatures in the text";
    EXPECT_EQ(words.count("--port PATH"), 40);
    // A line broken after "--" also comes back as "-" and the name: a viewer takes the dash
    // at the line's end for a hyphen.
    EXPECT_EQ(words.count("[--csv F] [--txt F] [--json F]"), 20) << "an option name broke after its dashes";
    EXPECT_EQ(text.count(QChar(0x2060)), 0) << "the joiners show in the text";
    const QRegularExpression dashAtEnd("(^|\\s)--?$", QRegularExpression::MultilineOption);
    EXPECT_FALSE(text.contains(dashAtEnd)) << "an option name broke after its dashes";

    // Each row's first and last words land on the same page; rows that moved to a new page
    // are under the repeated heading.
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 3);
    int rowsSeen = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString pageText = PdfText(pdf, page, page);
        QStringList begins, ends;
        for (const auto &m : QRegularExpression("R(\\d+)begin").globalMatch(pageText))
            begins << m.captured(1);
        for (const auto &m : QRegularExpression("R(\\d+)end").globalMatch(pageText))
            ends << m.captured(1);
        EXPECT_EQ(begins.join(' ').toStdString(), ends.join(' ').toStdString()) << "a row is split";
        if (!begins.isEmpty()) {
            EXPECT_TRUE(pageText.contains("Meaning")) << "no heading above the rows";
        }
        // The page's last line of text (before its number) is no heading.
        QStringList lines = pageText.split('\n', Qt::SkipEmptyParts);
        while (!lines.isEmpty() && QRegularExpression("^\\s*\\d*\\s*\\f?$").match(lines.back()).hasMatch())
            lines.removeLast();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_FALSE(lines.back().startsWith("Section ")) << "a heading alone at the page's foot";
        rowsSeen += begins.size();
    }
    EXPECT_EQ(rowsSeen, 80);
}

// The help PDF on a disk that fills up while it is written: the build tool is told, and no cut
// PDF is left for F1 to open.
TEST(HelpPdf, AFullDiskLeavesNoPdf)
{
    SmallTmpfs disk;
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why().toStdString();
    QTextDocument doc;
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Paragraph %1 of a manual far longer than the room left on the disk.\n\n").arg(i);
    doc.setMarkdown(text);
    ASSERT_TRUE(disk.LeaveFree(8192));
    const QString pdf = disk.FilePath(QStringLiteral("Zr907EN.PDF"));
    QString error;
    EXPECT_FALSE(PrintManualPdf(&doc, pdf, QStringLiteral("Manual"), {}, &error));
    EXPECT_TRUE(error.startsWith(pdf)) << error.toStdString();
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
}
