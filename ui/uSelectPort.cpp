/*
 * Builds the fixed-size port chooser, with a label, a non-editable list and OK/Cancel buttons
 * placed by hand. SetPorts refills the list without preselecting a port. Each show sets the label
 * in the run's language and centres the dialog on its parent. The event filter on the list drops
 * typed keys, so the choice can only be made with the mouse.
 */
#include "uSelectPort.h"

#include "uPubShareInfo.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TSelectPortFrm::TSelectPortFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SelectPortFrm"));
    setWindowTitle(QStringLiteral("Select CommPort..."));
    setFixedSize(300, 120);

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(20, 14, 260, 18);

    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->setGeometry(20, 36, 260, 24);
    cbb1->setEditable(false);
    cbb1->installEventFilter(this);

    btn1 = new QPushButton(QStringLiteral("OK"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setGeometry(64, 78, 75, 25);
    btn1->setDefault(true);
    connect(btn1, &QPushButton::clicked, this, &QDialog::accept);

    btn2 = new QPushButton(QStringLiteral("Cancel"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setGeometry(161, 78, 75, 25);
    connect(btn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelectPortFrm::SetPorts(const QStringList &ports)
{
    cbb1->clear();
    cbb1->addItems(ports);
    // Index -1 leaves no port chosen until the user picks one.
    cbb1->setCurrentIndex(-1);
}

void TSelectPortFrm::showEvent(QShowEvent *event)
{
    const QString label = LangText("Please Select CommPort:", "请选择串口:", "請選擇串口:");
    // When LangText answers a null string, the label keeps its previous text.
    if (!label.isNull())
        lbl1->setText(label);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

bool TSelectPortFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Typing in the list would pick a port by its first letters; only a choice made with the
    // mouse counts, so key presses are dropped (those that work the dialog itself pass).
    if (watched == cbb1 && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            break;
        default:
            // Returning true consumes the key, so the list never sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
