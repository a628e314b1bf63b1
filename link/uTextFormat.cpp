/*
 * A pattern is walked character by character, and each conversion placeholder is replaced by the
 * next argument, padded to its width. Arguments are used in order and only by placeholders that
 * convert, so a placeholder left as text leaves its argument for the next one.
 */
#include "uTextFormat.h"

#include <vector>

QString FormatText(const QString &pattern, std::initializer_list<QVariant> args, const QString &decimalPoint)
{
    const std::vector<QVariant> values(args);
    size_t next = 0;
    QString out;
    out.reserve(pattern.size() + 16);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A lone '%' at the end is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Flags, width and precision.
        qsizetype j = i + 1;
        bool left = false, zero = false;
        while (j < pattern.size() && (pattern[j] == QLatin1Char('-') || pattern[j] == QLatin1Char('0'))) {
            left |= pattern[j] == QLatin1Char('-');
            zero |= pattern[j] == QLatin1Char('0');
            ++j;
        }
        int width = 0;
        // Width stops growing once it reaches 100, and precision once it reaches 20. A digit left
        // over is then taken as the conversion, so the '%' is copied as text.
        while (j < pattern.size() && pattern[j].isDigit() && width < 100)
            width = width * 10 + pattern[j++].digitValue();
        int precision = -1;
        if (j < pattern.size() && pattern[j] == QLatin1Char('.')) {
            precision = 0;
            ++j;
            while (j < pattern.size() && pattern[j].isDigit() && precision < 20)
                precision = precision * 10 + pattern[j++].digitValue();
        }
        // The '%' is copied, and the flags and digits after it are copied as text on the following
        // passes.
        if (j >= pattern.size() || next >= values.size()) {
            out += c;
            continue;
        }
        const QChar conv = pattern[j];
        QString piece;
        const QVariant &arg = values[next];
        if (conv == QLatin1Char('s'))
            piece = arg.toString();
        else if (conv == QLatin1Char('d') || conv == QLatin1Char('i') || conv == QLatin1Char('u'))
            piece = QString::number(arg.toLongLong());
        else if (conv == QLatin1Char('f')) {
            piece = QString::number(arg.toDouble(), 'f', precision < 0 ? 6 : precision);
            // Only the point is swapped, so "-3.5" stays "-3,5" with a comma separator.
            if (decimalPoint != QLatin1String("."))
                piece.replace(QLatin1Char('.'), decimalPoint);
        } else {
            out += c;
            continue;
        }
        ++next;
        if (piece.size() < width) {
            const QString pad(width - piece.size(), zero && !left ? QLatin1Char('0') : QLatin1Char(' '));
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
        // The loop's ++i then moves past the conversion character.
        i = j;
    }
    return out;
}
