#pragma once

#include <QString>

class QCustomPlot;
class QPainter;
class QPrinter;
class QWidget;

// The chart on paper, in a preview and as a bitmap. Printing, the preview and printing to a
// file all draw the page with DrawChartPage, so they show the same page.

// Draws the chart on the page that painter is open on (a printer, a PDF writer, a preview
// page), scaled to the page's paintable area with the proportions it has on screen, at the top
// of the page and centred across it. The chart is laid out as on screen and its fonts follow
// the device's resolution, so the device should have the screen's (QPrinter::ScreenResolution,
// or a QPdfWriter at 96 dpi); the scaling then enlarges text, lines and layout alike.
void DrawChartPage(QPainter &painter, QCustomPlot &chart);

// True when printer can print now: a printer of the system, or a file to print into.
bool CanPrint(const QPrinter &printer);

// Prints the chart on one page of printer. False when printing could not start or finish;
// detail then says why.
bool PrintChart(QPrinter &printer, QCustomPlot &chart, QString *detail);

// The print preview of the chart, modal, under caption unless it is empty; the user can print
// from it on printer. The chart is repainted afterwards.
void ShowChartPreview(QWidget *owner, QCustomPlot *chart, const QString &caption, QPrinter *printer);

// The chart as drawn on screen, at its on-screen size on white, written at path as a Windows
// bitmap in one piece. False when the file could not be written; detail then says why.
bool SaveChartBitmap(QCustomPlot &chart, const QString &path, QString *detail);
