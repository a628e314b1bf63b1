#pragma once

#include <QString>

#include <cstdint>

// Reading the number a user typed into a field (a dialog's edit or a command-line operand),
// shared by the setup dialog, the fast calibration window and the command line, so that each
// refuses the same texts. Widget-free.
//
// A field's text is a number only when the whole of it (blanks around apart) is one: "4-0",
// "--1", "-", ".", "1.2.3" and "1..5" are not numbers, and must be refused rather than read
// as 0 or as the digits they hold.

// What a field's text holds.
enum class ENumberField {
    Empty,     // nothing but blanks: each caller gives this its own meaning
    Number,    // a number, in *value
    NotANumber // anything else
};

// A whole number: an optional "-" or "+", then decimal digits. Digits beyond the 64-bit range
// saturate with their sign, so a huge number stays huge and fails a range check.
ENumberField ReadWholeNumber(const QString &text, int64_t *value);

// A decimal number: an optional "-" or "+", then digits with at most one decimal mark and at
// least one digit ("5", "5.", ".5", "-0.25"). The mark is "." or `mark` (the user's decimal
// separator in the windows, so "0,5" is one half under a German locale). No exponent, no group
// separator (so "1,5" is never 15 where "," groups thousands), no "inf" or "nan". A number
// beyond a double's range reads as an infinite value of its sign, which every range check
// refuses; one too small for a double reads as 0.
ENumberField ReadDecimalNumber(const QString &text, double *value, const QString &mark);
// The same with the user's decimal separator as `mark`.
ENumberField ReadDecimalNumber(const QString &text, double *value);
