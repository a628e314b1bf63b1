// Build tool: renders an SVG picture into a square PNG of the given size (the program's icons).
//
//   zr907-svgpng <picture.svg> <size in pixels> <output.png>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

// Takes exactly three arguments. The size must be an integer from 1 to 4096, otherwise the usage
// text is printed and the exit status is 1.
int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so the tool runs without a display. A platform already
    // chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool numeric = false;
    const int size = args.value(2).toInt(&numeric);
    if (args.size() != 4 || !numeric || size < 1 || size > 4096) {
        std::fprintf(stderr, "usage: zr907-svgpng <picture.svg> <size in pixels> <output.png>\n");
        return 1;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "zr907-svgpng: %s is not a picture it can draw\n", qPrintable(args[1]));
        return 1;
    }
    // Starts fully transparent, so whatever the picture leaves undrawn stays clear in the PNG.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    // The PNG is encoded in memory first and then written through QSaveFile. An existing output is
    // replaced only once the whole file is written and committed. The tests stop at the first
    // failure.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QSaveFile out(args[3]);
    if (!image.save(&png, "PNG") || !out.open(QIODevice::WriteOnly) || out.write(png.data()) < 0 || !out.commit()) {
        std::fprintf(stderr, "zr907-svgpng: cannot write %s: %s\n", qPrintable(args[3]), qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
