#include "uHelpManual.h"

#include "uSaveBytes.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

struct ImageSpan
{
    int position, length;
    QTextImageFormat format;
};

void NarrowImages(QTextDocument *doc, qreal maxWidth)
{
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
        const QImage image = doc->resource(QTextDocument::ImageResource, url).value<QImage>();
        if (image.isNull())
            continue;
        // Held by the document itself: printing lays out a copy, which keeps added resources
        // but not the base URL the picture was found by.
        doc->addResource(QTextDocument::ImageResource, url, image);
        if (image.width() <= maxWidth)
            continue;
        span.format.setWidth(maxWidth);
        span.format.setHeight(maxWidth * image.height() / image.width());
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
        format.setBorderCollapse(true);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // A Markdown table's first row names its columns; on paper it repeats on every page
        // the table runs onto.
        format.setHeaderRowCount(1);
        table->setFormat(format);
    }
}

constexpr qreal kPageMarginMm = 20;
// Qt keeps letter spacing in 1/64 pixel; anything less counts as none.
constexpr qreal kLeastLetterSpacing = 1.0 / 64;

// Line breaking may break "--port" after its dashes, leaving "--" alone at a line's end. A word
// joiner (invisible, and not in the text a PDF viewer extracts) after the dashes of every option
// name keeps it whole.
void KeepOptionNamesWhole(QTextDocument *doc)
{
    static const QRegularExpression option(QStringLiteral("(?:^|(?<=[\\s(\\[`\"'/|]))--?(?=[A-Za-z0-9])"));
    for (QTextCursor found = doc->find(option); !found.isNull(); found = doc->find(option, found)) {
        QTextCursor after = found;
        after.clearSelection(); // at the end of the dashes
        after.insertText(QString(QChar(0x2060)));
        found.setPosition(after.position());
    }
}

qreal MillimetresToPixels(qreal mm, const QPaintDevice *device)
{
    return mm / 25.4 * device->logicalDpiY();
}

// The page of the paginated doc that y falls on.
int PageAt(qreal y, qreal pageHeight)
{
    return static_cast<int>(y / pageHeight);
}

// The span a block's lines take in the layout. Not its bounding rectangle: a line that did not
// fit on a page is moved to the next, while the block stays where it began.
std::pair<qreal, qreal> LinesExtent(const QTextBlock &block, const QAbstractTextDocumentLayout *layout)
{
    const qreal origin = layout->blockBoundingRect(block).top();
    const QTextLayout *lines = block.layout();
    if (!lines || lines->lineCount() == 0)
        return {origin, origin};
    const QTextLine last = lines->lineAt(lines->lineCount() - 1);
    return {origin + lines->lineAt(0).y(), origin + last.y() + last.height()};
}

// The span a table row's text takes in the layout: from the top of its cells' first lines to
// the bottom of their last ones.
std::pair<qreal, qreal> RowExtent(const QTextTable *table, int row, const QAbstractTextDocumentLayout *layout)
{
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (!cell.isValid() || cell.row() != row || cell.column() != column)
            continue;
        const QTextBlock last = cell.lastCursorPosition().block();
        for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid(); block = block.next()) {
            const auto [lineTop, lineBottom] = LinesExtent(block, layout);
            top = std::min(top, lineTop);
            bottom = std::max(bottom, lineBottom);
            if (block == last)
                break;
        }
    }
    return {top, bottom};
}

// Moves rows from row on into a table of their own that starts a new page, under a copy of
// the heading row (a Markdown table's first row).
void SplitTable(QTextTable *table, int row)
{
    const int rows = table->rows();
    const int columns = table->columns();
    QTextTableFormat format = table->format();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor after(table->document());
    after.setPosition(table->lastPosition() + 1);
    QTextTable *rest = after.insertTable(1 + rows - row, columns, format);
    for (int to = 0; to < rest->rows(); ++to) {
        const int from = to == 0 ? 0 : row + to - 1;
        for (int column = 0; column < columns; ++column) {
            const QTextTableCell source = table->cellAt(from, column);
            QTextCursor text = source.firstCursorPosition();
            text.setPosition(source.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextTableCell target = rest->cellAt(to, column);
            target.setFormat(source.format());
            target.firstCursorPosition().insertFragment(text.selection());
        }
    }
    table->removeRows(row, rows - row);
}

// The first table row of doc that would run over a page's end moves to a new page, as the first
// row of its table's continuation under the repeated heading. A row taller than a page is left
// to break. False when every row fits.
bool MoveOneSplitRow(QTextDocument *doc, qreal pageHeight, qreal usableHeight)
{
    const QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (QTextFrame *frame : doc->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        for (int row = 1; row < table->rows(); ++row) {
            const auto [top, bottom] = RowExtent(table, row, layout);
            if (bottom - top < usableHeight && PageAt(top, pageHeight) != PageAt(bottom - 0.5, pageHeight)) {
                SplitTable(table, row);
                return true;
            }
        }
    }
    return false;
}

// The first heading of doc left alone at a page's foot, with what it heads on the next page,
// starts that page instead. False when there is none.
bool MoveOneLoneHeading(QTextDocument *doc, qreal pageHeight)
{
    const QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() == 0 || (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            continue;
        QTextBlock next = block.next();
        while (next.isValid() && next.text().isEmpty())
            next = next.next();
        if (!next.isValid())
            return false;
        if (PageAt(LinesExtent(block, layout).first, pageHeight) <
            PageAt(LinesExtent(next, layout).first, pageHeight)) {
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            return true;
        }
    }
    return false;
}

// Lays doc out on the pages of device (A4 with 2 cm margins), keeping every table row on one
// page and every heading with what follows it.
void PaginateManual(QTextDocument *doc, const QPagedPaintDevice *device)
{
    doc->documentLayout()->setPaintDevice(const_cast<QPagedPaintDevice *>(device));
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setMargin(MillimetresToPixels(kPageMarginMm, device));
    doc->rootFrame()->setFrameFormat(root);
    const QSizeF page(device->width(), device->height());
    doc->setPageSize(page);
    const qreal usable = page.height() - 2 * root.margin();

    // Each step moves text down only, and a heading moves once, so this ends; the bound is for
    // safety alone.
    for (int steps = 0; steps < 10000; ++steps) {
        doc->documentLayout()->documentSize(); // lays the whole document out
        if (!MoveOneSplitRow(doc, page.height(), usable) && !MoveOneLoneHeading(doc, page.height()))
            return;
    }
}

// Paints every page of the paginated doc with its number at the foot, as print() would.
void PaintManualPages(QTextDocument *doc, QPainter *painter, QPagedPaintDevice *device)
{
    const QSizeF page = doc->pageSize();
    const qreal margin = doc->rootFrame()->frameFormat().margin();
    const int pages = doc->pageCount();
    const QFontMetricsF metrics(doc->defaultFont(), device);
    for (int number = 1; number <= pages; ++number) {
        if (number > 1)
            device->newPage();
        painter->save();
        const QRectF view(0, (number - 1) * page.height(), page.width(), page.height());
        painter->translate(0, -view.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(painter, context);
        painter->restore();
        painter->setFont(doc->defaultFont());
        painter->setPen(Qt::black);
        const QString text = QString::number(number);
        painter->drawText(QPointF(page.width() - margin - metrics.horizontalAdvance(text), page.height() - margin / 2),
                          text);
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
    doc->setBaseUrl(QUrl::fromLocalFile(QFileInfo(markdownFile).absolutePath() + u'/'));
    doc->setMarkdown(QString::fromUtf8(file.readAll()));
    NarrowImages(doc, maxImageWidth);
    StyleTables(doc);
    return true;
}

bool PrintManualPdf(QTextDocument *doc, const QString &pdfFile, const QString &title, const QStringList &fontFamilies,
                    QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("ZR907"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        // Layout pixels are screen pixels, as in the help window; the output stays vector.
        writer.setResolution(96);
        QFont font = doc->defaultFont();
        if (!fontFamilies.isEmpty())
            font.setFamilies(fontFamilies);
        font.setPointSizeF(10.5);
        doc->setDefaultFont(font);
        // Any letter spacing turns the fonts' ligatures off: "fi" stays two letters, so the
        // text copied or searched in a PDF viewer is the text written. Set on every piece of
        // text, since code and headings bring fonts of their own.
        QTextCharFormat plainLetters;
        plainLetters.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        plainLetters.setFontLetterSpacing(kLeastLetterSpacing);
        QTextCursor all(doc);
        all.select(QTextCursor::Document);
        all.mergeCharFormat(plainLetters);
        KeepOptionNamesWhole(doc);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("%1: cannot start the PDF").arg(pdfFile);
            return false;
        }
        PaginateManual(doc, &writer);
        PaintManualPages(doc, &painter, &writer);
        painter.end();
    }
    QString reason = QStringLiteral("the PDF could not be drawn");
    if (buffer.data().isEmpty() || !SaveBytes(pdfFile, buffer.data(), &reason)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(pdfFile, reason);
        return false;
    }
    return true;
}
