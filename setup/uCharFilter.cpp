/*
 * Attaches to a line edit a validator that accepts only strings of a given character class, and
 * builds the offset fields' class with the locale's decimal mark added, escaped.
 */
#include "uCharFilter.h"

#include "uZR907PubFunc.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

void FilterChars(QLineEdit *edit, const QString &allowed)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]*").arg(allowed)), edit));
}

QString OffsetChars()
{
    QString chars = QStringLiteral("0-9.\\-");
    if (const QString mark = DisplayDecimalPoint(); mark != QLatin1String("."))
        chars += QRegularExpression::escape(mark);
    return chars;
}
