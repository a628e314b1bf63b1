#include "uDataListModel.h"

#include <QGuiApplication>
#include <QPalette>

TDataListModel::TDataListModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int column = 0; column < ColumnCount; ++column)
        m_captions << QString();
}

void TDataListModel::SetRows(const TAnalyRec *dataSet, std::vector<int> shown)
{
    beginResetModel();
    m_dataSet = dataSet;
    m_shown = std::move(shown);
    if (!m_dataSet)
        m_shown.clear();
    endResetModel();
}

void TDataListModel::Clear()
{
    SetRows(nullptr, {});
}

void TDataListModel::SetCaptions(const QStringList &captions)
{
    for (int column = 0; column < ColumnCount; ++column)
        m_captions[column] = captions.value(column);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString TDataListModel::GridCell(int row, int column) const
{
    if (column < 0 || column >= ColumnCount)
        return QString();
    if (row == 0)
        return m_captions[column];
    return CellText(row, column);
}

QString TDataListModel::CellText(int sampleRow, int column) const
{
    if (!m_dataSet || sampleRow < 1 || sampleRow > ShownCount())
        return QString(); // the trailing empty row, or outside the grid
    const size_t index = static_cast<size_t>(m_shown[static_cast<size_t>(sampleRow - 1)]);
    if (index >= m_dataSet->Values.size())
        return QString();
    const TAnalyValueRec &sample = m_dataSet->Values[index];
    switch (column) {
    case 0:
        return QStringLiteral("  ") + QString::number(sampleRow);
    case 1:
        return DateTimeToQt(sample.Time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case 2:
        return DisplayFloat0_0(sample.TempC);
    case 3:
        return DisplayFloat0_0(sample.Humidity);
    case 4:
        return DisplayFloat0_0(sample.Pressure);
    case 5:
        return DisplayFloat0_0(sample.DewPoint);
    case 6:
        return DisplayFloat0_0(sample.TempF);
    default:
        return QString();
    }
}

int TDataListModel::rowCount(const QModelIndex &parent) const
{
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
        return m_captions[section];
    return QVariant();
}

Qt::ItemFlags TDataListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
