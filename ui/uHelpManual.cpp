/*
 * Prepares the Markdown manual as a QTextDocument for screen and paper, and prints it to PDF.
 * LoadManual reads the file and sets the document's base URL to the file's folder so relative
 * pictures resolve. It then parses the Markdown, caps picture widths in NarrowImages and gives
 * top-level tables rules and padding in StyleTables. PrintManualPdf expects a document loaded this
 * way. It draws the whole PDF into an in-memory buffer and only then hands the bytes to SaveBytes,
 * so an empty result never reaches the file.
 */
#include "uHelpManual.h"

#include "uSaveBytes.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <vector>

namespace {

// One picture's place in the document: where its fragment starts, how many characters it covers
// and the image format it carries. It is kept so the format can be rewritten after the walk.
struct ImageSpan
{
    int position, length;
    QTextImageFormat format;
};

void NarrowImages(QTextDocument *doc, qreal maxWidth)
{
    // Pictures are collected first and changed in a second pass, so the walk over blocks and
    // fragments never runs over a document that is being edited.
    std::vector<ImageSpan> spans;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                spans.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    for (ImageSpan &span : spans) {
        const QUrl url(span.format.name());
        // The picture is fetched through the document's own resource lookup, which resolves the
        // name against the base URL that LoadManual set. A picture that cannot be found is left as
        // it is.
        const QImage image = doc->resource(QTextDocument::ImageResource, url).value<QImage>();
        if (image.isNull())
            continue;
        // Held by the document itself: printing lays out a copy, which keeps added resources
        // but not the base URL the picture was found by.
        doc->addResource(QTextDocument::ImageResource, url, image);
        // Example: with maxWidth 600, a 1200 × 800 picture becomes 600 × 400; a picture at most
        // 600 wide keeps its own size.
        if (image.width() <= maxWidth)
            continue;
        span.format.setWidth(maxWidth);
        span.format.setHeight(maxWidth * image.height() / image.width());
        // The cursor selects exactly the span's characters, so only that picture's format is
        // replaced.
        QTextCursor cursor(doc);
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
}

// Markdown tables come without padding or rules; the manual's tables of messages and fields
// need both to be readable, on screen and on paper.
void StyleTables(QTextDocument *doc)
{
    // Only the root frame's direct children are looked at, so a table nested inside another frame
    // keeps its plain Markdown format.
    const QList<QTextFrame *> frames = doc->rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(0x90, 0x90, 0x90));
        // Collapsed borders with no spacing draw a single rule between neighbouring cells rather
        // than one rule per cell.
        format.setBorderCollapse(true);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
    }
}

} // namespace

bool LoadManual(QTextDocument *doc, const QString &markdownFile, qreal maxImageWidth, QString *error)
{
    QFile file(markdownFile);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(markdownFile, file.errorString());
        return false;
    }
    // The trailing slash makes the folder itself the base, so a picture named "pic.png" resolves
    // inside that folder and not beside it.
    doc->setBaseUrl(QUrl::fromLocalFile(QFileInfo(markdownFile).absolutePath() + u'/'));
    // The file's bytes are taken as UTF-8.
    doc->setMarkdown(QString::fromUtf8(file.readAll()));
    NarrowImages(doc, maxImageWidth);
    StyleTables(doc);
    return true;
}

bool PrintManualPdf(QTextDocument *doc, const QString &pdfFile, const QString &title, const QStringList &fontFamilies,
                    QString *error)
{
    // The inner block ends the writer before the buffer is read, so the bytes checked and saved
    // below are the finished PDF.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("ZR907"));
        // QTextDocument::print keeps a 2 cm margin of its own inside the page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        // With no families given, the document's default font is left untouched.
        if (!fontFamilies.isEmpty()) {
            QFont font;
            font.setFamilies(fontFamilies);
            font.setPointSizeF(10.5);
            // The font is set on the caller's document, so it stays in effect after printing.
            doc->setDefaultFont(font);
        }
        doc->print(&writer);
    }
    // This is the reason reported when the buffer stays empty. It is also passed to SaveBytes,
    // which receives it for its own failure reason.
    QString reason = QStringLiteral("the PDF could not be drawn");
    if (buffer.data().isEmpty() || !SaveBytes(pdfFile, buffer.data(), &reason)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(pdfFile, reason);
        return false;
    }
    return true;
}
