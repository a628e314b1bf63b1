#pragma once

#include <QString>

#include <cstdint>

class TLangIniObj;

// The checks that run before the logger's settings are written, in their order, shared by the
// setup dialog and the command line. Widget-free.

// The texts of the settings fields as the user gave them.
struct TWriteInfoTexts
{
    QString LogInterval;     // seconds
    QString DelayTimer;      // seconds
    QString CH1High, CH1Low; // temperature alarm limits, whole degrees Celsius
    QString CH2High, CH2Low; // humidity alarm limits, whole percent
};

// The field a failed check is about.
enum class EWriteInfoField { None, LogInterval, DelayTimer, CH1High, CH1Low, CH2High, CH2Low };

struct TWriteInfoCheck
{
    bool Ok = true;
    EWriteInfoField Field = EWriteInfoField::None;
    // The language-file key (section message) of the failed check's text: logIntervalHint,
    // delayHint, tempRang or humiRang; null when Ok.
    const char *MessageKey = nullptr;

    // The failed check's text from the language file; empty when Ok.
    QString Message(const TLangIniObj &lang) const;
};

// Runs the seven checks in order and reports the first that fails:
//  1-3. interval empty, above 86400, or not above 0;
//  4-5. delay empty, above 604800, or below 0;
//  6. a temperature limit empty, the high above 80, the low below -40, or low not below high;
//  7. a humidity limit empty, the high above 100, the low below 0, or low not below high.
// The humidity limits are checked for every model: a ZR907A sends them too.
// A value is its text read as a whole number (ReadWholeNumber); a text that is not one ("4-0",
// "--1", "-") fails its field's check like an empty one, so it is never written as 0.
TWriteInfoCheck CheckWriteInfo(const TWriteInfoTexts &texts);

// Whether text may be sent as the logger's name: at most 10 characters, each an ASCII letter or
// digit (the name field lets nothing else in, typed or pasted).
bool IsDeviceNameText(const QString &text);
inline constexpr int DeviceNameMaxLength = 10;
