/*
 * Builds a small modal prompt for one line of text and uses it to ask the operator for the access
 * word. TInputQueryFrm places its controls by hand in units of the font's average character width,
 * then centres itself when shown. InputQuery runs the box modally and hands back the typed text.
 * AskAccessWord chains InputQuery with IsAccessWord and the wrong-word message to give one of
 * three outcomes.
 */
#include "uInputQuery.h"

#include "uMessageHint.h"
#include "uOffsetCheck.h"
#include "uPubShareInfo.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

// A proxy style that answers only the password-character hint with its own character and passes
// every other hint to the style beneath it.
class TMaskStyle : public QProxyStyle
{
public:
    explicit TMaskStyle(QChar mask) : m_mask(mask) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

} // namespace

TInputQueryFrm::TInputQueryFrm(const QString &caption, const QString &prompt, const QString &defaultText, QChar mask,
                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputQueryFrm"));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblPrompt = new QLabel(prompt, this);
    lblPrompt->setWordWrap(true);
    lblPrompt->setTextFormat(Qt::PlainText);

    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setMaxLength(255);
    if (!mask.isNull()) {
        edtValue->setEchoMode(QLineEdit::Password);
        // The style decides the mask character; this one answers with the character asked for.
        auto *style = new TMaskStyle(mask);
        // setStyle does not take ownership, so parenting the style to the edit ties its lifetime
        // to the edit's.
        style->setParent(edtValue);
        edtValue->setStyle(style);
    }
    edtValue->setText(defaultText);
    // The default text starts selected, so the first key typed replaces it.
    edtValue->selectAll();

    btnOk = new QPushButton(LangTextOrEnglish("OK", "确定", "確定"), this);
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel = new QPushButton(LangTextOrEnglish("Cancel", "取消", "取消"), this);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    PlaceControls();
    edtValue->setFocus();
}

QString TInputQueryFrm::Value() const
{
    return edtValue->text();
}

void TInputQueryFrm::PlaceControls()
{
    // The average character of the font: the 52 letters' width divided by 52, and their height.
    const QFontMetrics metrics(font());
    // Example: if the 52 letters measure 364 px, w is 7.0, and units(41) gives 287 px.
    const double w =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    const int h = metrics.height();
    const auto units = [w](double n) { return static_cast<int>(std::lround(n * w)); };

    const int labelWidth = units(41);
    // The label is at least one line high, and taller when the prompt wraps at the label's width.
    const int labelHeight = std::max(h, lblPrompt->heightForWidth(labelWidth));
    lblPrompt->setGeometry(units(2), h, labelWidth, labelHeight);

    // bottom() + 1 is the first pixel below the label, and the edit sits 5 px under that.
    const int editTop = lblPrompt->geometry().bottom() + 1 + 5;
    edtValue->setGeometry(units(2), editTop, units(41), edtValue->sizeHint().height());

    const int buttonTop = edtValue->geometry().bottom() + 1 + 15;
    const int buttonWidth = units(12.5);
    // The buttons are 1.75 lines high, but never lower than their own size hint needs.
    const int buttonHeight = std::max(static_cast<int>(std::lround(1.75 * h)), btnOk->sizeHint().height());
    btnOk->setGeometry(units(9.5), buttonTop, buttonWidth, buttonHeight);
    btnCancel->setGeometry(units(23), buttonTop, buttonWidth, buttonHeight);

    // Forty-five units leave two units either side of the 41-unit label and edit, and 13 px below
    // the buttons.
    setFixedSize(units(45), buttonTop + buttonHeight + 13);
}

void TInputQueryFrm::showEvent(QShowEvent *event)
{
    // Centred on the screen, whoever the parent is.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // There may be no screen at all, in which case the box stays where it is. The frame rather
    // than the client area is centred, so the title bar is counted.
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

bool InputQuery(const QString &caption, const QString &prompt, const QString &defaultText, QChar mask, QString *value,
                QWidget *parent)
{
    TInputQueryFrm box(caption, prompt, defaultText, mask, parent);
    const bool ok = box.exec() == QDialog::Accepted;
    // The text is written back even after Cancel, so a caller must check the result before using
    // it.
    if (value)
        *value = box.Value();
    return ok;
}

EAccessWord AskAccessWord(QWidget *parent)
{
    QString word;
    // An empty word counts as a cancel and is never checked against the access word.
    if (!InputQuery(QStringLiteral("ZR907ABC"), QStringLiteral(u"请输入密码"), QString(), QLatin1Char('*'), &word,
                    parent) ||
        word.isEmpty())
        return EAccessWord::Cancelled;
    if (!IsAccessWord(word)) {
        ShowMessageBox(WrongAccessWordText());
        return EAccessWord::Wrong;
    }
    return EAccessWord::Granted;
}
