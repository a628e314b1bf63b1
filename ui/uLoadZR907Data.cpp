/*
 * Builds the reference-reading picker: a read-only source memo filled from a text file, and a
 * target memo to which single source lines are copied. An event filter on both memo viewports
 * turns each click into a whole-line selection and records its number in SourceLine or TargetLine.
 * A double click in the source copies that line at once. Any change to the target text re-selects
 * the target line at the caret, and m_selecting marks the selections made by code so that handler
 * skips them. Files are decoded by byte-order mark, then as UTF-8, then as GB18030, with line ends
 * made LF before display.
 */
#include "uLoadZR907Data.h"

#include "uFileAccess.h"
#include "uMessageHint.h"

#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QPlainTextEdit *MakeMemo(QWidget *parent, const QString &hint)
{
    auto *memo = new QPlainTextEdit(parent);
    // Read-only, so lines change only through the buttons, the double click and file loading.
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setToolTip(hint);
    // Keep the caret where the user clicked, also in a read-only memo.
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return memo;
}

// The instrument's export is plain text: a byte-order mark decides; otherwise UTF-8 when the
// bytes are valid UTF-8, else the Chinese Windows code page the instrument software writes.
QString DecodeText(const QByteArray &bytes)
{
    if (const auto bom = QStringConverter::encodingForData(bytes))
        return QStringDecoder(*bom).decode(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Plain ASCII is valid UTF-8 and is taken here.
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    // Whether GB18030 is available depends on the Qt build. When it is missing, or the bytes fail
    // it too, Latin-1 maps every byte to one character and cannot fail.
    if (gb18030.isValid()) {
        const QString chinese = gb18030.decode(bytes);
        if (!gb18030.hasError())
            return chinese;
    }
    return QString::fromLatin1(bytes);
}

} // namespace

TLoadZR907DataFrm::TLoadZR907DataFrm(QWidget *parent) : QDialog(parent)
{
    // The captions are UTF-8 literals and are turned into QStrings here so their characters
    // survive.
    const auto u = [](const char *text) { return QString::fromUtf8(text); };
    setWindowTitle(u("加载ZR914测量数据..."));
    setFixedSize(818, 415);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    grpSource = new QGroupBox(u("ZR914源数据"), this);
    grpSource->setFixedWidth(385);
    auto *source = new QVBoxLayout(grpSource);
    btn1 = new QPushButton(u("Open ZR914 Data(.txt)"), grpSource);
    mmo1 = MakeMemo(grpSource, u("双击选中并添加记录！"));
    source->addWidget(btn1);
    source->addWidget(mmo1, 1);
    layout->addWidget(grpSource);

    pnlButtons = new QWidget(this);
    pnlButtons->setFixedWidth(112);
    auto *buttons = new QVBoxLayout(pnlButtons);
    buttons->addStretch(1);
    btn3 = new QPushButton(u("选中源记录>>"), pnlButtons);
    btn4 = new QPushButton(u("清除目标记录"), pnlButtons);
    btn5 = new QPushButton(u("清除目标记录All"), pnlButtons);
    btn6 = new QPushButton(u("确定"), pnlButtons);
    btn7 = new QPushButton(u("取消"), pnlButtons);
    // Auto-default is off so these buttons never act as the dialog's default button when Enter is
    // pressed.
    for (QPushButton *b : {btn3, btn4, btn5}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addSpacing(30);
    buttons->addWidget(btn6);
    buttons->addWidget(btn7);
    buttons->addStretch(1);
    layout->addWidget(pnlButtons);

    grpTarget = new QGroupBox(u("目标数据"), this);
    grpTarget->setFixedWidth(313);
    auto *target = new QVBoxLayout(grpTarget);
    btn2 = new QPushButton(u("Open ZR907 Data"), grpTarget);
    btn2->setAutoDefault(false);
    mmo2 = MakeMemo(grpTarget, u("前6条记录有效！"));
    target->addWidget(btn2);
    target->addWidget(mmo2, 1);
    layout->addWidget(grpTarget);

    btn1->setAutoDefault(false);
    connect(btn1, &QPushButton::clicked, this, &TLoadZR907DataFrm::btn1Click);
    connect(btn3, &QPushButton::clicked, this, &TLoadZR907DataFrm::btn3Click);
    connect(btn4, &QPushButton::clicked, this, &TLoadZR907DataFrm::btn4Click);
    connect(btn5, &QPushButton::clicked, this, &TLoadZR907DataFrm::btn5Click);
    connect(btn6, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn7, &QPushButton::clicked, this, &QDialog::reject);
    // Appending, removing or clearing lines re-selects the line under the caret and makes it
    // TargetLine. Changes made by the selection code itself are skipped through m_selecting.
    connect(mmo2, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_selecting)
            TargetLine = SelectLineAtCaret(mmo2);
    });
    // The filters go on the viewports, which receive the mouse events, not on the memo widgets.
    mmo1->viewport()->installEventFilter(this);
    mmo2->viewport()->installEventFilter(this);

    // Centres the dialog on the primary screen's free area; without a screen it stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QStringList TLoadZR907DataFrm::Lines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    // An empty memo gives no lines instead of one empty line; "a\nb" gives two.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TLoadZR907DataFrm::showEvent(QShowEvent *event)
{
    // Each showing starts with both lists empty, so lines from an earlier use are not returned
    // again.
    mmo1->clear();
    mmo2->clear();
    QDialog::showEvent(event);
}

bool TLoadZR907DataFrm::eventFilter(QObject *watched, QEvent *event)
{
    const bool source = watched == mmo1->viewport();
    const bool target = watched == mmo2->viewport();
    if (!source && !target)
        return QDialog::eventFilter(watched, event);
    QPlainTextEdit *memo = source ? mmo1 : mmo2;
    if (event->type() == QEvent::MouseButtonRelease) {
        // The press has put the caret under the mouse; the whole line becomes the selection.
        const int line = SelectLineAtCaret(memo);
        (source ? SourceLine : TargetLine) = line;
    } else if (source && event->type() == QEvent::MouseButtonDblClick) {
        // Takes the line under the mouse instead of the memo's own word selection.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The caret is moved under the mouse first, so the selected line is the one that was
        // double-clicked.
        memo->setTextCursor(memo->cursorForPosition(mouse->position().toPoint()));
        SourceLine = SelectLineAtCaret(memo);
        btn3Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TLoadZR907DataFrm::SelectLine(QPlainTextEdit *memo, int line)
{
    // A line number outside the document gives an invalid block and leaves the selection as it
    // was.
    const QTextBlock block = memo->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    // Anchor at the line's start and caret at its end: the whole line without its break.
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

int TLoadZR907DataFrm::SelectLineAtCaret(QPlainTextEdit *memo)
{
    // m_selecting is set around the selection so the target memo's textChanged handler ignores it.
    const int line = memo->textCursor().blockNumber();
    m_selecting = true;
    SelectLine(memo, line);
    m_selecting = false;
    return line;
}

void TLoadZR907DataFrm::SelectSourceLine(int line)
{
    SelectLine(mmo1, line);
    SourceLine = line;
}

void TLoadZR907DataFrm::SelectTargetLine(int line)
{
    SelectLine(mmo2, line);
    TargetLine = line;
}

bool TLoadZR907DataFrm::LoadSourceFile(const QString &path)
{
    QFile file(path);
    bool notAFile = false;
    QString reason;
    // A named pipe chosen here would hold the window until something writes to it.
    if (!OpenRegularFile(file, QIODevice::ReadOnly, &notAFile, &reason)) {
        ShowMessageBox(QStringLiteral("无法打开文件 %1：%2").arg(path, notAFile ? QStringLiteral("不是文件") : reason));
        return false;
    }
    QString text = DecodeText(file.readAll());
    // CRLF is replaced first, so a Windows line end becomes one LF and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // the last line's line break does not open another line
    mmo1->setPlainText(text);
    // The first line of a new file is the selected source line.
    SourceLine = 0;
    return true;
}

void TLoadZR907DataFrm::btn1Click()
{
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadSourceFile(dialog.selectedFiles().constFirst());
}

void TLoadZR907DataFrm::btn3Click()
{
    const QStringList source = Lines(mmo1);
    if (source.isEmpty())
        return;
    // The remembered line may belong to an earlier, longer file.
    const QString line = source.value(SourceLine);
    // QStringList::value gives an empty string for a line past the end, so an empty line is
    // appended in that case.
    mmo2->appendPlainText(line);
}

void TLoadZR907DataFrm::btn4Click()
{
    QStringList target = Lines(mmo2);
    // TargetLine may be out of range after the target was cleared or shortened; then nothing is
    // removed.
    if (TargetLine < 0 || TargetLine >= target.size())
        return;
    target.removeAt(TargetLine);
    // Replacing the text emits textChanged, which re-selects the line at the caret and sets
    // TargetLine from it.
    mmo2->setPlainText(target.join(QLatin1Char('\n')));
}

void TLoadZR907DataFrm::btn5Click()
{
    mmo2->clear();
}
