#pragma once

// How the report writes its numbers, times and fonts; shared by its pages and its chart.
#include "uDateTimeNum.h"

#include <QFont>
#include <QString>

// The font of every text of the report. WenQuanYi Micro Hei carries Latin and both Chinese
// scripts, and the text of a PDF made with it extracts exactly; pixel sizes keep the glyphs
// at their size in the report's 96-per-inch coordinates on any device.
QFont ReportFont(int pixelSize, bool bold = false);

// "." as the decimal separator whatever the locale; no "-0.0".
QString ReportNumber(double value, int decimals = 1);
QString ReportTime(TDateTime time, const char *format = "yyyy-MM-dd HH:mm:ss");
// "[N d ]hh:mm:ss"; `dayUnit` is the language's letter for days.
QString ReportDuration(double seconds, const QString &dayUnit);
