/*
 * Serves the data list to a table view without storing cell texts: SetRows swaps in a new
 * TDataRows inside a model reset, and every cell is asked of it when shown. TDataRows numbers its
 * header as row 0, so view row r is its row r + 1, and the model ends with one extra empty row.
 * The captions and decimal separator live in TDataRows and are carried from one data set to the
 * next.
 */
#include "uDataListModel.h"

#include <QGuiApplication>
#include <QPalette>

TDataListModel::TDataListModel(QObject *parent) : QAbstractTableModel(parent) {}

void TDataListModel::SetRows(const TAnalyRec *dataSet, std::vector<int> shown)
{
    beginResetModel();
    // The new rows are built with the current captions, and the separator is copied over, so
    // reloading keeps both.
    TDataRows rows(m_rows.Captions(), dataSet, std::move(shown));
    rows.SetDecimalSeparator(m_rows.DecimalSeparator());
    m_rows = std::move(rows);
    endResetModel();
}

void TDataListModel::Clear()
{
    // A null data set with no shown samples leaves only the header and the empty row.
    SetRows(nullptr, {});
}

void TDataListModel::SetCaptions(const QStringList &captions)
{
    m_rows.SetCaptions(captions);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TDataListModel::SetDecimalSeparator(QChar separator)
{
    m_rows.SetDecimalSeparator(separator);
    // Only the reading columns, from column 2 on, are re-announced, and only when rows exist, as
    // an empty model has no valid index range.
    if (rowCount() > 0)
        emit dataChanged(index(0, 2), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

QString TDataListModel::GridCell(int row, int column) const
{
    return m_rows.Cell(row, column);
}

QString TDataListModel::CellText(int sampleRow, int column) const
{
    return sampleRow < 1 ? QString() : m_rows.Cell(sampleRow, column);
}

int TDataListModel::rowCount(const QModelIndex &parent) const
{
    // One row per shown sample plus the trailing empty row.
    return parent.isValid() ? 0 : ShownCount() + 1;
}

int TDataListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TDataListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return CellText(index.row() + 1, index.column());
    if (role == Qt::BackgroundRole && index.column() == 0)
        return QGuiApplication::palette().button(); // the fixed column of row numbers
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() <= 1 ? Qt::AlignLeft | Qt::AlignVCenter
                                                       : Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant TDataListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_rows.Captions()[section];
    return QVariant();
}

Qt::ItemFlags TDataListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
