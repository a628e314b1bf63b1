/*
 * Installs Qt's own translations for the two Chinese languages, together with a small translator
 * for texts that Qt's files lack. Other language codes, a null app, or a qtbase file that cannot
 * be found all answer false, and nothing is installed in those cases. The gap translator is
 * installed before qtbase. Qt asks the most recently installed translator first, so the gap texts
 * are used only when qtbase returns nothing.
 */
#include "uQtTranslations.h"

#include "uPubShareInfo.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Texts Qt's own translations leave out in this Qt version: the file dialogs' type column shows
// them beside the translated captions.
class TQtGapTexts : public QTranslator
{
public:
    TQtGapTexts(QObject *parent, bool simplified) : QTranslator(parent), m_simplified(simplified) {}

    // A QTranslator with no file loaded counts as empty; answering false marks this one as holding
    // texts.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Any other context, or a null source, gets an empty answer, which lets Qt fall back to
        // the source text.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !sourceText)
            return {};
        struct TText
        {
            const char *source, *simplified, *traditional;
        };
        static const TText texts[] = {
            {"Folder", "文件夹", "資料夾"},
            {"Drive", "驱动器", "磁碟機"},
            {"Unknown", "未知", "未知"},
        };
        for (const TText &t : texts)
            if (qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(m_simplified ? t.simplified : t.traditional);
        return {};
    }

private:
    bool m_simplified;
};

} // namespace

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
    // When the file cannot be loaded, nothing is installed, not even the gap texts, and the
    // program stays with Qt's English.
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(new TQtGapTexts(app, langCode == LangSimplifiedChinese));
    return QCoreApplication::installTranslator(translator);
}
