/*
 * Builds the program's message form and the free functions that use it. ShowMessageBox makes a
 * fresh modal box for each call, runs it with exec and deletes it afterwards. ShowStatus and
 * ShowProgress share the single status window in MessageHintFrm, which StatusWindow creates on
 * first use and ShowModeless shows on top with AllowClose false, so its buttons, Esc and the
 * title-bar close are all refused. HideStatus is the one function that sets AllowClose back to
 * true and closes that window. FreeMessageHintFrm deletes it and resets the pointer, so a later
 * ShowStatus builds a new one.
 */
#include "uMessageHint.h"

#include "uPubShareInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Null until StatusWindow creates the status window, and null again after FreeMessageHintFrm.
TMessageHintFrm *MessageHintFrm = nullptr;

namespace {

constexpr int kClientWidth = 427;
constexpr int kClientHeight = 222;
constexpr int kButtonPanelHeight = 41;
constexpr int kButtonGap = 10;

// The size is set in pixels rather than points, so the memo's 20 and the form's 11 stay fixed
// pixel sizes.
QFont PixelFont(int pixels)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    return font;
}

// The window a new box is centred on: the active window, unless that is the status window.
QWidget *BoxParent()
{
    QWidget *active = QApplication::activeWindow();
    // A box asked for while the status window is active gets no parent, so it does not become a
    // child of the status window, which HideStatus and FreeMessageHintFrm handle on their own.
    return active == MessageHintFrm ? nullptr : active;
}

// Each call after the first returns the same object.
TMessageHintFrm *StatusWindow()
{
    if (!MessageHintFrm) {
        MessageHintFrm = new TMessageHintFrm(nullptr);
        // A status window still up must not keep the program alive once the main window closed.
        MessageHintFrm->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return MessageHintFrm;
}

void ShowModeless(TMessageHintFrm *form)
{
    // Changing the window flags hides a shown window, so they are set only once.
    if (!(form->windowFlags() & Qt::WindowStaysOnTopHint))
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // This is reset on every show, because HideStatus left it true the last time the window was
    // hidden.
    form->AllowClose = false;
    form->show();
    form->raise();
}

} // namespace

// A memo fills the upper panel with the hidden progress bar below it, and a fixed 41-pixel button
// panel runs along the bottom.
TMessageHintFrm::TMessageHintFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MessageHintFrm"));
    setFont(PixelFont(11));
    setFixedSize(kClientWidth, kClientHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    mmo1 = new QPlainTextEdit(Panel1);
    mmo1->setObjectName(QStringLiteral("mmo1"));
    mmo1->setReadOnly(true);
    mmo1->setFont(PixelFont(20));
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panelLayout->addWidget(mmo1, 1);
    cxProgressBar1 = new QProgressBar(Panel1);
    cxProgressBar1->setObjectName(QStringLiteral("cxProgressBar1"));
    cxProgressBar1->setTextVisible(false);
    // Draws the bar as separate 8-pixel green blocks with a 1-pixel margin.
    cxProgressBar1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #28d300; width: 8px; "
                                                 "margin: 1px; }"));
    cxProgressBar1->hide();
    panelLayout->addWidget(cxProgressBar1);
    layout->addWidget(Panel1, 1);

    pnl1 = new QFrame(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(kButtonPanelHeight);
    layout->addWidget(pnl1);
    // The buttons are placed by hand (PlaceButtons), so the panel has no layout.
    btn1 = new QPushButton(QStringLiteral("OK"), pnl1);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn2 = new QPushButton(QStringLiteral("Cancel"), pnl1);
    btn2->setObjectName(QStringLiteral("btn2"));
    for (QPushButton *button : {btn1, btn2}) {
        button->setFixedSize(75, 25);
        // Only the vertical position is fixed here: (41 - 25) / 2 = 8. PlaceButtons sets x later.
        button->move(button->x(), (kButtonPanelHeight - 25) / 2);
    }
    btn1->setDefault(true);
    btn1->setAutoDefault(true);
    // Only OK is a default button, so Enter presses OK even when Cancel has focus.
    btn2->setAutoDefault(false);
    connect(btn1, &QPushButton::clicked, this, [this] { ButtonClicked(ResultOk); });
    connect(btn2, &QPushButton::clicked, this, [this] { ButtonClicked(ResultCancel); });

    setWindowTitle(QStringLiteral("Message"));
    // Without the shared info the language falls back to code 0. A code that matches none of the
    // three branches keeps the English title "Message" and OK/Cancel.
    const int lang = PubShareInfo ? PubShareInfo->LangCode : 0;
    if (lang == LangTraditionalChinese) {
        setWindowTitle(QStringLiteral("ORBEK 提示資訊"));
        btn1->setText(QStringLiteral("確定"));
        btn2->setText(QStringLiteral("取消"));
    } else if (lang == LangEnglish) {
        setWindowTitle(QStringLiteral("ORBEK Message Hint"));
        btn1->setText(QStringLiteral("Ok"));
        btn2->setText(QStringLiteral("Cancel"));
    } else if (lang == LangSimplifiedChinese) {
        setWindowTitle(QStringLiteral("ORBEK 提示信息"));
        btn1->setText(QStringLiteral("确定"));
        btn2->setText(QStringLiteral("取消"));
    }
    // Places the buttons once at construction; showEvent repeats this after callers have changed
    // btn2's visibility.
    PlaceButtons();
}

void TMessageHintFrm::SetMessage(const QString &text)
{
    Message = text;
    // Clearing first makes the memo hold only this text instead of adding a paragraph to the old
    // one.
    mmo1->clear();
    mmo1->appendPlainText(Message);
}

void TMessageHintFrm::ButtonClicked(int result)
{
    // The buttons of the status window do nothing: only HideStatus ends it.
    if (AllowClose)
        done(result);
}

// Esc ends up here. The status window ignores it while AllowClose is false; a message box ends
// with result 2.
void TMessageHintFrm::reject()
{
    if (AllowClose)
        done(ResultCancel);
}

void TMessageHintFrm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the status window open when the title-bar button or close() asks it
    // to close.
    if (!AllowClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// With the width of 427, half is 213. With two buttons, OK goes to 213 - 75 = 138 and Cancel to
// 138 + 75 + 10 = 223. OK alone goes to 213 - 37 = 176.
void TMessageHintFrm::PlaceButtons()
{
    // Centred in the form: OK alone, or OK and Cancel with a gap between them.
    const int half = width() / 2;
    // isHidden reflects setVisible or hide even before the form is shown, whereas isVisible would
    // be false at that point.
    if (!btn2->isHidden()) {
        btn1->move(half - btn2->width(), btn1->y());
        btn2->move(btn1->x() + btn1->width() + kButtonGap, btn2->y());
    } else {
        btn1->move(half - btn1->width() / 2, btn1->y());
    }
}

void TMessageHintFrm::showEvent(QShowEvent *event)
{
    // Rewrites the memo from Message and re-centres the buttons on every show, since btn2 may have
    // been shown or hidden in between.
    mmo1->clear();
    mmo1->appendPlainText(Message);
    PlaceButtons();
    QDialog::showEvent(event);
}

int ShowMessageBox(const QString &text, bool withCancel)
{
    // QPointer turns null if the parent's destruction takes the box with it, and deleting null
    // does nothing.
    QPointer<TMessageHintFrm> box = new TMessageHintFrm(BoxParent());
    // The box must survive exec so that the explicit delete below is the only thing that destroys
    // it.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->SetMessage(text);
    box->cxProgressBar1->hide();
    box->btn2->setVisible(withCancel);
    const int result = box->exec();
    // The box may be gone already when the window it was centred on was destroyed meanwhile.
    delete box.data();
    // Any exec result other than 1 is reported as 2.
    return result == TMessageHintFrm::ResultOk ? TMessageHintFrm::ResultOk : TMessageHintFrm::ResultCancel;
}

int ShowStatus(const QString &text)
{
    TMessageHintFrm *form = StatusWindow();
    form->cxProgressBar1->hide();
    // The Cancel button and the bar may still be showing from an earlier message or progress call,
    // so they are hidden here.
    form->btn2->hide();
    if (!text.isEmpty())
        form->SetMessage(text);
    ShowModeless(form);
    // Always 0.
    return 0;
}

void ShowProgress(const QString &text, int position)
{
    TMessageHintFrm *form = StatusWindow();
    if (!text.isEmpty())
        form->SetMessage(text);
    // -1 hides the bar. Any other value is clamped into the bar's range, which stays at
    // QProgressBar's default of 0 to 100 here, so 150 shows as 100 and -5 as 0.
    if (position != -1) {
        QProgressBar *bar = form->cxProgressBar1;
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
        bar->show();
    } else {
        form->cxProgressBar1->hide();
    }
    ShowModeless(form);
}

void HideStatus()
{
    if (!MessageHintFrm)
        return;
    // AllowClose must be true before close(), or closeEvent would ignore the request. The form
    // only hides and stays allocated for the next ShowStatus.
    MessageHintFrm->AllowClose = true;
    MessageHintFrm->close();
}

void FreeMessageHintFrm()
{
    // Resetting the pointer makes the next StatusWindow build a new form, and HideStatus return
    // early until then.
    delete MessageHintFrm;
    MessageHintFrm = nullptr;
}
