// Build tool: prints a Markdown manual as the help PDF the program opens on F1.
//
//   zr907-helppdf <language identifier> <manual.md> <output.pdf>
//
// The output's file name must be the one the program looks for in that language, so a renamed
// document fails the build instead of leaving F1 without a PDF.
#include "uAppPaths.h"
#include "uHelpManual.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>

namespace {

int Fail(const QString &text)
{
    std::fprintf(stderr, "zr907-helppdf: %s\n", qPrintable(text));
    return 1;
}

QString FirstHeading(const QTextDocument &doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() == 1)
            return block.text();
    return QStringLiteral("ZR907");
}

} // namespace

int main(int argc, char **argv)
{
    // Runs during the build, where there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return Fail(QStringLiteral("usage: zr907-helppdf <language identifier> <manual.md> <output.pdf>"));
    bool numeric = false;
    const int langCode = args[1].toInt(&numeric);
    const QString expected = TAppPaths::HelpFileName(langCode);
    if (!numeric || expected.isEmpty())
        return Fail(QStringLiteral("no help document for language %1").arg(args[1]));
    if (QFileInfo(args[3]).fileName() != expected)
        return Fail(QStringLiteral("the help document of language %1 is %2, not %3")
                        .arg(args[1], expected, QFileInfo(args[3]).fileName()));

    // Latin text and signs such as ℃ from DejaVu Sans (WenQuanYi draws ℃ empty); both Chinese
    // scripts from WenQuanYi Micro Hei, whose text extracts exactly from the PDF.
    const QStringList families = {QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")};
    for (const QString &family : families)
        if (!QFontDatabase::families().contains(family))
            return Fail(QStringLiteral("the font %1 is not installed").arg(family));

    QTextDocument doc;
    QString error;
    // Within the text width of an A4 page with print's 2 cm margins (170 mm, about 640 layout
    // pixels), with room to spare.
    constexpr qreal kMaxImageWidth = 600;
    if (!LoadManual(&doc, args[2], kMaxImageWidth, &error) ||
        !PrintManualPdf(&doc, args[3], FirstHeading(doc), families, &error))
        return Fail(error);
    return 0;
}
