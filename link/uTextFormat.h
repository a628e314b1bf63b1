#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

// printf-style formatting of texts that come from the language files. The patterns are data,
// so they are never handed to a C formatter: %s, %d (also %i, %u) and %[-][0][width][.precision]f
// each take the next argument, converted to what the placeholder asks for; %% is a percent
// sign; a placeholder without an argument stays as it is, and anything else is copied as text.
// `decimalPoint` separates the decimals of %f (the user's separator for texts shown on screen).
QString FormatText(const QString &pattern, std::initializer_list<QVariant> args,
                   const QString &decimalPoint = QStringLiteral("."));
