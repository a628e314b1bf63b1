#pragma once

// The five curves of the chart, shared by the parts of the data/chart view.
#include "uChartColours.h"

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
