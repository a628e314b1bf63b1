/*
 * Turns the rows of a TDataRows into CSV or fixed-width text, encodes it in the system's 8-bit
 * encoding and writes it in one piece through SaveBytes. ExportText builds the whole text in one
 * string, with each cell appended in place by the rows. A failure while encoding or saving comes
 * back as a TExportStatus carrying its reason.
 */
#include "uDataExport.h"

#include "uDataLog.h"
#include "uSaveBytes.h"

#include <QStringEncoder>

#include <new>

namespace {

constexpr char kSpaces[] = "                         "; // as many as the widest column
static_assert(sizeof kSpaces - 1 >= 25);

// Codes 32 and below take in the space, tab, line breaks and the other control characters.
bool NeedsQuotes(const QString &cell)
{
    for (const QChar c : cell)
        if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"'))
            return true;
    return false;
}

void AppendCsvCell(QString &out, const QString &cell)
{
    if (!NeedsQuotes(cell)) {
        out += cell;
        return;
    }
    out += QLatin1Char('"');
    for (const QChar c : cell) {
        // Each quote is doubled: a"b becomes "a""b".
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

QString ExportText(const TDataRows &rows, TExportFormat format)
{
    QString out;
    // About 60 characters a line either way; one allocation for the common case.
    out.reserve(static_cast<qsizetype>(rows.RowCount()) * 90);
    QString cell;
    for (int row = 0; row < rows.RowCount(); ++row) {
        for (int column = 0; column < TDataRows::ColumnCount; ++column) {
            if (format == TExportFormat::Csv) {
                if (column > 0)
                    out += QLatin1Char(',');
                cell.truncate(0); // keeps its buffer, unlike clear()
                rows.AppendCell(cell, row, column);
                AppendCsvCell(out, cell);
            } else {
                const qsizetype start = out.size();
                rows.AppendCell(out, row, column);
                // A cell wider than its column is kept whole and the next cell follows at once; a
                // shorter one is filled from kSpaces, so a 4-character reading in a 10-wide column
                // gets 6 spaces.
                const qsizetype width = TextColumnWidths[column];
                if (out.size() - start < width)
                    out.append(QLatin1String(kSpaces, width - (out.size() - start)));
            }
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

} // namespace

QString PadRight(const QString &text, int width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QByteArray EncodeExport(const TDataRows &rows, TExportFormat format)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(ExportText(rows, format));
}

TExportStatus WriteExportFile(const QString &path, const TDataRows &rows, TExportFormat format)
{
    QByteArray bytes;
    try {
        bytes = EncodeExport(rows, format);
    } catch (const std::bad_alloc &) {
        return {false, QStringLiteral("out of memory")};
    }
    QString reason;
    if (!SaveBytes(path, bytes, &reason)) {
        qCWarning(lcData) << "cannot export to" << path << reason;
        return {false, reason};
    }
    return {};
}

QString ExportFileName(const QString &chosen, const QString &extension)
{
    const QString name = chosen.trimmed();
    if (name.right(3).compare(extension, Qt::CaseInsensitive) == 0)
        return name;
    return name + QLatin1Char('.') + extension;
}
