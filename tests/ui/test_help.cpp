// F1: the help PDF in the desktop's viewer, or the Markdown manual in the program's own window
// when there is no PDF or no viewer; and the manual's loading shared with the PDF build tool.
#include "MainTestUtil.h"
#include "SmallTmpfs.h"

#include "uHelpFrm.h"
#include "uHelpManual.h"
#include "uPdfViewer.h"

#include <QElapsedTimer>
#include <QImage>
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
