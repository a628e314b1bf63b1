#pragma once

// The five curves of the chart, shared by the parts of the data/chart view.
#include <QColor>

// Colours as the instrument's documents print them.
inline const QColor ColourTempC(0xFF, 0x00, 0x00);
inline const QColor ColourHumidity(0x00, 0x80, 0x00);
inline const QColor ColourDewPoint(0x00, 0x00, 0x00);
inline const QColor ColourPressure(0x00, 0x00, 0xFF);
inline const QColor ColourTempF(0x2B, 0x40, 0x6B);
inline const QColor ColourFrame(0x00, 0x80, 0xFF);
inline const QColor ColourZoomPen(0x80, 0x00, 0x00); // maroon: zoom rectangle and cursor

struct TSeriesInfo
{
    const char *Title;
    QColor Colour;
    const char *Suffix; // after the value in the read-out
};

// Indexed by tag - 1: Series1..Series5, chkC, chkRh, chkDp, chkPha, ChkF.
inline const TSeriesInfo SeriesInfo[5] = {
    {"°C", ColourTempC, "°C"},       {"%RH", ColourHumidity, "%RH  "}, {"Dp", ColourDewPoint, "Dp  "},
    {"hPa", ColourPressure, "hPa "}, {"°F", ColourTempF, "°F"},
};
