// The offsets page of the setup dialog: the logger's present readings, its user offsets and, in
// factory mode, its manufacturer offsets.
#include "uDeviceSetup.h"

#include "uExchangeDriver.h"
#include "uInputQuery.h"
#include "uLangIniObj.h"
#include "uMessageHint.h"
#include "uOffsetCheck.h"
#include "uPubShareInfo.h"
#include "uSetupWidgets.h"
#include "uZR907PubFunc.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The fields of one group of three channels.
struct TChannelRows
{
    // Index 0 is temperature, 1 humidity and 2 pressure in both arrays, and the caller copies each
    // slot into the dialog member of the same channel.
    QLabel *labels[3];
    QLineEdit *edits[3];
};

// Three rows, temperature, humidity and pressure, named with `prefix` before the usual names.
TChannelRows OffsetRows(QWidget *group, QGridLayout *grid, const char *prefix, bool units)
{
    // Each object name is `prefix` joined to one of these, so "" keeps "edtTOffset" and "_" gives
    // "_edtTOffset", the names of the header's manufacturer members.
    static const char *const labelNames[3] = {"lblCH1OffSet", "lblCh2Offset", "lblCH3OffSet"};
    static const char *const editNames[3] = {"edtTOffset", "edtHOffset", "edtPOffset"};
    static const char *const captions[3] = {"Ch1 OffSet", "Ch2 Offset", "Ch3 Offset"};
    // Shown only when `units` is true: the user group gets a unit beside each row and the
    // manufacturer group gets an empty text.
    const QString unitTexts[3] = {QStringLiteral(u"℃"), QStringLiteral("%RH"), QStringLiteral("hPa")};
    // Value-initialised, so both arrays start as null pointers until the loop fills all three
    // slots.
    TChannelRows rows{};
    for (int i = 0; i < 3; ++i) {
        rows.labels[i] =
            MakeLabel(group, (QByteArray(prefix) + labelNames[i]).constData(), QString::fromLatin1(captions[i]));
        rows.edits[i] = MakeEdit(group, (QByteArray(prefix) + editNames[i]).constData(), OffsetChars());
        AddRow(grid, rows.labels[i], rows.edits[i], units ? unitTexts[i] : QString());
    }
    return rows;
}

} // namespace

// Builds a button row above three groups side by side: readings, user offsets and manufacturer
// offsets, each with stretch 1. It sets every offsets-page member, so it must run before
// ApplyOffsetCaptions and ShowOffsets, which dereference them.
void TDeviceSetupFrm::CreateOffsetPage()
{
    auto *page = new QVBoxLayout(TabSheet3);

    auto *panel3 = new QHBoxLayout;
    panel3->setSpacing(4);
    btnReadOffSet = MakeSpeedButton(TabSheet3, "btnReadOffSet", "act_open", QStringLiteral("Read OffSet"), 120);
    // ApplyOffsetCaptions later replaces both English tooltips with the language's button text.
    btnReadOffSet->setToolTip(QStringLiteral("Read Info"));
    btnWriteoffset = MakeSpeedButton(TabSheet3, "btnWriteoffset", "act_save", QStringLiteral("Write OffSet"), 120);
    btnWriteoffset->setToolTip(QStringLiteral("Write Info"));
    panel3->addWidget(btnReadOffSet);
    panel3->addWidget(btnWriteoffset);
    panel3->addStretch(1);
    page->addLayout(panel3);
    connect(btnReadOffSet, &QToolButton::clicked, this, &TDeviceSetupFrm::btnReadOffSetClick);
    connect(btnWriteoffset, &QToolButton::clicked, this, &TDeviceSetupFrm::btnWriteoffsetClick);

    auto *body = new QHBoxLayout;
    // Stretch 1 lets the groups take the page's extra height while the button row keeps its own.
    page->addLayout(body, 1);

    QGridLayout *g4 = nullptr;
    grp4 = MakeGroup(TabSheet3, "grp4", QStringLiteral("Current Data"), &g4);
    lblCurT = MakeLabel(grp4, "lblCurT", QStringLiteral("Current temperature"));
    lblCurH = MakeLabel(grp4, "lblCurH", QStringLiteral("Current humidity"));
    lblCurP = MakeLabel(grp4, "lblCurP", QStringLiteral("Current atmospheric"));
    edtCurT = MakeEdit(grp4, "edtCurT", OffsetChars());
    edtCurH = MakeEdit(grp4, "edtCurH", OffsetChars());
    edtCurP = MakeEdit(grp4, "edtCurP", OffsetChars());
    // Only ShowOffsets fills these, and the write never reads them, so the user has no reason to
    // type in them.
    for (QLineEdit *edit : {edtCurT, edtCurH, edtCurP})
        edit->setReadOnly(true);
    AddRow(g4, lblCurT, edtCurT, QStringLiteral(u"℃"));
    AddRow(g4, lblCurH, edtCurH, QStringLiteral("%RH"));
    AddRow(g4, lblCurP, edtCurP, QStringLiteral("hPa"));
    // An empty stretching row below the last filled row keeps the rows at the top of the group.
    g4->setRowStretch(g4->rowCount(), 1);
    body->addWidget(grp4, 1);

    QGridLayout *gu = nullptr;
    grpCH2OffSet = MakeGroup(TabSheet3, "grpCH2OffSet", QStringLiteral("User Off Set"), &gu);
    // No prefix and units on, so these fields carry the header's plain names.
    const TChannelRows user = OffsetRows(grpCH2OffSet, gu, "", true);
    lblCH1OffSet = user.labels[0], lblCh2Offset = user.labels[1], lblCH3OffSet = user.labels[2];
    edtTOffset = user.edits[0], edtHOffset = user.edits[1], edtPOffset = user.edits[2];
    btnresetOffSet =
        MakeSpeedButton(grpCH2OffSet, "btnresetOffSet", "chart_original", QStringLiteral("reset OffSet"), 196);
    btnresetOffSet->setToolTip(QStringLiteral("Default Setting"));
    // rowCount() is the first free row, so the reset button goes below the three channel rows and
    // spans the label, edit and unit columns.
    gu->addWidget(btnresetOffSet, gu->rowCount(), 0, 1, 3, Qt::AlignLeft);
    gu->setRowStretch(gu->rowCount(), 1);
    body->addWidget(grpCH2OffSet, 1);
    connect(btnresetOffSet, &QToolButton::clicked, this, &TDeviceSetupFrm::btnresetOffSetClick);

    QGridLayout *gm = nullptr;
    _grpCH2OffSet = MakeGroup(TabSheet3, "_grpCH2OffSet", QStringLiteral("Manufacturer Off Set"), &gm);
    // The "_" prefix names the manufacturer fields, and no unit texts are shown.
    const TChannelRows maker = OffsetRows(_grpCH2OffSet, gm, "_", false);
    _lblCH1OffSet = maker.labels[0], _lblCh2Offset = maker.labels[1], _lblCH3OffSet = maker.labels[2];
    _edtTOffset = maker.edits[0], _edtHOffset = maker.edits[1], _edtPOffset = maker.edits[2];
    _btnresetOffSet =
        MakeSpeedButton(_grpCH2OffSet, "_btnresetOffSet", "chart_original", QStringLiteral("reset OffSet"), 193);
    gm->addWidget(_btnresetOffSet, gm->rowCount(), 0, 1, 2, Qt::AlignLeft);
    gm->setRowStretch(gm->rowCount(), 1);
    body->addWidget(_grpCH2OffSet, 1);
    connect(_btnresetOffSet, &QToolButton::clicked, this, &TDeviceSetupFrm::_btnresetOffSetClick);

    // Status-bar hints: the temperature offsets explain the range, the readings clear the
    // panel; the other offset fields leave it as it is.
    const auto offsetHint = [] { return SetupLang().offSetHint; };
    SetEnterHint(edtTOffset, offsetHint);
    SetEnterHint(_edtTOffset, offsetHint);
    for (QLineEdit *edit : {edtCurT, edtCurH, edtCurP})
        SetEnterHint(edit, [] { return QString(); });
}

// The user and manufacturer labels of a channel get the same caption. The read and write buttons
// show their caption as their tooltip too.
void TDeviceSetupFrm::ApplyOffsetCaptions()
{
    const TLangIniObj &lang = SetupLang();
    for (QLabel *label : {lblCH1OffSet, _lblCH1OffSet})
        label->setText(lang.lblCH1offset);
    for (QLabel *label : {lblCh2Offset, _lblCh2Offset})
        label->setText(lang.lblCH2offset);
    for (QLabel *label : {lblCH3OffSet, _lblCH3OffSet})
        label->setText(lang.lblCH3offset);
    lblCurT->setText(lang.lblCurT);
    lblCurH->setText(lang.lblCurH);
    lblCurP->setText(lang.lblCurP);
    btnReadOffSet->setText(lang.btnRead);
    btnReadOffSet->setToolTip(lang.btnRead);
    btnWriteoffset->setText(lang.bthWrite);
    btnWriteoffset->setToolTip(lang.bthWrite);
}

// Fills all nine fields in one pass through DisplayFloat0_0. The driver calls this with a reply
// while the dialog is open.
void TDeviceSetupFrm::ShowOffsets(const TOffsetInfo &o)
{
    // In the user's decimal mark, which the fields take back when written.
    const std::pair<QLineEdit *, double> fields[] = {{edtCurT, o.CurTemp},
                                                     {edtCurH, o.CurHumi},
                                                     {edtCurP, o.CurPress},
                                                     {edtTOffset, o.UserTempOffset},
                                                     {edtHOffset, o.UserHumiOffset},
                                                     {edtPOffset, o.UserPressOffset},
                                                     {_edtTOffset, o.FactTempOffset},
                                                     {_edtHOffset, o.FactHumiOffset},
                                                     {_edtPOffset, o.FactPressOffset}};
    for (const auto &[edit, value] : fields)
        edit->setText(DisplayFloat0_0(value));
}

void TDeviceSetupFrm::btnReadOffSetClick()
{
    // Unlike the write, this sends without checking Linked; the answer comes back through
    // ShowOffsets.
    m_driver->SendReadOffset();
}

void TDeviceSetupFrm::btnWriteoffsetClick()
{
    // With no link the click does nothing and shows no message.
    if (!m_driver->Linked)
        return;
    // A null PubShareInfo counts as user mode.
    const bool factory = PubShareInfo && PubShareInfo->FactoryMode;
    // The access word is asked at every manufacturer write; a right one is not remembered.
    if (factory && AskAccessWord(this) != EAccessWord::Granted)
        return;
    // Only the fields of the current mode are checked and sent; the other group's texts are
    // ignored.
    const TOffsetCheck check = factory ? CheckOffsets(_edtTOffset->text(), _edtHOffset->text(), _edtPOffset->text())
                                       : CheckOffsets(edtTOffset->text(), edtHOffset->text(), edtPOffset->text());
    // On a failed check the message uses the dialog's language and nothing goes to the driver.
    if (!check.Ok) {
        ShowMessageBox(check.Message(SetupLang()));
        return;
    }
    // Values holds temperature, humidity and pressure in the order both send routines take them.
    const auto &[temp, humi, press] = check.Values;
    if (factory)
        m_driver->SendWriteFactoryOffset(temp, humi, press); // does nothing while Ready is false
    else
        m_driver->SendWriteUserOffset(temp, humi, press);
}

// Only the texts change; the logger keeps its offsets until Write OffSet sends these zeros.
void TDeviceSetupFrm::btnresetOffSetClick()
{
    for (QLineEdit *edit : {edtTOffset, edtHOffset, edtPOffset})
        edit->setText(QStringLiteral("0"));
}

// Like the user reset: the manufacturer fields show "0" and nothing is sent.
void TDeviceSetupFrm::_btnresetOffSetClick()
{
    for (QLineEdit *edit : {_edtTOffset, _edtHOffset, _edtPOffset})
        edit->setText(QStringLiteral("0"));
}
