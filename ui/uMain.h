#pragma once

#include "uDataChart.h"
#include "uExchangeDriver.h"
#include "uExchangeHost.h"
#include "uSetupDialogBase.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPrinter;
class QToolBar;
class QUrl;
class THelpFrm;
class TSelectPortFrm;

// The program's only top-level window. It makes the process-wide objects when it is created
// and frees them when it goes, owns the exchange with the logger, the actions behind every
// menu entry and toolbar button, the status bar and, while it exists, the data/chart view.
class TMainFrm : public QMainWindow, public IExchangeHost, public IChartViewHost
{
    Q_OBJECT
public:
    // exeName: the program's full path; empty means the running executable. Tests pass a path
    // in a folder of their own, which then holds SystemIni/, data/ and Help/. bridges: where
    // the USB bridges are looked for; null means the system's (and ZR907_EXTRA_BRIDGES).
    explicit TMainFrm(const QString &exeName = QString(), std::unique_ptr<BridgeLibrary> bridges = nullptr,
                      QWidget *parent = nullptr);
    ~TMainFrm() override;

    // True when the shared objects could not be made: the StartError text has been shown and
    // the window must not be used (the program ends).
    bool StartFailed() const { return m_startFailed; }

    // --- operations other windows call ----------------------------------------------------
    void ShowDataView(int tag);
    void CloseChartView() override;
    void RefreshChart();
    void UpdateActions();
    void SetLinked(bool linked);
    bool Linked() const;
    void ApplyTexts();
    void SetActionText(QAction *action, const QString &caption, const QString &hint);
    void ApplyBarStyle(int code);
    bool IsPortPresent() const;
    void ShowPortError();

    // --- IExchangeHost ------------------------------------------------------------------------
    int ShowMessageBox(const QString &text, bool withCancel) override;
    void ShowStatus(const QString &text) override;
    void ShowProgress(const QString &text, int position) override;
    void HideStatus() override;
    void SetBusyCursor() override;
    void SetNormalCursor() override;
    void ApplyLinkActions(const TLinkActions &actions) override;
    void SuspendActions(bool suspended) override;
    ISetupDialogLink *SetupDialog() override;
    ICalibrationLink *CalibrationWindow() override;
    void AddDownloadedDataSet(const TAnalyRec &dataSet) override;
    bool ChoosePort(const QStringList &ports, QString *chosen) override;
    void ShowConnectionState(bool connected, const QString &statusText, const QString &caption) override;

    // --- IChartViewHost -----------------------------------------------------------------------
    void SetCursorReadout(const QString &dateText, const QString &valuesText) override;
    void NudgeWidth() override;

    bool ActionsSuspended() const { return m_suspended; }
    TExchangeDriver *Driver() { return m_driver.get(); }

    // The file dialogs of Save and Open, replaceable so that tests can answer them. Each
    // returns the chosen path, or an empty text when the user cancelled.
    std::function<QString(const QString &folder, const QString &proposedName)> ChooseSaveFile;
    std::function<QString(const QString &folder)> ChooseOpenFile;
    // Opens a document with the desktop's viewer (the help PDF).
    std::function<bool(const QUrl &url)> OpenUrl;
    // Whether the desktop names a viewer for PDF files (DesktopHasPdfViewer); F1 hands the help
    // PDF to OpenUrl only then.
    std::function<bool()> PdfViewerKnown;
    // Makes the device setup dialog for Setup; set by the program (the dialog lives in a layer
    // above this one). Without it Setup opens nothing.
    std::function<TSetupDialogBase *(TMainFrm *mainFrm)> MakeSetupDialog;

    // Reads a *.log file into the file list as Open does after its dialog (also for files
    // given on the command line, as the desktop does when a data file is opened).
    void OpenDataFile(const QString &path);

    QString HelpFile;
    // The program's own help window while it is open (F1 without a PDF viewer).
    QPointer<THelpFrm> HelpWindow;
    TDataChartFrm *ChartView = nullptr;

    // Makes the fast calibration window, owned by this window; the device configuration layer
    // provides it and the program wires it in (without it actFastOffSet opens nothing). The
    // window destroys itself when closed, which clears FastOffsetFrm.
    std::function<QWidget *(TMainFrm *)> CreateFastOffsetFrm;
    QPointer<QWidget> FastOffsetFrm;

    // The actions, named as in the action list.
    QAction *actOpen, *actSave, *actPrint, *actPrtView, *actExport, *actExpBMP, *actConn, *actDisConn, *actSetup,
        *actDownLoad, *actDelete, *actFileList, *actDataList, *actQuery, *actAbout, *actHelp, *actQuit, *actOriginal,
        *actPrintSetup, *actRestoryFact, *actFastOffSet;
    // The trip report of the current data set (File menu, toolbar, chart panel).
    QAction *actReport = nullptr;

    QToolBar *dxToolBar;
    QMenu *menuFile, *menuCommunction, *menuView, *menuAbout, *memLang, *mInterFace;
    // Menu entries with captions of their own.
    QAction *memExport, *memBMP, *memOriginalImage;
    QAction *memLangcn, *memLangTw, *memLangEng;                    // tags 2052, 1028, 1033
    QAction *mClass_tyle, *mFlat_Style, *mXp_Style, *mOffice_Style; // tags 0..3
    QActionGroup *LangGroup, *StyleGroup;

    QLabel *stahelpHint, *staConnHint, *stadateHint, *StaDataHint, *staCompanyHint;
    QLabel *staConnImage; // the connection glyph beside staConnHint

    // The action handlers; public so tests can drive the window as the user does.
    void actOpenExecute();
    void actSaveExecute();
    void actSetupExecute();
    void actQueryExecute();
    void actOriginalExecute();
    void actAboutExecute();
    void actHelpExecute();
    void actRestoryFactExecute();
    void actFastOffSetExecute();
    void memLangcnClick(QAction *button);
    void mClass_tyleClick(QAction *button);
    void actReportExecute();

    // Export and print (uMainExport.cpp).
    void ExportDataList(); // actExport
    void actExpBMPExecute();
    void actPrintExecute();
    void actPrintSetupExecute();
    void actPrtViewExecute();
    // The printer that print, print setup and the preview share; print setup's choices stay.
    QPrinter *Printer();
    // The save dialog of the exports, replaceable so that tests can answer it: the filters,
    // the folder and the proposed name in; the chosen path (empty when the user cancelled)
    // and the index of the chosen filter out.
    std::function<QString(const QStringList &filters, const QString &folder, const QString &proposedName,
                          int *filterIndex)>
        ChooseExportFile;
    // The print dialog of actPrintSetup, replaceable likewise; true when the user confirmed.
    std::function<bool(QPrinter *printer)> ExecPrintDialog;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool FormCreate(const QString &exeName, std::unique_ptr<BridgeLibrary> bridges);
    void FreeGlobals();
    void CreateActions();
    void CreateMenus();
    void CreateStatusBar();
    QAction *MakeAction(const char *name, const char *image);
    void Bind(QAction *action, std::function<void()> handler);
    void PressLanguageButton();
    QString ChooseSaveFileDialog(const QString &folder, const QString &proposedName);
    QString ChooseOpenFileDialog(const QString &folder);
    QString DataFolder() const;
    QString ChooseExportFileDialog(const QStringList &filters, const QString &folder, const QString &proposedName,
                                   int *filterIndex);
    QString ChooseExport(const QStringList &filters, const QString &folder, int *filterIndex);
    // The next bitmap's dialog opens in the folder of writtenPath, a file just written whole.
    void RememberExportFolder(const QString &writtenPath);
    void PrintChartNow();
    void ApplyReportTexts();
    void UpdateReportAction();
    void AttachReportAction();

    std::unique_ptr<TExchangeDriver> m_driver;
    TSelectPortFrm *m_selectPort = nullptr;
    TSetupDialogBase *m_setupDialog = nullptr; // while Setup shows it
    bool m_startFailed = false;
    bool m_suspended = false;
    bool m_ownsGlobals = false;
    std::shared_ptr<QPrinter> m_printer; // made on first use
    QString m_exportFolder;              // where the last export was written: the bitmap's dialog opens there
};
