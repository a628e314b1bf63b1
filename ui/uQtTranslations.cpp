#include "uQtTranslations.h"

#include "uPubShareInfo.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtTranslations(QCoreApplication *app, int langCode)
{
    QString locale;
    if (langCode == LangSimplifiedChinese)
        locale = QStringLiteral("zh_CN");
    else if (langCode == LangTraditionalChinese)
        locale = QStringLiteral("zh_TW");
    if (!app || locale.isEmpty())
        return false;
    auto *translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
