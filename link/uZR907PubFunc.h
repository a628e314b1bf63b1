#pragma once

#include "uDateTimeNum.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One logged data set and its samples, shared by the download decoder, the log files, the
// data list and the chart.

// Model codes as the logger reports them.
enum : int { ModelZR907A = 0, ModelZR907B = 1, ModelZR907C = 2 };

struct TAnalyValueRec
{
    TDateTime Time = 0; // logger's local clock, seconds resolution
    double TempC = 0;
    double Humidity = 0; // 0 for model A
    double Pressure = 0; // 0 for model A
    double DewPoint = 0; // 0 for model A
    double TempF = 0;
};
static_assert(sizeof(TAnalyValueRec) == 48, "a sample is six doubles, as stored in the log files");

struct TAnalyRec
{
    double MaxC = 0, MinC = 0, AvgC = 0;
    double MaxRH = 0, MinRH = 0, AvgRH = 0;
    double MaxP = 0, MinP = 0, AvgP = 0;
    double MaxDP = 0, MinDP = 0, AvgDP = 0;
    double MaxF = 0, MinF = 0, AvgF = 0;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    std::vector<TAnalyValueRec> Values;
    int32_t Model = 0;
    int32_t Count = 0;
    // Short strings of 8-bit characters; the setters cut to capacity (10 and 30 bytes).
    QByteArray DeviceName;
    QByteArray SetName;

    static constexpr int DeviceNameCapacity = 10;
    static constexpr int SetNameCapacity = 30;
};

// Cuts 8-bit text to `capacity` bytes without splitting a UTF-8 sequence, so a name typed in
// any language never ends in half a character.
QByteArray CutShortString(const QByteArray &text, int capacity);

// --- derived values -----------------------------------------------------------------------

// Formats with the pattern "#0.0": one decimal, half away from zero, taken on the value's
// 15 significant decimal digits (so 77.05 gives 77.1 although its binary value is below).
// The name of a model code ("ZR907A" ...), or the number itself for a code no model has.
QString ModelName(int32_t model);

QString FormatFloat0_0(double value);
// The decimal separator of the user's locale, for numbers shown on screen (files the program
// writes for itself keep ".").
QString DisplayDecimalPoint();
// FormatFloat0_0 with the user's decimal separator: the text the windows show.
QString DisplayFloat0_0(double value);
// Formats with "#0.0" and parses the text back.
double Round1(double value);
// The number of tenths, sign apart, that "#0.0" shows for a finite magnitude below 1e15, for
// callers that write the digits themselves.
long long Float0_0Tenths(double magnitude);

double CelsiusToFahrenheit(double tempC);
// Dew point in degrees Celsius, rounded to one decimal; empty when it cannot be computed
// (humidity 0 or a division by zero).
std::optional<double> DewPoint(double tempC, double humidity);
