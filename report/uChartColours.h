#pragma once

// The colours of the five curves and of the chart's frame, shared by the window's chart and
// the report's, so a printed curve is recognised at a glance.
#include <QColor>

inline const QColor ColourTempC(0xFF, 0x00, 0x00);
inline const QColor ColourHumidity(0x00, 0x80, 0x00);
inline const QColor ColourDewPoint(0x00, 0x00, 0x00);
inline const QColor ColourPressure(0x00, 0x00, 0xFF);
inline const QColor ColourTempF(0x2B, 0x40, 0x6B);
inline const QColor ColourFrame(0x00, 0x80, 0xFF);
inline const QColor ColourZoomPen(0x80, 0x00, 0x00); // maroon: zoom rectangle and cursor
