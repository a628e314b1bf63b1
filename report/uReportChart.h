#pragma once

#include "uReportTexts.h"
#include "uTripStatistics.h"

#include <QRectF>

#include <vector>

class QPainter;

// The report's chart as vector graphics: a curve per channel the model measures, in the
// window chart's colours, drawn against the sample number with times under it; the left axis
// for temperatures, humidity and dew point, the right one for pressure; the alarm limits as
// dashed lines. `rows` are the indexes in `dataSet.Values` of the samples to draw.
void DrawReportChart(QPainter &painter, const QRectF &area, const TAnalyRec &dataSet, const std::vector<int> &rows,
                     const TTripStatistics &stats, const TReportTexts &texts);
