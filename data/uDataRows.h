#pragma once

#include "uDataStatistics.h"
#include "uZR907PubFunc.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TLangIniObj;

// The data list as text, the one place a cell's text is made: the data list on screen, the
// CSV and text exports and the command-line program all read their cells here, so a file
// holds exactly what the user sees.
//
// Row 0 holds the column captions, rows 1 to n the n shown samples in data-set order, and row
// n + 1 is always empty: n + 2 rows. Nothing is stored per cell; a sample's texts are made
// when they are asked for.
class TDataRows
{
public:
    static constexpr int ColumnCount = 7;

    TDataRows();
    // Shows the samples of dataSet whose indexes are listed in shown. The data set must outlive
    // the rows' use of it.
    TDataRows(QStringList captions, const TAnalyRec *dataSet, std::vector<int> shown);
    // Every sample of dataSet that range shows (all of them without a range).
    TDataRows(QStringList captions, const TAnalyRec &dataSet, const std::optional<TTimeRange> &range);

    int RowCount() const { return ShownCount() + 2; }
    int ShownCount() const { return static_cast<int>(m_shown.size()); }
    const TAnalyRec *DataSet() const { return m_dataSet; }
    const std::vector<int> &Shown() const { return m_shown; }

    const QStringList &Captions() const { return m_captions; }
    void SetCaptions(const QStringList &captions);

    // The character between the whole part and the tenth of the readings: the one the user's
    // locale shows unless set (a program writing for other programs sets ".").
    QChar DecimalSeparator() const { return m_decimalSeparator; }
    void SetDecimalSeparator(QChar separator) { m_decimalSeparator = separator; }

    // The text of cell (row, column); empty outside the rows and in the last row.
    QString Cell(int row, int column) const;
    // Appends the same text to out, so a writer fills one buffer without a string per cell.
    void AppendCell(QString &out, int row, int column) const;

private:
    const TAnalyValueRec *SampleOfRow(int row) const;

    QStringList m_captions;
    const TAnalyRec *m_dataSet = nullptr;
    std::vector<int> m_shown;
    QChar m_decimalSeparator = DisplayDecimalPoint().isEmpty() ? QLatin1Char('.') : DisplayDecimalPoint().at(0);
};

// The indexes of the samples of dataSet that range shows, in data-set order.
std::vector<int> ShownSampleIndexes(const TAnalyRec &dataSet, const std::optional<TTimeRange> &range);

// The captions of the data list in language langCode: column 0 is held here per language
// (empty for a language the program does not know), the others are the gridCap texts of the
// language file (empty without one).
QStringList DataListCaptions(int langCode, const TLangIniObj *lang);

// A sample's time as the data list shows it, "yyyy-MM-dd hh:mm:ss", with the milliseconds
// rounded as DateTimeToQt rounds them; empty for a number no calendar date has.
void AppendSampleTime(QString &out, TDateTime value);
