#pragma once

#include "uDataStatistics.h"
#include "uZR907PubFunc.h"

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QCPGraph;
class QCPItemStraightLine;
class QCPLayer;
class QCPPainter;
class QCPRange;
class QCPTextElement;
class QCustomPlot;
class QFrame;
class QLabel;
class QMouseEvent;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataListModel;

// What the view needs of the main window.
class IChartViewHost
{
public:
    virtual ~IChartViewHost() = default;
    // The two status bar panels under the chart cursor: stadateHint and StaDataHint.
    virtual void SetCursorReadout(const QString &dateText, const QString &valuesText) = 0;
    // The chart's btnClose: the main window's CloseChartView (question, then destroy).
    virtual void CloseChartView() = 0;
    // UpdateTitles' last step: nudge the main window's width by one pixel and back.
    virtual void NudgeWidth() = 0;
};

// The data/chart view that fills the main window: on the left the file list (every loaded data
// set, grouped by logger) or the data list (the samples of the current data set), on the right
// the chart of the current data set with its statistics.
class TDataChartFrm : public QWidget
{
    Q_OBJECT
public:
    // host may be null (then the read-out, the close button and the width nudge reach nobody).
    explicit TDataChartFrm(IChartViewHost *host, QWidget *parent = nullptr);
    ~TDataChartFrm() override;

    // --- left panel (data views) ---
    static constexpr int PanelWidth = 310;
    static constexpr int PanelMaxWidth = 500;
    static inline const QString RootText = QStringLiteral("Log Files");

    void ShowView(int tag); // 0 file list (tv1), 1 data list (StringGrid1)
    bool HasDataSet(const QString &name) const;
    // The last node in depth-first order whose text is exactly text, or null.
    static QTreeWidgetItem *FindTreeNode(const QTreeWidget *tree, const QString &text);
    void AddDataSet(const TAnalyRec &set, const QString &name); // name empty: generated
    // The generated name of a fresh download: DeviceName_yyyyMMdd_hhmmss.log.
    static QString GeneratedSetName(const QByteArray &deviceName, const QDateTime &now);
    void ApplyFilter();
    // actQuery's body after ShowDataView(1): the query dialog, Filter/Cancel handling.
    // Returns true when the user pressed Filter.
    bool ExecQuery();
    // The double-click on the file list: makes the selected data-set node current.
    void tv1DblClick();
    // The current data set (the node's own copy) or nullptr. Save/Export use it.
    TAnalyRec *CurrentDataSet();
    const TAnalyRec *CurrentDataSet() const;
    int DataListRowCount() const;                 // the n + 2 invariant
    QString DataListCell(int row, int col) const; // text of a cell as the grid shows it
    TDataListModel *DataListModel() const { return m_listModel; }
    // The SHA-256 of the file the current data set was opened from or last saved to (its
    // report names it); empty for one never saved, such as a fresh download.
    QByteArray CurrentFileSha256() const;
    void SetCurrentFileSha256(const QByteArray &sha256);
    // The data set a data-set node owns, or null for the root and the logger nodes.
    static TAnalyRec *NodeDataSet(QTreeWidgetItem *node);

    QString CurrentName;
    bool FilterMode = false;
    TDateTime FilterStart = 0, FilterEnd = 0, FirstTime = 0, LastTime = 0;
    QTreeWidgetItem *CurrentNode = nullptr;

    // --- chart ---
    void ClearChart();
    void LoadDataSet(TAnalyRec &set);
    void ComputeStatistics(TAnalyRec &set);
    void UpdateTitles(const TAnalyRec &set);
    void UndoAllZoom();
    void ResetAxes();
    void SetCursorActive(bool on);
    void RefreshChart(); // repaint (replot) the chart
    bool FindSampleInMinute(TDateTime moment, TAnalyValueRec *sample) const;

    // The points of the chart, one entry per plotted sample: the integer tenths the statistics
    // use and the times, plus each point's index in the data set (its X value).
    const TPlotArrays &PlotArrays() const { return m_plot; }
    const std::vector<int> &PlotIndexes() const { return m_plotIndex; }
    QString ChartTitle() const;
    QString ChartSubTitle() const;
    QCPGraph *Series(int tag) const; // 1..5 as the check boxes' tags
    QCheckBox *SeriesBox(int tag) const;
    int ZoomDepth() const { return static_cast<int>(m_zoomHistory.size()); }
    // Zooms the bottom axis to the plot's pixel columns left..right, as a zoom rectangle does.
    void ZoomToPixels(int left, int right);
    // Moves the cursor to point k of Series1 and shows the read-out, as a snap does.
    void SnapCursorTo(int k);
    // Padding of the subtitle's columns: name and value widths per language.
    static void SubTitleWidths(int langCode, int *nameWidth, int *valueWidth);

    QCustomPlot *Chart1 = nullptr;
    QTreeWidget *tv1 = nullptr;
    QTableView *StringGrid1 = nullptr;

    QWidget *pnl1 = nullptr;
    QSplitter *cxSplitter1 = nullptr;
    QWidget *pnl2 = nullptr;
    QFrame *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *btnOrg = nullptr, *btnZoom = nullptr, *btnUnZoom = nullptr, *btnRefesh = nullptr, *btnClose = nullptr;
    QCheckBox *chkC = nullptr, *chkRh = nullptr, *chkDp = nullptr, *chkPha = nullptr, *ChkF = nullptr;
    QCheckBox *chkSelAll = nullptr, *chkViewTips = nullptr;
    QLabel *lblC = nullptr, *lblRh = nullptr, *lblDp = nullptr, *lblPha = nullptr, *lblF = nullptr;
    QLabel *ReadoutLabel = nullptr;
    QCPGraph *Series1 = nullptr, *Series2 = nullptr, *Series3 = nullptr, *Series4 = nullptr, *Series5 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TAxisCaptionPainter;

    void BuildLeftPanel();
    void BuildChartPanel();
    void BuildChart();
    void ApplyHints();
    void ApplyGridCaptions();
    void OnSeriesBoxClicked(int tag);
    void OnSelAllClicked();
    void OnChartMouseMove(QMouseEvent *event);
    void OnChartMousePress(QMouseEvent *event);
    void OnZoomRectAccepted(const QRect &rect, QMouseEvent *event);
    void ShowReadout(int k);
    void HideReadout();
    void DrawAxisCaptions(QCPPainter *painter);
    void LoadCurrentNode(QTreeWidgetItem *node, bool recompute);
    void RemoveNode(QTreeWidgetItem *node);
    int NearestPoint(double x) const;
    void FitBottomAxis();

    IChartViewHost *m_host = nullptr;
    TDataListModel *m_listModel = nullptr;
    QTreeWidgetItem *m_root = nullptr;
    QCPTextElement *m_title = nullptr;
    QCPTextElement *m_subTitle = nullptr;
    QCPLayer *m_cursorLayer = nullptr;
    QCPItemStraightLine *m_cursorLine = nullptr;
    bool m_cursorActive = false;
    int m_cursorPoint = -1;
    TPlotArrays m_plot;
    std::vector<int> m_plotIndex;
    std::vector<std::pair<double, double>> m_zoomHistory; // bottom axis ranges before each zoom
};
