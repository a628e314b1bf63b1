#pragma once

#include <QString>

#include <array>

class TLangIniObj;

// The checks before an offset write, shared by the setup dialog, the fast calibration window
// and the command line. Widget-free.

// An offset lies within -6.0 .. +6.0 (both limits allowed), in its channel's measure.
inline constexpr double OffsetLimit = 6.0;
// What an empty offset field sends (as 100 on the wire): outside the range on purpose, the
// logger keeps that channel's offset.
inline constexpr double EmptyOffsetValue = 10.0;

// The result of checking the three offset texts (temperature, humidity, pressure).
struct TOffsetCheck
{
    bool Ok = false;
    // The values to send, in the order temperature, humidity, pressure; meaningful when Ok.
    std::array<double, 3> Values = {0.0, 0.0, 0.0};
    // The first field out of range or not a number (0, 1 or 2), or -1.
    int BadField = -1;

    // The message of a failed check (offSetValueError of the language file, for a value out
    // of range and for a text that is not a number alike); empty when Ok.
    QString Message(const TLangIniObj &lang) const;
};

// Reads each text as a decimal number with "." or `mark` as its decimal mark
// (ReadDecimalNumber). A text that is not a number ("-", ".", "1.2.3"), a value below -6.0 or
// above +6.0, and one beyond the range of a double fail the check: nothing may be sent then.
// An empty text (or blanks) passes and is sent as EmptyOffsetValue, so the logger keeps that
// channel's offset.
TOffsetCheck CheckOffsets(const QString &temp, const QString &humi, const QString &press, const QString &mark);
// The same with the user's decimal separator as `mark`, as the windows show numbers.
TOffsetCheck CheckOffsets(const QString &temp, const QString &humi, const QString &press);

// The word asked before a manufacturer offset write, built into the program.
inline constexpr char AccessWord[] = "vexo";
// Whether text is the access word, without regard to letter case.
bool IsAccessWord(const QString &text);
// The message shown for a wrong access word, the same in every language.
QString WrongAccessWordText();
