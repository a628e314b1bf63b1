/*
 * Sets up and drives the main window. It creates the shared objects PubShareInfo, LangIniObj and
 * StdParaObj and the exchange driver, applies language texts and bar styles to the actions, and
 * forwards the user's actions to the driver, the data view, the setup dialog and the calibration
 * window. As the driver's host it turns driver requests into message boxes, status text, cursors,
 * a port choice and new data sets in the view. When FormCreate fails, m_startFailed makes showing
 * and closing skip the driver. The destructor removes the calibration window, then the view, then
 * stops the driver's timer and frees the shared objects this window owns.
 */
#include "uMain.h"

#include "uAbout.h"
#include "uBusyCursor.h"
#include "uHelpFrm.h"
#include "uLangIniObj.h"
#include "uMainStyle.h"
#include "uMessageHint.h"
#include "uPdfViewer.h"
#include "uPubShareInfo.h"
#include "uSelectPort.h"
#include "uStdParaObj.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <exception>

namespace {

int LangCode()
{
    // Before the shared info exists the language code is 0.
    return PubShareInfo ? PubShareInfo->LangCode : 0;
}

QIcon Image(const char *name)
{
    // Icons come from the program's resources as SVG; "sta_connected" becomes
    // ":/zr907/images/sta_connected.svg".
    return QIcon(QStringLiteral(":/zr907/images/%1.svg").arg(QLatin1String(name)));
}

} // namespace

// --- creation --------------------------------------------------------------------------------------

TMainFrm::TMainFrm(const QString &exeName, std::unique_ptr<BridgeLibrary> bridges, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainFrm"));
    // Actions, menus and the status bar must exist before FormCreate, which writes texts and
    // states into them.
    CreateActions();
    CreateMenus();
    CreateStatusBar();
    m_startFailed = !FormCreate(exeName, std::move(bridges));
}

bool TMainFrm::FormCreate(const QString &exeName, std::unique_ptr<BridgeLibrary> bridges)
{
    // The shared objects live exactly as long as the main window; another window already
    // holding them is as fatal as failing to make them.
    const bool taken = PubShareInfo || LangIniObj || StdParaObj;
    if (!taken) {
        // Set before anything is created, so a failure part-way still frees whatever was already
        // made.
        m_ownsGlobals = true;
        try {
            PubShareInfo = new TPubShareInfo(exeName);
            LangIniObj = new TLangIniObj(PubShareInfo);
            m_driver = std::make_unique<TExchangeDriver>(this, std::move(bridges));
            StdParaObj = new TStdParaObj(PubShareInfo);
        } catch (const std::exception &) {
            // Any exception leaves the driver empty, which the check below treats as failure;
            // objects already made are freed there.
            m_driver.reset();
        }
    }
    if (taken || !m_driver || !StdParaObj) {
        ::ShowMessageBox(LangIniObj ? LangIniObj->StartError : QStringLiteral("Hint message not exist"), true);
        if (m_ownsGlobals)
            FreeGlobals();
        return false;
    }

    // Texts are loaded before ApplyTexts and ApplyReportTexts read them.
    LangIniObj->Load();
    // The data view is created lazily by ShowDataView.
    ChartView = nullptr;
    ApplyTexts();
    ApplyReportTexts();
    ApplyBarStyle(PubShareInfo->InterFaceCode);
    SetLinked(false);
    UpdateActions();
    m_driver->RxBuffer.clear();
    m_driver->Attempts = 0;

    resize(1100, 700);
    m_driver->Announce = true;
    m_driver->FactoryBuild = PubShareInfo->FactoryBuild;
    // The file choosers, URL opener and PDF-viewer test are reached through these members;
    // actHelpExecute checks each one is set before calling it.
    ChooseSaveFile = [this](const QString &folder, const QString &name) { return ChooseSaveFileDialog(folder, name); };
    ChooseOpenFile = [this](const QString &folder) { return ChooseOpenFileDialog(folder); };
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    PdfViewerKnown = [] { return DesktopHasPdfViewer(); };
    return true;
}

void TMainFrm::FreeGlobals()
{
    // The driver is released first, before the shared objects that were created ahead of it.
    m_driver.reset();
    delete LangIniObj;
    LangIniObj = nullptr;
    delete PubShareInfo; // writes sys.ini
    PubShareInfo = nullptr;
    delete StdParaObj;
    StdParaObj = nullptr;
    m_ownsGlobals = false;
}

TMainFrm::~TMainFrm()
{
    // The calibration window reads the shared objects and this window's view: it goes first.
    delete FastOffsetFrm.data();
    // The view's data sets and widgets go before the objects they read.
    delete ChartView;
    ChartView = nullptr;
    // The timer is stopped here; the driver object itself goes with FreeGlobals when this window
    // owns it.
    if (m_driver)
        m_driver->tmr1.stop();
    if (m_ownsGlobals)
        FreeGlobals();
}

// --- texts, styles, action states ------------------------------------------------------------------

void TMainFrm::SetActionText(QAction *action, const QString &caption, const QString &hint)
{
    action->setText(caption);
    // An empty hint falls back to the caption, for both the tooltip and the status bar.
    const QString tip = hint.isEmpty() ? caption : hint;
    action->setToolTip(tip);
    action->setStatusTip(tip);
}

void TMainFrm::PressLanguageButton()
{
    QAction *pressed = nullptr;
    // Each language action carries its code in data(). The one matching the running language is
    // checked and all others are unchecked, so with no match none is checked.
    for (QAction *button : {memLangcn, memLangTw, memLangEng})
        if (button->data().toInt() == LangCode())
            pressed = button;
    for (QAction *button : {memLangcn, memLangTw, memLangEng})
        button->setChecked(button == pressed);
}

void TMainFrm::ApplyTexts()
{
    const TLangIniObj &lang = *LangIniObj;
    // An unknown language code leaves the language captions as they were.
    switch (LangCode()) {
    case LangEnglish:
        memLangcn->setText(QStringLiteral("Chinese Simplified"));
        memLangTw->setText(QStringLiteral("Chinese Traditional"));
        memLangEng->setText(QStringLiteral("EngLish"));
        break;
    case LangSimplifiedChinese:
    case LangTraditionalChinese:
        memLangcn->setText(QString::fromUtf8("简体中文"));
        memLangTw->setText(QString::fromUtf8("繁體中文"));
        memLangEng->setText(QStringLiteral("EngLish"));
        break;
    default:
        break;
    }

    PressLanguageButton();
    // Cleared first, so a language without a help file leaves it empty, which sends F1 to the
    // built-in manual.
    HelpFile.clear();
    switch (LangCode()) {
    case LangTraditionalChinese:
        actFastOffSet->setText(QString::fromUtf8("快速校準"));
        break;
    case LangEnglish:
        actFastOffSet->setText(QStringLiteral("Fast Calibration"));
        break;
    case LangSimplifiedChinese:
        actFastOffSet->setText(QString::fromUtf8("快速校准"));
        break;
    default:
        break;
    }
    if (const QString helpName = TAppPaths::HelpFileName(LangCode()); !helpName.isEmpty())
        HelpFile = PubShareInfo->HelpDir + helpName;
    actFastOffSet->setToolTip(actFastOffSet->text());

    SetActionText(actOpen, lang.actOpen, lang.actOpenHint);
    SetActionText(actSave, lang.actSave, lang.actSaveHint);
    SetActionText(actPrint, lang.actPrint, QString());
    SetActionText(actPrtView, lang.actPrtView, QString());
    SetActionText(actExport, lang.actExPort, lang.actExPortHint);
    SetActionText(actExpBMP, lang.actExpBMP, lang.actExpBMPHint);
    SetActionText(actConn, lang.actConn, QString());
    SetActionText(actDisConn, lang.actDisConn, QString());
    SetActionText(actSetup, lang.actSetup, lang.actSetupHint);
    SetActionText(actDownLoad, lang.actDownLoad, lang.actDownLoadHint);
    SetActionText(actDelete, lang.actDelete, lang.actDeletehint);
    SetActionText(actFileList, lang.actFileList, QString());
    SetActionText(actDataList, lang.actDataList, QString());
    SetActionText(actQuery, lang.actQuery, QString());
    SetActionText(actAbout, lang.actAbout, QString());
    SetActionText(actHelp, lang.actHelp, QString());
    SetActionText(actQuit, lang.actQuit, QString());
    SetActionText(actOriginal, lang.actOrigianl, QString());
    SetActionText(actPrintSetup, lang.actPrintSetup, QString());
    SetActionText(actRestoryFact, lang.actRestoryFact, QString());

    menuFile->setTitle(lang.mFile);
    memExport->setText(lang.mExPort);
    memBMP->setText(lang.mExpBmp);
    menuCommunction->setTitle(lang.mComm);
    menuView->setTitle(lang.mView);
    menuAbout->setTitle(lang.mAbout);
    memOriginalImage->setText(lang.mOrigina);
    memLang->setTitle(lang.mLang);
    mInterFace->setTitle(lang.mInterFace);
    mClass_tyle->setText(lang.mClass_tyle);
    mFlat_Style->setText(lang.mFlat_Style);
    mXp_Style->setText(lang.mXp_Style);
    mOffice_Style->setText(lang.mOffice_Style);

    staCompanyHint->setText(lang.ZRCopyright);
    stahelpHint->setText(lang.HelpHint);
    setWindowTitle(lang.SoftCaption);
    const bool open = m_driver && m_driver->ComPort1.IsOpen();
    // A null text leaves the connection label as it is.
    const QString state = open ? LangText("Connected", "已连接", "已連接") : LangText("DisConn", "断开", "斷開");
    if (!state.isNull())
        staConnHint->setText(state);
}

void TMainFrm::ApplyBarStyle(int code)
{
    // Only codes 0 to 3 are applied; any other code keeps the current style and check marks.
    if (code < 0 || code > 3)
        return;
    setStyleSheet(BarStyleSheet(code));
    for (QAction *button : {mClass_tyle, mFlat_Style, mXp_Style, mOffice_Style})
        button->setChecked(button->data().toInt() == code);
}

void TMainFrm::memLangcnClick(QAction *button)
{
    // Only the language of the next start changes. PressLanguageButton still checks the running
    // language, so the marks do not move to the chosen one.
    PubShareInfo->NextLangCode = button->data().toInt();
    const QString text = LangText("The language switching,the next time you start after effect",
                                  "语言切换,下次启动后生效!", "語言切換,下次啟動後生效!");
    if (!text.isNull())
        ::ShowMessageBox(text, false);
    PressLanguageButton();
}

void TMainFrm::mClass_tyleClick(QAction *button)
{
    PubShareInfo->InterFaceCode = button->data().toInt();
    ApplyBarStyle(PubShareInfo->InterFaceCode);
}

void TMainFrm::SetLinked(bool linked)
{
    m_driver->Linked = linked;
}

bool TMainFrm::Linked() const
{
    // False while no driver exists, for example after a failed start.
    return m_driver && m_driver->Linked;
}

void TMainFrm::UpdateActions()
{
    m_driver->RefreshLinkActions();
}

void TMainFrm::ApplyLinkActions(const TLinkActions &actions)
{
    actExport->setEnabled(actions.ExportEnabled);
    actExpBMP->setEnabled(actions.ExportEnabled);
    actConn->setEnabled(actions.ConnEnabled);
    actConn->setVisible(actions.ConnVisible);
    actDisConn->setVisible(actions.DisConnVisible);
    // Every action in this list needs a link, so they are all enabled or disabled together.
    for (QAction *action : {actDisConn, actSetup, actDownLoad, actDelete, actRestoryFact, actFastOffSet})
        action->setEnabled(actions.LinkedEnabled);
}

void TMainFrm::SuspendActions(bool suspended)
{
    m_suspended = suspended;
    // The bars grey out as well, so the user sees why nothing answers. The view takes no input
    // either: a data set loading into it when the download lands would be overwritten mid-way.
    menuBar()->setEnabled(!suspended);
    dxToolBar->setEnabled(!suspended);
    if (ChartView)
        ChartView->setEnabled(!suspended);
}

// --- showing and closing ---------------------------------------------------------------------------

void TMainFrm::showEvent(QShowEvent *event)
{
    if (PubShareInfo && !m_startFailed) {
        // Factory mode is read again at every showing, so the calibration action appears or hides
        // to match it.
        PubShareInfo->UpdateFactoryMode();
        actFastOffSet->setVisible(PubShareInfo->FactoryMode);
    }
    QMainWindow::showEvent(event);
}

void TMainFrm::closeEvent(QCloseEvent *event)
{
    if (!m_startFailed) {
        const QString question = LangText("Are you sure exit program ?", "确定要退出程序吗 ?", "確定要退出程式嗎 ?");
        // Cancelling keeps the window open. When the language has no text for the question, the
        // window closes without asking.
        if (!question.isNull() && ::ShowMessageBox(question, true) != TMessageHintFrm::ResultOk) {
            event->ignore();
            return;
        }
        // Whatever exchange is under way ends here: no resend, no message after the user left.
        m_driver->AbortExchange();
        if (IsPortPresent())
            m_driver->ComPort1.Close();
    }
    // After a failed start the window closes at once, without asking and without touching the
    // driver.
    event->accept();
}

bool TMainFrm::IsPortPresent() const
{
    return m_driver && m_driver->IsPortPresent(m_driver->PortName);
}

void TMainFrm::ShowPortError()
{
    m_driver->ShowPortError();
}

// --- the data/chart view ---------------------------------------------------------------------------

void TMainFrm::ShowDataView(int tag)
{
    if (!ChartView) {
        // The view is made on first use, takes the current suspended state and becomes the central
        // widget.
        ChartView = new TDataChartFrm(this, this);
        ChartView->setObjectName(QStringLiteral("ChartView"));
        ChartView->setEnabled(!m_suspended);
        setCentralWidget(ChartView);
        AttachReportAction();
    }
    ChartView->ShowView(tag);
}

void TMainFrm::CloseChartView()
{
    if (!ChartView)
        return;
    // LangTextOrEnglish always yields a text, so this question is always asked.
    const QString question =
        LangTextOrEnglish("Are you Sure to Close TChart form ? ", "确定要关闭图表窗口吗？", "確定要關閉圖表視窗嗎？");
    if (::ShowMessageBox(question, true) != TMessageHintFrm::ResultOk)
        return;
    // This is usually reached from a button of the view itself: it is taken out of the window
    // now and destroyed once that button's handler has returned.
    TDataChartFrm *view = ChartView;
    ChartView = nullptr;
    takeCentralWidget();
    view->hide();
    view->deleteLater();
}

void TMainFrm::RefreshChart()
{
    if (ChartView)
        ChartView->RefreshChart();
    // Pending events are processed here so the chart repaint happens before the caller continues.
    QCoreApplication::processEvents();
}

void TMainFrm::SetCursorReadout(const QString &dateText, const QString &valuesText)
{
    stadateHint->setText(dateText);
    StaDataHint->setText(valuesText);
}

void TMainFrm::NudgeWidth()
{
    // Growing and then shrinking by one pixel forces a new layout while ending at the same size.
    resize(width() + 1, height());
    resize(width() - 1, height());
}

// --- actions ---------------------------------------------------------------------------------------

void TMainFrm::actSetupExecute()
{
    if (!IsPortPresent()) {
        ShowPortError();
        return;
    }
    // Without a link, or without a factory for the dialog, the action does nothing.
    if (!m_driver->Linked || !MakeSetupDialog)
        return;
    // Made afresh at every opening, so every field starts empty, and destroyed at closing.
    std::unique_ptr<TSetupDialogBase> dialog(MakeSetupDialog(this));
    if (!dialog)
        return;
    const QString prefix = LangText("Device Setup: ", "设备设置: ", "設備設置: ");
    if (!prefix.isNull())
        dialog->setWindowTitle(prefix + m_driver->Cmd.DeviceInfo.DeviceName);
    m_driver->Ready = true;
    // m_setupDialog is set only while exec() runs, so SetupDialog returns null outside that time.
    m_setupDialog = dialog.get();
    dialog->exec();
    m_setupDialog = nullptr;
    dialog.reset();
    RefreshChart();
}

ISetupDialogLink *TMainFrm::SetupDialog()
{
    // Once closed (by the user or by an accepted restore) the dialog takes no more write-backs,
    // although its exec() has not returned yet.
    return m_setupDialog && m_setupDialog->isVisible() ? m_setupDialog : nullptr;
}

void TMainFrm::actQueryExecute()
{
    // ShowDataView makes sure the view exists before ExecQuery is called on it.
    ShowDataView(1);
    ChartView->ExecQuery();
    RefreshChart();
}

void TMainFrm::actOriginalExecute()
{
    if (ChartView)
        ChartView->UndoAllZoom();
}

void TMainFrm::actAboutExecute()
{
    {
        // The inner scope destroys the About box before the chart is refreshed.
        TAboutBoxFrm about(this);
        about.exec();
    }
    RefreshChart();
}

void TMainFrm::actHelpExecute()
{
    // The PDF in the desktop's viewer. Without a viewer (none registered for PDF files, where
    // xdg-open would start and show nothing; or openUrl failing when xdg-open is missing or
    // refuses), without the PDF, or in a language that has none, the program shows the Markdown
    // manual itself, so F1 always helps.
    if (!HelpFile.isEmpty() && QFileInfo::exists(HelpFile) && PdfViewerKnown && PdfViewerKnown() && OpenUrl &&
        OpenUrl(QUrl::fromLocalFile(HelpFile)))
        return;
    // The help window deletes itself on close. A new one is made whenever HelpWindow holds none,
    // otherwise the open one is brought forward.
    if (!HelpWindow) {
        HelpWindow = new THelpFrm(PubShareInfo->HelpDir + TAppPaths::ManualFileName(LangCode()),
                                  LangIniObj ? LangIniObj->actHelp : QString(), this);
        HelpWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    HelpWindow->show();
    HelpWindow->raise();
    HelpWindow->activateWindow();
}

void TMainFrm::actRestoryFactExecute()
{
    // Restoring factory settings needs both a link and the driver's Ready state, which
    // actSetupExecute sets.
    if (m_driver->Linked && m_driver->Ready)
        m_driver->actRestoryFactExecute();
}

void TMainFrm::actFastOffSetExecute()
{
    // One calibration window at a time; pressing again brings the open one forward.
    if (!FastOffsetFrm && CreateFastOffsetFrm)
        FastOffsetFrm = CreateFastOffsetFrm(this);
    if (!FastOffsetFrm)
        return;
    FastOffsetFrm->show();
    FastOffsetFrm->raise();
    FastOffsetFrm->activateWindow();
}

// --- IExchangeHost ---------------------------------------------------------------------------------

ICalibrationLink *TMainFrm::CalibrationWindow()
{
    // Null when no calibration window is open or when it does not implement the calibration link.
    return dynamic_cast<ICalibrationLink *>(FastOffsetFrm.data());
}

int TMainFrm::ShowMessageBox(const QString &text, bool withCancel)
{
    return ::ShowMessageBox(text, withCancel);
}

void TMainFrm::ShowStatus(const QString &text)
{
    ::ShowStatus(text);
}

void TMainFrm::ShowProgress(const QString &text, int position)
{
    ::ShowProgress(text, position);
}

void TMainFrm::HideStatus()
{
    ::HideStatus();
}

void TMainFrm::SetBusyCursor()
{
    ::SetBusyCursor();
}

void TMainFrm::SetNormalCursor()
{
    ::SetNormalCursor();
}

void TMainFrm::AddDownloadedDataSet(const TAnalyRec &dataSet)
{
    ShowDataView(0);
    // Downloads open the view with tag 0 and are added with an empty name.
    ChartView->AddDataSet(dataSet, QString());
}

bool TMainFrm::ChoosePort(const QStringList &ports, QString *chosen)
{
    // The port chooser is made once and reused; each call refreshes its list of ports.
    if (!m_selectPort)
        m_selectPort = new TSelectPortFrm(this);
    m_selectPort->SetPorts(ports);
    const bool ok = m_selectPort->exec() == QDialog::Accepted;
    // The chosen port is written only when the user pressed OK and the caller passed somewhere to
    // write it.
    if (ok && chosen)
        *chosen = m_selectPort->cbb1->currentText();
    return ok;
}

void TMainFrm::ShowConnectionState(bool connected, const QString &statusText, const QString &caption)
{
    staConnImage->setPixmap(Image(connected ? "sta_connected" : "sta_disconnected").pixmap(16, 16));
    // A null status text leaves the label as it is; the icon and the title are always updated.
    if (!statusText.isNull())
        staConnHint->setText(statusText);
    setWindowTitle(caption);
}
