// Qt's own dialogs follow the program's language.
#include "UiTestUtil.h"

#include "uQtTranslations.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QTranslator>

// InstallQtTranslations returns whether it loaded a Qt translation. English and the untranslated
// 1031 load none, so they keep Qt's built-in English texts.
TEST(QtTranslations, QtDialogsSpeakTheChosenLanguage)
{
    struct Case
    {
        int lang;
        bool loaded;
        const char *lookIn, *cancel, *folder; // as a file dialog shows them
    };
    const Case cases[] = {
        {LangSimplifiedChinese, true, "查找范围：", "取消", "文件夹"},
        {LangTraditionalChinese, true, "尋找於：", "取消", "資料夾"},
        {LangEnglish, false, "Look in:", "Cancel", "Folder"},
        {1031, false, "Look in:", "Cancel", "Folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        EXPECT_EQ(InstallQtTranslations(qApp, c.lang), c.loaded);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8(c.lookIn));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
        EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QString::fromUtf8(c.folder));
        // Every installed translator is removed and deleted after each case, so the next case
        // starts from Qt's untranslated texts.
        for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
}
