#pragma once

#include <QString>

class QTextDocument;

// The user manual: Markdown with pictures beside it. Shared by the program's own help window
// and the build tool that prints each manual as the help PDF, so both show the same text.

// Loads markdownFile into doc (pictures relative to the file's folder) and narrows every picture
// wider than maxImageWidth to that width, keeping its proportions. False, with the reason in
// *error, when the file cannot be read.
bool LoadManual(QTextDocument *doc, const QString &markdownFile, qreal maxImageWidth, QString *error = nullptr);

// Prints a loaded manual to pdfFile on A4 pages with page numbers, titled title, in the font
// families given, the first that has a character drawing it. The PDF is written through
// QSaveFile.
bool PrintManualPdf(QTextDocument *doc, const QString &pdfFile, const QString &title, const QStringList &fontFamilies,
                    QString *error = nullptr);
