#pragma once

#include "uDataRows.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The data list: one row per shown sample of the current data set, then one empty row. The
// captions are the horizontal header, which stands for the grid's fixed header row, so the grid
// as the user sees it has n + 2 rows for n shown samples.
//
// The model keeps the data list's rows (a pointer to the data set and the indexes of the shown
// samples), nothing per cell: every text is made by TDataRows when the view asks for it, so a
// full logger memory (65 535 samples) loads at once, and the exports write the same texts.
class TDataListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = TDataRows::ColumnCount;

    explicit TDataListModel(QObject *parent = nullptr);

    // Shows the samples of dataSet whose indexes are listed in shown (data-set order). The data
    // set must outlive the model's use of it, or be taken away with Clear first.
    void SetRows(const TAnalyRec *dataSet, std::vector<int> shown);
    // Only the header and the empty row.
    void Clear();
    void SetCaptions(const QStringList &captions);
    // The character between the whole part and the tenth of the readings, "." until set; the
    // exports write what the list shows.
    void SetDecimalSeparator(QChar separator);

    // Rows of the grid as the user sees it: header, the shown samples and the empty row.
    int GridRowCount() const { return rowCount() + 1; }
    // The text of grid cell (row, column); row 0 is the header row.
    QString GridCell(int row, int column) const;
    // The text of the cell of sample row k (1-based) without going through QVariant.
    QString CellText(int sampleRow, int column) const;
    int ShownCount() const { return m_rows.ShownCount(); }
    const TAnalyRec *DataSet() const { return m_rows.DataSet(); }
    // Every row of the grid as text, for the exports.
    const TDataRows &Rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TDataRows m_rows;
};
