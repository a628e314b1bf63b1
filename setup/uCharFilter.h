#pragma once

// The typed-character filters of the setup dialog's and the calibration window's fields.

#include <QString>

class QLineEdit;

// Lets into edit only the characters of `allowed`, a character class (as inside [...]): a typed
// character of any other kind is dropped, a pasted text holding one is refused whole.
void FilterChars(QLineEdit *edit, const QString &allowed);

// The character class of the offset and deviation fields: digits, "-", "." and the user's
// decimal mark, so "0,5" typed under a German locale stays 0,5 instead of turning into 05.
QString OffsetChars();
