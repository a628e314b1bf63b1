// The main window's bars: the actions with their images and shortcuts, the menu bar, the
// toolbar groups and the status bar panels.
#include "uMain.h"

#include "uPubShareInfo.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Icons come from the SVG resources, named without folder or extension: "act_open" gives
// ":/zr907/images/act_open.svg".
QIcon Image(const char *name)
{
    return QIcon(QStringLiteral(":/zr907/images/%1.svg").arg(QLatin1String(name)));
}

// A status bar panel: fixed width (0: takes the rest of the bar), framed by the bar style.
QLabel *Panel(QWidget *parent, const char *name, int width, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("panel", true);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

} // namespace

// Every action handler goes through here, so the check runs at trigger time, not at binding time;
// m_startFailed blocks a click or shortcut just as m_suspended does. The handler is moved into the
// lambda and lives as long as the connection.
void TMainFrm::Bind(QAction *action, std::function<void()> handler)
{
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        // During a download nothing the user starts may run.
        if (!m_suspended && !m_startFailed)
            handler();
    });
}

// Actions are owned by the window. A null image leaves the action without an icon, as for
// actOriginal, actPrintSetup, actRestoryFact, actFastOffSet, actArchive, actAuditTrail and
// actArchiveOn, none of which are on the toolbar.
QAction *TMainFrm::MakeAction(const char *name, const char *image)
{
    auto *action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    if (image)
        action->setIcon(Image(image));
    addAction(action); // shortcuts work anywhere in the window
    return action;
}

// Must run before CreateMenus, which adds these pointers to the menus and the toolbar. Captions
// are not set here, apart from the fixed English text of actFastOffSet.
void TMainFrm::CreateActions()
{
    actOpen = MakeAction("actOpen", "act_open");
    actSave = MakeAction("actSave", "act_save");
    actPrint = MakeAction("actPrint", "act_print");
    actPrtView = MakeAction("actPrtView", "act_prtview");
    actExport = MakeAction("actExport", "act_export");
    actExpBMP = MakeAction("actExpBMP", "act_expbmp");
    actConn = MakeAction("actConn", "act_conn");
    actDisConn = MakeAction("actDisConn", "act_disconn");
    actSetup = MakeAction("actSetup", "act_setup");
    actDownLoad = MakeAction("actDownLoad", "act_download");
    actDelete = MakeAction("actDelete", "act_delete");
    actFileList = MakeAction("actFileList", "act_filelist");
    actDataList = MakeAction("actDataList", "act_datalist");
    actQuery = MakeAction("actQuery", "act_query");
    actAbout = MakeAction("actAbout", "act_about");
    actHelp = MakeAction("actHelp", "act_help");
    actQuit = MakeAction("actQuit", "act_quit");
    actOriginal = MakeAction("actOriginal", nullptr);
    actPrintSetup = MakeAction("actPrintSetup", nullptr);
    actRestoryFact = MakeAction("actRestoryFact", nullptr);
    actFastOffSet = MakeAction("actFastOffSet", nullptr);
    actReport = MakeAction("actReport", "act_report");
    CreateLiveActions();
    actArchive = MakeAction("actArchive", nullptr);
    actAuditTrail = MakeAction("actAuditTrail", nullptr);
    actArchiveOn = MakeAction("actArchiveOn", nullptr);
    actArchiveOn->setCheckable(true);
    // Starts hidden, so the communication menu and the toolbar show only actConn at start.
    actDisConn->setVisible(false);
    // With the window context, F1 works wherever focus is inside this window, not only in one
    // widget.
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actHelp->setShortcutContext(Qt::WindowShortcut);
    actFastOffSet->setText(QStringLiteral("Fast Calibration"));

    Bind(actOpen, [this] { actOpenExecute(); });
    Bind(actSave, [this] { actSaveExecute(); });
    Bind(actConn, [this] { m_driver->actConnExecute(); });
    Bind(actDisConn, [this] { m_driver->actDisConnExecute(); });
    Bind(actSetup, [this] { actSetupExecute(); });
    Bind(actDownLoad, [this] { m_driver->actDownLoadExecute(); });
    Bind(actDelete, [this] { m_driver->actDeleteExecute(); });
    Bind(actFileList, [this] { ShowDataView(0); });
    Bind(actDataList, [this] { ShowDataView(1); });
    Bind(actQuery, [this] { actQueryExecute(); });
    Bind(actOriginal, [this] { actOriginalExecute(); });
    Bind(actAbout, [this] { actAboutExecute(); });
    Bind(actHelp, [this] { actHelpExecute(); });
    Bind(actQuit, [this] { close(); });
    Bind(actRestoryFact, [this] { actRestoryFactExecute(); });
    Bind(actExport, [this] { ExportDataList(); });
    Bind(actExpBMP, [this] { actExpBMPExecute(); });
    Bind(actPrint, [this] { actPrintExecute(); });
    Bind(actPrtView, [this] { actPrtViewExecute(); });
    Bind(actPrintSetup, [this] { actPrintSetupExecute(); });
    Bind(actFastOffSet, [this] { actFastOffSetExecute(); });
    Bind(actReport, [this] { actReportExecute(); });
    Bind(actArchive, [this] { actArchiveExecute(); });
    Bind(actAuditTrail, [this] { actAuditTrailExecute(); });
    // The archive switch uses toggled rather than Bind: its handler receives the new check state
    // and does not go through the suspension check.
    connect(actArchiveOn, &QAction::toggled, this, &TMainFrm::SetArchiveEnabled);
}

void TMainFrm::CreateMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("dxmenu"));
    // Kept inside the window rather than in a platform's global menu bar, so the object name and
    // font set here apply to it.
    bar->setNativeMenuBar(false);

    // Menu entries with their own captions still do what their actions do, and only when
    // those are enabled.
    auto mirror = [this](QAction *entry, QAction *action) {
        entry->setIcon(action->icon());
        connect(entry, &QAction::triggered, action, &QAction::trigger);
        // The enabled state is copied each time the action changes, so disabling actExport also
        // greys memExport.
        connect(action, &QAction::changed, entry, [entry, action] { entry->setEnabled(action->isEnabled()); });
    };

    // Menus and their own entries are created without titles.
    menuFile = bar->addMenu(QString());
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuFile->addActions({actOpen, actSave});
    menuFile->addSeparator();
    menuFile->addActions({actArchive, actArchiveOn});
    menuFile->addSeparator();
    memExport = menuFile->addAction(QString());
    memExport->setObjectName(QStringLiteral("memExport"));
    mirror(memExport, actExport);
    memBMP = menuFile->addAction(QString());
    memBMP->setObjectName(QStringLiteral("memBMP"));
    mirror(memBMP, actExpBMP);
    menuFile->addSeparator();
    menuFile->addActions({actPrint, actPrtView, actReport, actPrintSetup});
    menuFile->addSeparator();
    menuFile->addActions({actRestoryFact, actFastOffSet});
    menuFile->addSeparator();
    menuFile->addAction(actQuit);

    menuCommunction = bar->addMenu(QString());
    menuCommunction->setObjectName(QStringLiteral("menuCommunction"));
    menuCommunction->addActions({actConn, actDisConn});
    menuCommunction->addSeparator();
    menuCommunction->addAction(actSetup);
    menuCommunction->addSeparator();
    menuCommunction->addActions({actDownLoad, actDelete});
    menuCommunction->addSeparator();
    menuCommunction->addAction(actFastReplies);

    menuView = bar->addMenu(QString());
    menuView->setObjectName(QStringLiteral("menuView"));
    menuView->addActions({actFileList, actDataList, actQuery, actAuditTrail});
    memOriginalImage = menuView->addAction(QString());
    memOriginalImage->setObjectName(QStringLiteral("memOriginalImage"));
    mirror(memOriginalImage, actOriginal);
    menuView->addAction(actLive);
    menuView->addSeparator();

    // Each button stores its tag as data, so the group's handler can read the language code or
    // style number from the triggered button.
    auto radio = [this](QMenu *menu, QActionGroup *group, const char *name, const QString &text, int tag) {
        QAction *button = menu->addAction(text);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setData(tag);
        group->addAction(button);
        return button;
    };
    memLang = menuView->addMenu(QString());
    memLang->setObjectName(QStringLiteral("memLang"));
    LangGroup = new QActionGroup(this);
    // With a language the program has no texts for, no button is pressed.
    LangGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    memLangcn = radio(memLang, LangGroup, "memLangcn", QString::fromUtf8("简体中文"), LangSimplifiedChinese);
    memLangTw = radio(memLang, LangGroup, "memLangTw", QString::fromUtf8("繁體中文"), LangTraditionalChinese);
    memLangEng = radio(memLang, LangGroup, "memLangEng", QStringLiteral("EngLish"), LangEnglish);
    // QActionGroup emits triggered after the click has already moved the check mark; while
    // blocked, PressLanguageButton is called instead of memLangcnClick.
    connect(LangGroup, &QActionGroup::triggered, this, [this](QAction *button) {
        if (m_suspended || m_startFailed) {
            PressLanguageButton();
            return;
        }
        memLangcnClick(button);
    });

    mInterFace = menuView->addMenu(QString());
    mInterFace->setObjectName(QStringLiteral("mInterFace"));
    StyleGroup = new QActionGroup(this);
    // Optional exclusion again, so no style button has to be checked.
    StyleGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    mClass_tyle = radio(mInterFace, StyleGroup, "mClass_tyle", QStringLiteral("Class_tyle"), 0);
    mFlat_Style = radio(mInterFace, StyleGroup, "mFlat_Style", QStringLiteral("Flat_Style"), 1);
    mXp_Style = radio(mInterFace, StyleGroup, "mXp_Style", QStringLiteral("Xp_Style"), 2);
    mOffice_Style = radio(mInterFace, StyleGroup, "mOffice_Style", QStringLiteral("Office_Style"), 3);
    connect(StyleGroup, &QActionGroup::triggered, this, [this](QAction *button) {
        // While blocked, the style buttons are set again from the stored InterFaceCode, or from -1
        // when there is no shared info.
        if (m_suspended || m_startFailed) {
            ApplyBarStyle(PubShareInfo ? PubShareInfo->InterFaceCode : -1);
            return;
        }
        mClass_tyleClick(button);
    });

    menuAbout = bar->addMenu(QString());
    menuAbout->setObjectName(QStringLiteral("menuAbout"));
    menuAbout->addActions({actAbout, actHelp});

    dxToolBar = addToolBar(QString());
    dxToolBar->setObjectName(QStringLiteral("dxToolBar"));
    dxToolBar->setMovable(false);
    dxToolBar->setFloatable(false);
    // Large 32-pixel icons with their captions beneath.
    dxToolBar->setIconSize(QSize(32, 32));
    dxToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Disabling the toolbar's view action removes the one built-in way to hide it.
    dxToolBar->toggleViewAction()->setEnabled(false);
    // Seven groups in toolbar order; the archive, original image, print setup, factory and
    // calibration actions appear only in the menus.
    const QList<QList<QAction *>> groups = {{actOpen, actSave},          {actPrint, actPrtView, actReport},
                                            {actExport, actExpBMP},      {actConn, actDisConn, actSetup},
                                            {actDownLoad, actDelete},    {actFileList, actDataList, actQuery},
                                            {actAbout, actHelp, actQuit}};
    for (const auto &group : groups) {
        // QList compares contents, and no other group has the same actions as the first, so
        // separators fall only between groups.
        if (group != groups.front())
            dxToolBar->addSeparator();
        dxToolBar->addActions(group);
    }
    // The bars cannot be hidden or rearranged.
    setContextMenuPolicy(Qt::NoContextMenu);

    // A chain of CJK families tried in order, so the Chinese texts render where the first is not
    // installed; the size is fixed in pixels rather than points.
    QFont barFont;
    barFont.setFamilies({QString::fromUtf8("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                         QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    barFont.setPixelSize(12);
    bar->setFont(barFont);
    dxToolBar->setFont(barFont);
    // Menus are separate popup windows, which do not inherit the bar's font, so each gets it
    // directly.
    for (QMenu *menu : {menuFile, menuCommunction, menuView, menuAbout, memLang, mInterFace})
        menu->setFont(barFont);
}

// Five panels from left to right: help hint 180 pixels, connection 120, date 180, values 300, and
// the company panel taking the remaining width.
void TMainFrm::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("dxState"));
    bar->setSizeGripEnabled(false);
    // Takes the menu bar's font, so CreateMenus must run first for the CJK font to reach the
    // status bar.
    bar->setFont(menuBar()->font());

    stahelpHint = Panel(bar, "stahelpHint", 180);
    // The connection panel is a frame rather than a Panel label because it holds the glyph and the
    // text side by side; the stretches on both sides centre them.
    auto *conn = new QFrame(bar);
    conn->setObjectName(QStringLiteral("staConnPanel"));
    conn->setProperty("panel", true);
    conn->setFixedWidth(120);
    auto *layout = new QHBoxLayout(conn);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addStretch();
    staConnImage = new QLabel(conn);
    staConnImage->setObjectName(QStringLiteral("staConnImage"));
    // Starts with the disconnected glyph at 16 by 16 pixels.
    staConnImage->setPixmap(Image("sta_disconnected").pixmap(16, 16));
    staConnHint = new QLabel(conn);
    staConnHint->setObjectName(QStringLiteral("staConnHint"));
    layout->addWidget(staConnImage);
    layout->addWidget(staConnHint);
    layout->addStretch();
    // The date and value panels start with zeroed placeholder texts.
    stadateHint = Panel(bar, "stadateHint", 180, QStringLiteral("0000-00-00 00:00:00"));
    StaDataHint = Panel(bar, "StaDataHint", 300, QStringLiteral("0.0"));
    staCompanyHint = Panel(bar, "staCompanyHint", 0);

    bar->addWidget(stahelpHint);
    bar->addWidget(conn);
    bar->addWidget(stadateHint);
    bar->addWidget(StaDataHint);
    // Stretch factor 1 gives the company panel all the width the fixed panels leave.
    bar->addWidget(staCompanyHint, 1);
}
