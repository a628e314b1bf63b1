#pragma once

#include "uReportTexts.h"
#include "uTripStatistics.h"
#include "uZR907PubFunc.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// The trip report: a header naming the logger and the data set, the summary of every channel
// with the times of its extremes and the mean kinetic temperature, the chart with the alarm
// limits, the alarm table with its verdict and, when asked for, every sample; on every page a
// footer with "page x of y", the time the report was made and the SHA-256 of the data set's
// *.log file, so a report can be matched to its file with sha256sum.
//
// Pages are drawn in a coordinate system of 96 units per inch whatever the device, with fonts
// in pixel sizes, so the PDF, the print preview and the printer show the same page.

struct TReportOptions
{
    TTripOptions Trip;           // query range, alarm limits, activation energy
    QString Title;               // empty: the texts' Title
    QString Note;                // free text under the header; may hold line breaks
    bool IncludeSamples = false; // the sample table, on pages of its own
    QString Company;             // the maker's line
    QString Program;             // program name and version
    QString SourceName;          // data set name or file; empty: the data set's SetName
    // The SHA-256 (32 bytes) of the file the data set was opened from or last saved to, as it is
    // on the disk; empty for a data set never saved, whose report gives the digest of the file
    // Save would write and says it is not saved yet.
    QByteArray FileSha256;
    QDateTime MadeAt;   // invalid: the moment the report is prepared
    TReportTexts Texts; // in the language of the report
};

// Called after each page with the pages done and the pages in all; false stops the report.
using TReportProgress = std::function<bool(int done, int total)>;

class TTripReport
{
public:
    // The page size in 96ths of an inch; A4 unless the device says otherwise.
    static constexpr double A4Width = 793.7, A4Height = 1122.5;
    static constexpr double Margin = 56.7; // 15 mm

    // Computes the statistics and the file image's digest. `dataSet` must outlive the report.
    TTripReport(const TAnalyRec &dataSet, const TReportOptions &options);

    const TTripStatistics &Statistics() const { return m_stats; }
    const QString &Sha256() const { return m_sha256; } // hexadecimal, as sha256sum prints it
    bool Saved() const { return !m_options.FileSha256.isEmpty(); }
    const TReportOptions &Options() const { return m_options; }

    // Lays the report out on pages of `pageSize` (96ths of an inch) and returns their number.
    int Paginate(QSizeF pageSize = QSizeF(A4Width, A4Height));
    int PageCount() const { return m_pageCount; }
    // Draws page `index` (from 0) of the last Paginate onto `painter`, in 96ths of an inch
    // from the paper's corner.
    void DrawPage(QPainter &painter, int index) const;

private:
    struct TLayout;
    void DrawSummaryPage(QPainter &p) const;
    void DrawSamplePage(QPainter &p, int index) const;
    void DrawFooter(QPainter &p, int index) const;
    double DrawHeader(QPainter &p, double y) const;
    double DrawSummary(QPainter &p, double y) const;
    double DrawAlarms(QPainter &p, double y) const;

    const TAnalyRec &m_data;
    TReportOptions m_options;
    TTripStatistics m_stats;
    QString m_sha256;
    std::vector<int> m_rows; // indexes in m_data.Values of the samples the table lists
    QSizeF m_page{A4Width, A4Height};
    int m_rowsPerPage = 1;
    int m_pageCount = 1;
};

// Draws every page of `report` onto `device` (a QPdfWriter, or a QPrinter for printing and
// the print preview), laid out for the device's paper. False when the device cannot be
// painted on or `progress` stopped it.
bool PaintTripReport(QPagedPaintDevice &device, TTripReport &report, const TReportProgress &progress = {});

enum class TReportError { None, CannotWrite, Cancelled };

struct TReportStatus
{
    TReportError Error = TReportError::None;
    QString Detail; // why, in English
    bool Ok() const { return Error == TReportError::None; }
};

// Writes the report of `dataSet` as a PDF/A-1b file at `path` (replacing a file there only
// once the new one is complete: a failed or stopped report leaves nothing behind).
TReportStatus WriteTripReportPdf(const QString &path, const TAnalyRec &dataSet, const TReportOptions &options,
                                 const TReportProgress &progress = {});
