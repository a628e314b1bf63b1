#pragma once

#include "uDataRows.h"

#include <QByteArray>
#include <QString>

// The data list written as a CSV file or as a fixed-width text file: one line per row, the
// captions first and the empty last row too (n + 2 lines for n samples), each line ending in
// CR LF, in the system's 8-bit encoding without byte-order mark. These functions neither ask nor
// show anything; the windows and the command-line program decide what to tell the user.

enum class TExportFormat { Csv, Text };

struct TExportStatus
{
    bool Ok = true;
    QString Detail; // why it failed, as the system said it
};

// The text padded on the right with spaces to width characters; a longer text is returned
// whole, never cut.
QString PadRight(const QString &text, int width);

// Column widths of the text file.
constexpr int TextColumnWidths[TDataRows::ColumnCount] = {10, 25, 10, 10, 10, 10, 10};

// The file's bytes. CSV: the seven cells separated by commas; a cell holding a character of code
// 32 or below, a comma or a double quote is put in double quotes with its quotes doubled, an
// empty cell is nothing. Text: each cell padded to its column's width, no separator.
QByteArray EncodeExport(const TDataRows &rows, TExportFormat format);

// Writes the file at path in one piece, replacing a file of that name. On failure an existing
// file is left as it was and no new one remains.
TExportStatus WriteExportFile(const QString &path, const TDataRows &rows, TExportFormat format);

// The name a chosen file name is written under: trimmed of surrounding blanks, then, unless its
// last three characters are the extension (in any letter case), "." and the extension appended.
// So "report" becomes "report.csv", "report.CSV" and "mycsv" stay, "X.log" becomes "X.log.csv".
QString ExportFileName(const QString &chosen, const QString &extension);
