/*
 * Builds the logger setup dialog and ties its fields to the exchange driver: the device page's
 * buttons send read, write, default, time-sync and factory requests, and the driver writes the
 * reply back through ShowDeviceInfo. Entering a registered field shows its hint in the status bar,
 * through an event filter the dialog installs on that field. Each time the program shows the
 * dialog, it reapplies the captions, the model enabling and the factory-mode visibility, then asks
 * the logger for its info again. Which channel-2 and offset fields are enabled follows the model
 * of the logger that answered. InstallSetupWindows gives the main window the factory that creates
 * the dialog.
 */
#include "uDeviceSetup.h"

#include "uExchangeDriver.h"
#include "uLangIniObj.h"
#include "uMain.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"
#include "uSetupWidgets.h"
#include "uWriteInfoCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The status bar and its panel are made before the pages, because the pages register focus hints
// whose filter writes into stat1Panel. The edit boxes are cleared only after both pages exist,
// since findChildren searches all descendants and so reaches the offset page's fields too.
TDeviceSetupFrm::TDeviceSetupFrm(TExchangeDriver *driver, QWidget *parent) : TSetupDialogBase(parent), m_driver(driver)
{
    setObjectName(QStringLiteral("DeviceSetupFrm"));
    setWindowTitle(QStringLiteral("Device Setup"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet3 = new QWidget;
    // ApplyFixedCaptions renames the tabs by index, so the device page must stay at 0 and the
    // offset page at 1.
    PageControl1->addTab(TabSheet1, QStringLiteral("DevInfo"));
    PageControl1->addTab(TabSheet3, QStringLiteral("OffSet"));

    stat1 = new QStatusBar(this);
    stat1->setSizeGripEnabled(false);
    stat1Panel = new QLabel(stat1);
    stat1Panel->setMinimumWidth(100);
    // A long hint must not widen the dialog while the user moves between fields.
    stat1Panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stat1->addWidget(stat1Panel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(stat1);

    CreateDevicePage();
    CreateOffsetPage();

    // Every edit box starts empty and the first page is shown.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->clear();
    PageControl1->setCurrentIndex(0);
    resize(792, 463);
}

// The caption and the tooltip get the same text, and the caption setters later keep them alike.
// The icon is loaded from the resources by name, so "act_open" loads
// ":/zr907/images/act_open.svg"; the minimum height of 41 leaves room around the 32-pixel icon.
QToolButton *TDeviceSetupFrm::MakeSpeedButton(QWidget *parent, const char *name, const char *image,
                                              const QString &caption, int width)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon(QStringLiteral(":/zr907/images/%1.svg").arg(QString::fromLatin1(image))));
    button->setIconSize(QSize(32, 32));
    button->setText(caption);
    button->setToolTip(caption);
    button->setMinimumSize(width, 41);
    return button;
}

// The hint is kept as a function and called only when the field gains focus, so it gives the text
// of the language current at that moment rather than at construction.
void TDeviceSetupFrm::SetEnterHint(QWidget *field, std::function<QString()> hint)
{
    m_enterHints.insert(field, std::move(hint));
    field->installEventFilter(this);
}

bool TDeviceSetupFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus entry changes the panel; a registered field whose hint is empty clears it, so the
    // previous field's hint does not linger. The event always goes on to the base filter, so the
    // field still gets its focus.
    if (event->type() == QEvent::FocusIn) {
        if (auto it = m_enterHints.constFind(watched); it != m_enterHints.constEnd())
            stat1Panel->setText((*it)());
    }
    return TSetupDialogBase::eventFilter(watched, event);
}

void TDeviceSetupFrm::CreateDevicePage()
{
    auto *page = new QVBoxLayout(TabSheet1);

    auto *pnl1 = new QHBoxLayout;
    pnl1->setSpacing(4);
    btnRead = MakeSpeedButton(TabSheet1, "btnRead", "act_open", QStringLiteral("Read Info"), 120);
    btnWriteInfo = MakeSpeedButton(TabSheet1, "btnWriteInfo", "act_save", QStringLiteral("Write Parame"), 120);
    btnRest = MakeSpeedButton(TabSheet1, "btnRest", "chart_original", QStringLiteral("Default"), 159);
    btnWriteTime = MakeSpeedButton(TabSheet1, "btnWriteTime", "chart_refresh", QStringLiteral("Sync Time"), 120);
    btnFactoryReSet = MakeSpeedButton(TabSheet1, "btnFactoryReSet", "act_setup", QStringLiteral(u"生产出厂设置"), 120);
    for (QToolButton *b : {btnRead, btnWriteInfo, btnRest, btnWriteTime, btnFactoryReSet})
        pnl1->addWidget(b);
    pnl1->addStretch(1);
    page->addLayout(pnl1);
    connect(btnRead, &QToolButton::clicked, this, &TDeviceSetupFrm::btnReadClick);
    connect(btnWriteInfo, &QToolButton::clicked, this, &TDeviceSetupFrm::btnWriteInfoClick);
    connect(btnRest, &QToolButton::clicked, this, &TDeviceSetupFrm::btnRestClick);
    connect(btnWriteTime, &QToolButton::clicked, this, &TDeviceSetupFrm::btnWriteTimeClick);
    connect(btnFactoryReSet, &QToolButton::clicked, this, &TDeviceSetupFrm::btnFactoryReSetClick);

    auto *body = new QHBoxLayout;
    page->addLayout(body, 1);

    QGridLayout *g1 = nullptr;
    grp1 = MakeGroup(TabSheet1, "grp1", QStringLiteral("Configuration"), &g1);
    lblUserName = MakeLabel(grp1, "lblUserName", QStringLiteral("User Name"));
    edtUserName = MakeEdit(grp1, "edtUserName", "A-Za-z0-9", DeviceNameMaxLength);
    lblProductType = MakeLabel(grp1, "lblProductType", QStringLiteral("Device Type"));
    edtProductType = new QPlainTextEdit(grp1);
    edtProductType->setObjectName(QStringLiteral("edtProductType"));
    edtProductType->setEnabled(false);
    edtProductType->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Three text lines plus 12 for frame and margins: with a line spacing of 16 the box is 60
    // high, and a longer type text scrolls under the always-shown scroll bar.
    edtProductType->setFixedHeight(edtProductType->fontMetrics().lineSpacing() * 3 + 12);
    lblProductModel = MakeLabel(grp1, "lblProductModel", QStringLiteral("Device Model"));
    edtProductModel = MakeEdit(grp1, "edtProductModel");
    edtProductModel->setEnabled(false);
    lblIDSerial = MakeLabel(grp1, "lblIDSerial", QStringLiteral("ID Serial"));
    edtIDSerial = MakeEdit(grp1, "edtIDSerial");
    lblLogInterval = MakeLabel(grp1, "lblLogInterval", QStringLiteral("Log Interval"));
    edtLogInterval = MakeEdit(grp1, "edtLogInterval", "0-9", 8);
    lblLogCount = MakeLabel(grp1, "lblLogCount", QStringLiteral("Log Count"));
    edtLogCount = MakeEdit(grp1, "edtLogCount");
    edtLogCount->setEnabled(false);
    lblFlashTime = MakeLabel(grp1, "lblFlashTime", QStringLiteral("Flash Time"));
    processFlashTime = new QProgressBar(grp1);
    processFlashTime->setObjectName(QStringLiteral("processFlashTime"));
    processFlashTime->setRange(0, 100);
    processFlashTime->setValue(0);
    // A progress bar takes no focus by default; strong focus lets it receive FocusIn, so entering
    // it clears the hint like the other fields registered with an empty one.
    processFlashTime->setFocusPolicy(Qt::StrongFocus);
    lblCurDateTime = MakeLabel(grp1, "lblCurDateTime", QStringLiteral("Device DateTime"));
    edtCurDateTime = MakeEdit(grp1, "edtCurDateTime");
    edtCurDateTime->setEnabled(false);
    AddRow(g1, lblUserName, edtUserName);
    AddRow(g1, lblProductType, edtProductType);
    g1->setAlignment(lblProductType, Qt::AlignTop);
    AddRow(g1, lblProductModel, edtProductModel);
    AddRow(g1, lblIDSerial, edtIDSerial);
    AddRow(g1, lblLogInterval, edtLogInterval, QStringLiteral("(s)"));
    AddRow(g1, lblLogCount, edtLogCount);
    AddRow(g1, lblFlashTime, processFlashTime);
    AddRow(g1, lblCurDateTime, edtCurDateTime);
    // An empty stretching row below the last one keeps the rows packed at the top of the group.
    g1->setRowStretch(g1->rowCount(), 1);
    // Never shown: the identification number is kept for the exchange only.
    lblIDSerial->setVisible(false);
    edtIDSerial->setVisible(false);
    body->addWidget(grp1, 3);

    auto *right = new QVBoxLayout;
    body->addLayout(right, 2);

    QGridLayout *g2 = nullptr;
    grp2 = MakeGroup(TabSheet1, "grp2", QStringLiteral("StartModel"), &g2);
    lblStartModel = MakeLabel(grp2, "lblStartModel", QStringLiteral("StartModel"));
    cbbStartModel = new QComboBox(grp2);
    cbbStartModel->setObjectName(QStringLiteral("cbbStartModel"));
    cbbStartModel->addItems({QStringLiteral("No Delay"), QStringLiteral("Delay")});
    // No start mode is picked until the logger's reply sets one.
    cbbStartModel->setCurrentIndex(-1);
    lblDelayTimer = MakeLabel(grp2, "lblDelayTimer", QStringLiteral("DelayTimer"));
    edtDelayTimer = MakeEdit(grp2, "edtDelayTimer", "0-9");
    lblRecModel = MakeLabel(grp2, "lblRecModel", QStringLiteral("Record Model"));
    chk_RecModel = new QCheckBox(grp2);
    chk_RecModel->setObjectName(QStringLiteral("chk_RecModel"));
    AddRow(g2, lblStartModel, cbbStartModel);
    AddRow(g2, lblDelayTimer, edtDelayTimer, QStringLiteral("(s)"));
    AddRow(g2, lblRecModel, chk_RecModel);
    right->addWidget(grp2);

    QGridLayout *g3 = nullptr;
    grp3 = MakeGroup(TabSheet1, "grp3", QStringLiteral("Alarming ThresHold"), &g3);
    lblCH1High = MakeLabel(grp3, "lblCH1High", QStringLiteral("Ch1 Height"));
    edtCH1High = MakeEdit(grp3, "edtCH1High", "0-9\\-");
    lblCH1Low = MakeLabel(grp3, "lblCH1Low", QStringLiteral("Ch1 Low"));
    edtCH1Low = MakeEdit(grp3, "edtCH1Low", "0-9\\-");
    lblCH2High = MakeLabel(grp3, "lblCH2High", QStringLiteral("Ch2 Height"));
    edtCH2High = MakeEdit(grp3, "edtCH2High", "0-9");
    lblCH2Low = MakeLabel(grp3, "lblCH2Low", QStringLiteral("Ch2 Low"));
    edtCH2Low = MakeEdit(grp3, "edtCH2Low", "0-9");
    AddRow(g3, lblCH1High, edtCH1High, QStringLiteral(u"℃"));
    AddRow(g3, lblCH1Low, edtCH1Low, QStringLiteral(u"℃"));
    AddRow(g3, lblCH2High, edtCH2High, QStringLiteral("%RH"));
    AddRow(g3, lblCH2Low, edtCH2Low, QStringLiteral("%RH"));
    right->addWidget(grp3);
    right->addStretch(1);

    // Entering a field shows what it takes.
    const auto text = [](QString TLangIniObj::*field) { return [field] { return SetupLang().*field; }; };
    const auto none = [] { return QString(); };
    // text turns a pointer to a TLangIniObj string member into a hint that reads that member from
    // SetupLang() each time it is called.
    SetEnterHint(edtUserName, text(&TLangIniObj::DeviceNameHint));
    SetEnterHint(edtLogInterval, text(&TLangIniObj::logIntervalHint));
    SetEnterHint(edtDelayTimer, text(&TLangIniObj::delayHint));
    for (QWidget *w : {edtCH1High, edtCH1Low})
        SetEnterHint(w, text(&TLangIniObj::tempRang));
    for (QWidget *w : {edtCH2High, edtCH2Low})
        SetEnterHint(w, text(&TLangIniObj::humiRang));
    // The list's type is spelled out because its widgets are of different classes, from which a
    // braced list cannot deduce one element type.
    for (QWidget *w : std::initializer_list<QWidget *>{cbbStartModel, edtProductType, edtProductModel, edtLogCount,
                                                       processFlashTime, edtCurDateTime})
        SetEnterHint(w, none);
}

// --- showing -----------------------------------------------------------------------------------------

void TDeviceSetupFrm::showEvent(QShowEvent *event)
{
    TSetupDialogBase::showEvent(event);
    // Only the dialog's own showing, not a window system's restore.
    if (!event->spontaneous())
        FormShow();
}

// Each showing applies the captions, then the enabling of the last known model, then sends a read
// request; the reply, through ShowDeviceInfo, fills the fields and sets the enabling again.
// Without PubShareInfo the model is -1, so the humidity and pressure fields are disabled and the
// factory controls hidden.
void TDeviceSetupFrm::FormShow()
{
    ApplyFixedCaptions();
    ApplyLanguageCaptions();
    // The type text of an earlier logger is removed until the new reply arrives.
    edtProductType->clear();
    // Until the logger answers, the model last known; its reply sets the enabling again.
    ApplyModelEnabling(PubShareInfo ? PubShareInfo->DeviceModel : -1);
    // The factory button and the manufacturer offset group are shown only in factory mode.
    btnFactoryReSet->setVisible(PubShareInfo && PubShareInfo->FactoryMode);
    _grpCH2OffSet->setVisible(PubShareInfo && PubShareInfo->FactoryMode);
    btnReadClick();
}

void TDeviceSetupFrm::ApplyFixedCaptions()
{
    // Texts held in the code per language; for any other language the form's texts stay.
    const auto set = [](auto *control, const char *en, const char *cn, const char *tw) {
        if (const QString text = LangText(en, cn, tw); !text.isNull())
            control->setTitle(text);
    };
    set(grp1, "Configuration", "配置信息", "配置資訊");
    set(grp2, "StartModel", "启动模式", "啟動模式");
    set(grp3, "Alarming ThresHold", "报警值", "報警值");
    set(grp4, "Current Data", "当前数据", "當前資料");
    set(grpCH2OffSet, "User OffSet", "偏移量设置", "偏移量設置");
    set(_grpCH2OffSet, "Manufacturer OffSet", "出厂偏移设置", "出廠偏移設置");

    // When LangText has no text for the language, the combo box keeps its items untouched.
    const QString noDelay = LangText("No Delay", "无延时", "無延時");
    if (!noDelay.isNull()) {
        // The list is replaced; the picked item stays picked.
        const int index = cbbStartModel->currentIndex();
        cbbStartModel->clear();
        cbbStartModel->addItems({noDelay, LangText("Delay", "延时", "延時")});
        // An index of -1, nothing picked, is restored as -1; the new list holds the same two
        // entries in the same order, so index 1 still means Delay.
        cbbStartModel->setCurrentIndex(index);
    }
    if (const QString text = LangText("Device Info", "设备参数", "設備參數"); !text.isNull())
        PageControl1->setTabText(0, text);
    if (const QString text = LangText("OffSet", "偏移设置", "偏移設置"); !text.isNull())
        PageControl1->setTabText(1, text);
    // The factory button's tooltip follows its caption, as MakeSpeedButton set it up.
    if (const QString text = LangText("Factory ReSet", "厂商出厂设置", "廠商出廠設置"); !text.isNull()) {
        btnFactoryReSet->setText(text);
        btnFactoryReSet->setToolTip(text);
    }
    // Both offset reset buttons get the same caption.
    if (const QString text = LangText("Reset OffSet", "恢复默认", "恢復默認"); !text.isNull()) {
        btnresetOffSet->setText(text);
        _btnresetOffSet->setText(text);
    }
}

// Takes the captions from SetupLang; each button's tooltip repeats its caption.
void TDeviceSetupFrm::ApplyLanguageCaptions()
{
    const TLangIniObj &lang = SetupLang();
    const auto button = [](QToolButton *b, const QString &text) {
        b->setText(text);
        b->setToolTip(text);
    };
    button(btnRead, lang.btnRead);
    button(btnWriteInfo, lang.bthWrite);
    button(btnWriteTime, lang.btnTime);
    button(btnRest, lang.btnDefault);
    lblUserName->setText(lang.lblUserName);
    lblProductType->setText(lang.lblproductType);
    lblProductModel->setText(lang.lblproductModel);
    lblIDSerial->setText(lang.lblIDSerial);
    lblLogInterval->setText(lang.lblLogInterval);
    lblLogCount->setText(lang.lblLogCount);
    lblFlashTime->setText(lang.lblFlashTime);
    lblStartModel->setText(lang.lblStartModel);
    lblDelayTimer->setText(lang.lblDelayTime);
    lblRecModel->setText(lang.lblRecModel);
    lblCH1High->setText(lang.lblCH1high);
    lblCH1Low->setText(lang.lblCH1low);
    lblCH2High->setText(lang.lblCH2High);
    lblCH2Low->setText(lang.lblCH2low);
    lblCurDateTime->setText(lang.lblCurDateStr);
    ApplyOffsetCaptions();
}

// Models 1 and 2 have a humidity channel and only model 2 a pressure offset; any other value, -1
// included, disables all of these fields. For model 1 the channel-2 limits and the humidity offset
// are enabled and the pressure offset is not. The manufacturer offset fields copy the user fields'
// state, so those must be set first.
void TDeviceSetupFrm::ApplyModelEnabling(int model)
{
    const bool humidity = model == 1 || model == 2;
    edtCH2High->setEnabled(humidity);
    edtCH2Low->setEnabled(humidity);
    edtHOffset->setEnabled(humidity);
    edtPOffset->setEnabled(model == 2);
    _edtHOffset->setEnabled(edtHOffset->isEnabled());
    _edtPOffset->setEnabled(edtPOffset->isEnabled());
}

// --- write-backs of the exchange driver ------------------------------------------------------------

void TDeviceSetupFrm::ShowDeviceInfo(const TDeviceInfoTexts &t)
{
    edtUserName->setText(t.UserName);
    // The type box is always emptied; when the model is not known, neither it nor the model field
    // is written, and the model field keeps what it showed before.
    edtProductType->clear();
    if (t.ModelKnown) {
        edtProductModel->setText(t.ProductModel);
        edtProductType->setPlainText(t.ProductType);
    }
    edtIDSerial->setText(t.IdSerial);
    edtLogInterval->setText(t.LogInterval);
    edtLogCount->setText(t.LogCount);
    // The bar shows 0..100; a larger value fills it rather than being dropped.
    processFlashTime->setValue(std::clamp(t.FlashTime, 0, 100));
    // A start mode outside the list, such as 2 with its two items, leaves nothing picked instead
    // of an arbitrary entry.
    cbbStartModel->setCurrentIndex(t.StartMode >= 0 && t.StartMode < cbbStartModel->count() ? t.StartMode : -1);
    edtDelayTimer->setText(t.DelayTime);
    chk_RecModel->setChecked(t.LoopRecord);
    edtCH1High->setText(t.Ch1High);
    edtCH1Low->setText(t.Ch1Low);
    edtCH2High->setText(t.Ch2High);
    edtCH2Low->setText(t.Ch2Low);
    edtCurDateTime->setText(t.CurDateTime);
    // The channels of the logger that answered, not of a data set opened meanwhile (opening a
    // ZR907B file while a ZR907A is connected must not let humidity limits be typed for it).
    ApplyModelEnabling(t.Model);
}

QString TDeviceSetupFrm::UserNameText() const
{
    return edtUserName->text();
}

void TDeviceSetupFrm::SetUserNameText(const QString &text)
{
    edtUserName->setText(text);
}

QString TDeviceSetupFrm::ProductModelText() const
{
    return edtProductModel->text();
}

// --- device page buttons -----------------------------------------------------------------------------

void TDeviceSetupFrm::btnReadClick()
{
    // Only sends the request; the fields are filled later, when ShowDeviceInfo writes the reply
    // back.
    m_driver->SendReadInfo();
}

void TDeviceSetupFrm::btnWriteInfoClick()
{
    // The typed texts are checked first; on a failure the message is shown in the setup language
    // and nothing is sent.
    const TWriteInfoCheck check =
        CheckWriteInfo(TWriteInfoTexts{edtLogInterval->text(), edtDelayTimer->text(), edtCH1High->text(),
                                       edtCH1Low->text(), edtCH2High->text(), edtCH2Low->text()});
    if (!check.Ok) {
        ShowMessageBox(check.Message(SetupLang()));
        return;
    }
    // The channel-2 limits go out for every model: on a ZR907A the disabled fields still hold
    // what the logger reported.
    m_driver->SendWriteInfo(edtUserName->text().trimmed(), edtLogInterval->text().trimmed(),
                            chk_RecModel->isChecked() ? 1 : 0, std::max(cbbStartModel->currentIndex(), 0),
                            edtDelayTimer->text(), edtCH1High->text(), edtCH1Low->text(), edtCH2High->text(),
                            edtCH2Low->text());
}

void TDeviceSetupFrm::btnRestClick()
{
    // The driver asks the question and checks Ready.
    m_driver->SendRestoreDefaults();
}

void TDeviceSetupFrm::btnWriteTimeClick()
{
    m_driver->SendSyncTime();
}

void TDeviceSetupFrm::btnFactoryReSetClick()
{
    // The driver runs the whole sequence; the button is visible only in factory mode.
    m_driver->StartFactorySequence();
}

// --- wiring ---------------------------------------------------------------------------------------------

void InstallSetupWindows(TMainFrm &mainFrm)
{
    // The main window calls this factory to make the dialog; each call makes a new one that uses
    // the owner's driver and, with the owner as its Qt parent, is deleted along with it.
    mainFrm.MakeSetupDialog = [](TMainFrm *owner) -> TSetupDialogBase * {
        return new TDeviceSetupFrm(owner->Driver(), owner);
    };
}
