// Qt's own dialogs follow the program's language.
#include "UiTestUtil.h"

#include "uQtTranslations.h"

#include <QTranslator>

TEST(QtTranslations, QtDialogsSpeakTheChosenLanguage)
{
    struct Case
    {
        int lang;
        bool loaded;
        const char *lookIn, *cancel; // as a file dialog shows them
    };
    const Case cases[] = {
        {LangSimplifiedChinese, true, "查找范围：", "取消"},
        {LangTraditionalChinese, true, "尋找於：", "取消"},
        {LangEnglish, false, "Look in:", "Cancel"},
        {1031, false, "Look in:", "Cancel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        EXPECT_EQ(InstallQtTranslations(qApp, c.lang), c.loaded);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8(c.lookIn));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
        for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
}
