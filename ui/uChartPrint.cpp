/*
 * Puts a QCustomPlot chart onto printers, print previews and BMP files. DrawChartPage records the
 * chart once into a QPicture and replays it scaled to fit the page, centred across. PrintChart and
 * the preview's page requests both draw through DrawChartPage. SaveChartBitmap paints the chart
 * onto a white image, encodes it in memory and writes it through SaveBytes. Failures come back as
 * false, with a reason in the optional detail string.
 */
#include "uChartPrint.h"

#include "uSaveBytes.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QBuffer>

#include <qcustomplot.h>

#include <algorithm>

void DrawChartPage(QPainter &painter, QCustomPlot &chart)
{
    const QPaintDevice *device = painter.device();
    const int width = chart.width();
    const int height = chart.height();
    // Without a device or with a zero-sized chart nothing is drawn.
    if (!device || width <= 0 || height <= 0)
        return;
    // The chart draws only through its own painter; recorded once, the page replays it
    // scaled, with any painter.
    QPicture picture;
    {
        QCPPainter chartPainter(&picture);
        // Hairlines would print a single device pixel wide: every line scales with the chart.
        chartPainter.setModes(QCPPainter::pmVectorized | QCPPainter::pmNonCosmetic);
        chart.toPainter(&chartPainter, width, height);
    }
    const double pageWidth = device->width();
    // The smaller ratio keeps the whole chart on the page. For example, an 800x400 chart on a
    // 4000x5000 page gives min(5, 12.5) = 5, so it fills the width.
    const double scale = std::min(pageWidth / width, double(device->height()) / height);
    painter.save();
    // Only the horizontal offset centres the chart; it stays at the top of the page.
    painter.translate((pageWidth - width * scale) / 2, 0);
    painter.scale(scale, scale);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

bool CanPrint(const QPrinter &printer)
{
    // A native printer must be valid; output to a file needs only a file name.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        return printer.isValid();
    return !printer.outputFileName().isEmpty();
}

bool PrintChart(QPrinter &printer, QCustomPlot &chart, QString *detail)
{
    QPainter painter;
    // The reason names the printer when there is no output file, and names the file otherwise.
    if (!painter.begin(&printer)) {
        if (detail)
            *detail = printer.outputFileName().isEmpty()
                          ? QStringLiteral("the printer %1 cannot be opened").arg(printer.printerName())
                          : QStringLiteral("%1 cannot be written").arg(printer.outputFileName());
        return false;
    }
    DrawChartPage(painter, chart);
    // A print job that ended badly or left the printer in an error state counts as a failure.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        if (detail)
            *detail = QStringLiteral("the printout did not finish");
        return false;
    }
    return true;
}

void ShowChartPreview(QWidget *owner, QCustomPlot *chart, const QString &caption, QPrinter *printer)
{
    if (!chart)
        return;
    {
        QPrintPreviewDialog preview(printer, owner);
        preview.setObjectName(QStringLiteral("ChartPreview"));
        if (!caption.isEmpty())
            preview.setWindowTitle(caption);
        if (owner)
            preview.resize(std::max(800, owner->width() * 3 / 4), std::max(600, owner->height() * 9 / 10));
        // The preview calls this whenever it needs the page, drawing from the chart's state at
        // that moment.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [chart](QPrinter *page) {
            QPainter painter(page);
            DrawChartPage(painter, *chart);
        });
        preview.exec();
    }
    chart->replot();
}

bool SaveChartBitmap(QCustomPlot &chart, const QString &path, QString *detail)
{
    // The image is filled white so the chart's transparent areas come out white in the bitmap.
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QCPPainter painter(&image);
        chart.toPainter(&painter, chart.width(), chart.height());
    }
    // Encoded in memory, then written whole: the image writer's many small writes would not
    // all be checked against a disk that fills up under them.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image)) {
        if (detail)
            *detail = writer.errorString();
        return false;
    }
    // SaveBytes fills `detail` itself when the write fails.
    if (!SaveBytes(path, bytes, detail))
        return false;
    return true;
}
