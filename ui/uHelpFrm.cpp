#include "uHelpFrm.h"

#include "uHelpManual.h"
#include "uPubShareInfo.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

THelpFrm::THelpFrm(const QString &manualFile, const QString &caption, QWidget *parent)
    : QDialog(parent), m_manualFile(manualFile)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(900, 700);

    brwHelp = new QTextBrowser(this);
    brwHelp->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(brwHelp);

    QString error;
    // Pictures keep their size up to the browser's usual width; wider ones are narrowed.
    m_loaded = LoadManual(brwHelp->document(), manualFile, 860, &error);
    // Narrowing the pictures edits the document, which leaves the view at its end.
    brwHelp->moveCursor(QTextCursor::Start);
    if (!m_loaded) {
        brwHelp->setPlainText(LangTextOrEnglish("The help is not installed. It was looked for in:\n%1",
                                                "帮助文件未安装。查找位置:\n%1", "說明檔案未安裝。查找位置:\n%1")
                                  .arg(QFileInfo(manualFile).absoluteFilePath()));
    }
}
