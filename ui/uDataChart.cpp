#include "uDataChart.h"

#include "uDataListModel.h"
#include "uDataSetName.h"
#include "uFilter.h"
#include "uFrozenColumn.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QHeaderView>
#include <QFontMetrics>
#include <QIcon>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <qcustomplot.h>

namespace {

// Tree icons: the root and the loggers share the folder; a logger or a data set is drawn as a
// highlighted sheet while selected, the root keeps its folder.
enum TreeLevelIcon { IconRoot, IconLogger, IconDataSet };

QIcon TreeIcon(TreeLevelIcon kind)
{
    QIcon icon(kind == IconDataSet ? QStringLiteral(":/zr907/images/tree_dataset.svg")
                                   : QStringLiteral(":/zr907/images/tree_logger.svg"));
    if (kind != IconRoot)
        icon.addFile(QStringLiteral(":/zr907/images/tree_selected.svg"), QSize(), QIcon::Selected);
    return icon;
}

// A data-set node owns its copy of the data set; it goes with the node.
class TDataSetNode : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    explicit TDataSetNode(QTreeWidgetItem *parent) : QTreeWidgetItem(parent, NodeType) {}
    TAnalyRec DataSet;
    QByteArray FileSha256; // of the file it was opened from or last saved to; empty: never saved
};

int NodeLevel(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

bool IsInSubtree(const QTreeWidgetItem *node, const QTreeWidgetItem *top)
{
    for (; node; node = node->parent())
        if (node == top)
            return true;
    return false;
}

void FindLast(QTreeWidgetItem *node, const QString &text, QTreeWidgetItem **found)
{
    if (node->text(0) == text)
        *found = node;
    for (int i = 0; i < node->childCount(); ++i)
        FindLast(node->child(i), text, found);
}

} // namespace

TDataChartFrm::TDataChartFrm(IChartViewHost *host, QWidget *parent) : QWidget(parent), m_host(host)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setHandleWidth(8);
    cxSplitter1->setChildrenCollapsible(true);
    layout->addWidget(cxSplitter1);

    BuildLeftPanel();
    BuildChartPanel();
    cxSplitter1->addWidget(pnl1);
    cxSplitter1->addWidget(pnl2);
    cxSplitter1->setCollapsible(1, false);
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setSizes({PanelWidth, 1102 - PanelWidth - 8});
    resize(1102, 609);
}

TDataChartFrm::~TDataChartFrm()
{
    // The model points into a node's data set; take it away before the tree goes.
    if (m_listModel)
        m_listModel->Clear();
}

void TDataChartFrm::BuildLeftPanel()
{
    pnl1 = new QWidget(this);
    pnl1->setMaximumWidth(PanelMaxWidth); // the splitter cannot widen the panel beyond this
    auto *layout = new QVBoxLayout(pnl1);
    layout->setContentsMargins(0, 0, 0, 0);

    tv1 = new QTreeWidget(pnl1);
    tv1->setProperty("tag", 0);
    tv1->setHeaderHidden(true);
    tv1->setColumnCount(1);
    tv1->setIndentation(19);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv1->setAllColumnsShowFocus(true);
    tv1->setExpandsOnDoubleClick(false);
    tv1->setIconSize(QSize(18, 18));
    m_root = new QTreeWidgetItem(tv1);
    m_root->setText(0, RootText);
    m_root->setIcon(0, TreeIcon(IconRoot));
    QFont bold = m_root->font(0);
    bold.setBold(true);
    m_root->setFont(0, bold);
    connect(tv1, &QTreeWidget::itemDoubleClicked, this, [this] { tv1DblClick(); });
    layout->addWidget(tv1);

    m_listModel = new TDataListModel(this);
    StringGrid1 = new QTableView(pnl1);
    StringGrid1->setProperty("tag", 1);
    StringGrid1->setModel(m_listModel);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setShowGrid(true);
    StringGrid1->setWordWrap(false);
    StringGrid1->verticalHeader()->hide();
    // Every row has the same height: the view never measures rows it does not show.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    // The row numbers stay in view while the user scrolls right to DP and °F.
    new TFrozenColumn(StringGrid1);
    layout->addWidget(StringGrid1);

    // Nothing shows in the panel until the first ShowView.
    tv1->hide();
    StringGrid1->hide();
}

void TDataChartFrm::ApplyGridCaptions()
{
    const QStringList captions = DataListCaptions(PubShareInfo ? PubShareInfo->LangCode : 0, LangIniObj);
    m_listModel->SetCaptions(captions);
    // The classic widths, widened where this platform's font would cut a caption, a date or a
    // reading.
    const int widths[TDataListModel::ColumnCount] = {50, 130, 50, 50, 60, 50, 50};
    const QFontMetrics metrics(StringGrid1->font());
    const QFontMetrics headerMetrics(StringGrid1->horizontalHeader()->font());
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12;
    const int valueWidth = metrics.horizontalAdvance(QStringLiteral("-000.0")) + 12;
    for (int column = 0; column < TDataListModel::ColumnCount; ++column)
        StringGrid1->setColumnWidth(column, std::max({widths[column],
                                                      column == 1  ? dateWidth
                                                      : column > 1 ? valueWidth
                                                                   : 0,
                                                      headerMetrics.horizontalAdvance(captions[column]) + 12}));
}

void TDataChartFrm::ShowView(int tag)
{
    for (QWidget *child : {static_cast<QWidget *>(tv1), static_cast<QWidget *>(StringGrid1)})
        child->setVisible(child->property("tag").toInt() == tag);
    pnl1->layout()->activate(); // the shown view fills the panel at once, not at the next event
}

bool TDataChartFrm::HasDataSet(const QString &name) const
{
    return FindTreeNode(tv1, name) != nullptr;
}

QTreeWidgetItem *TDataChartFrm::FindTreeNode(const QTreeWidget *tree, const QString &text)
{
    QTreeWidgetItem *found = nullptr;
    if (tree)
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            FindLast(tree->topLevelItem(i), text, &found);
    return found;
}

TAnalyRec *TDataChartFrm::NodeDataSet(QTreeWidgetItem *node)
{
    if (!node || node->type() != TDataSetNode::NodeType)
        return nullptr;
    return &static_cast<TDataSetNode *>(node)->DataSet;
}

QByteArray TDataChartFrm::CurrentFileSha256() const
{
    if (!CurrentNode || CurrentNode->type() != TDataSetNode::NodeType)
        return {};
    return static_cast<const TDataSetNode *>(CurrentNode)->FileSha256;
}

void TDataChartFrm::SetCurrentFileSha256(const QByteArray &sha256)
{
    if (CurrentNode && CurrentNode->type() == TDataSetNode::NodeType)
        static_cast<TDataSetNode *>(CurrentNode)->FileSha256 = sha256;
}

QString TDataChartFrm::GeneratedSetName(const QByteArray &deviceName, const QDateTime &now)
{
    return ::GeneratedSetName(deviceName, now);
}

TAnalyRec *TDataChartFrm::CurrentDataSet()
{
    return NodeDataSet(CurrentNode);
}

const TAnalyRec *TDataChartFrm::CurrentDataSet() const
{
    return NodeDataSet(CurrentNode);
}

int TDataChartFrm::DataListRowCount() const
{
    return m_listModel->GridRowCount();
}

QString TDataChartFrm::DataListCell(int row, int col) const
{
    return m_listModel->GridCell(row, col);
}

void TDataChartFrm::RemoveNode(QTreeWidgetItem *node)
{
    if (!node || node == m_root)
        return; // the root stays whatever name a data set was given
    if (IsInSubtree(CurrentNode, node)) {
        // The data list and the chart show the data set that goes away: they must not keep
        // pointing at it.
        ClearChart();
        CurrentNode = nullptr;
    }
    delete node;
}

void TDataChartFrm::AddDataSet(const TAnalyRec &set, const QString &name)
{
    tv1->expandAll();
    const QString text = name.isEmpty() ? GeneratedSetName(set.DeviceName, QDateTime::currentDateTime()) : name;
    RemoveNode(FindTreeNode(tv1, text));

    const QString deviceName = QString::fromUtf8(set.DeviceName);
    QTreeWidgetItem *parent = FindTreeNode(tv1, deviceName);
    if (!parent) {
        parent = new QTreeWidgetItem(m_root);
        parent->setText(0, deviceName);
        parent->setIcon(0, TreeIcon(IconLogger));
    }
    auto *node = new TDataSetNode(parent);
    node->setText(0, text);
    node->setIcon(0, TreeIcon(IconDataSet));
    node->DataSet = NamedDataSet(set, text);
    TAnalyRec &own = node->DataSet;

    CurrentName = text;
    if (!own.Values.empty()) {
        FirstTime = own.Values.front().Time;
        LastTime = own.Values.back().Time;
    }
    FilterMode = false;
    CurrentNode = node;
    LoadDataSet(own);
    ComputeStatistics(own);
    UpdateTitles(own);

    tv1->expandAll();
    tv1->setFocus();
    tv1->setCurrentItem(node);
    RefreshChart();
}

void TDataChartFrm::tv1DblClick()
{
    QTreeWidgetItem *node = tv1->currentItem();
    TAnalyRec *set = NodeDataSet(node);
    if (!set || NodeLevel(node) != 2 || node->text(0) == CurrentName)
        return;
    CurrentName = node->text(0);
    FilterMode = false;
    FirstTime = set->StartTime;
    LastTime = set->EndTime;
    CurrentNode = node;
    LoadDataSet(*set);
    UpdateTitles(*set); // the statistics stored with the data set, as they are
}

void TDataChartFrm::ApplyFilter()
{
    FilterMode = true;
    if (TAnalyRec *set = CurrentDataSet()) {
        LoadDataSet(*set);
        ComputeStatistics(*set);
        UpdateTitles(*set);
    }
}

bool TDataChartFrm::ExecQuery()
{
    TFilterFrm dialog(this);
    if (DataListRowCount() > 3)
        dialog.SetRange(FirstTime, LastTime);
    if (dialog.exec() == QDialog::Accepted) {
        FilterMode = true;
        FilterStart = dialog.StartTime();
        FilterEnd = dialog.EndTime();
        ApplyFilter();
        return true;
    }
    FilterMode = false;
    return false;
}
