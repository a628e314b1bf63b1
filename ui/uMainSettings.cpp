// The settings the main window keeps: sys.ini (language and interface style) written as soon as
// the user changes them, and what the user hears when a settings file cannot be written or the
// language file cannot be read.
#include "uMain.h"

#include "uLangIniObj.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"

#include <QDir>
#include <QTimer>

void TMainFrm::KeepSettings()
{
    if (!PubShareInfo)
        return;
    QString error;
    if (!PubShareInfo->Save(&error))
        TellSettingNotKept(PubShareInfo->SysIniFile, error);
}

void TMainFrm::TellSettingNotKept(const QString &file, const QString &error)
{
    qWarning("setting not kept: %s", qPrintable(error));
    // Once per file: a disk that stays full would otherwise answer every click with a box.
    if (m_settingFilesTold.contains(file))
        return;
    m_settingFilesTold << file;
    const QString text = LangIniObj ? LangIniObj->settingNotKept : QString();
    ::ShowMessageBox(text + QLatin1Char('\n') + QDir::toNativeSeparators(error), false);
}

void TMainFrm::UseBuiltInTexts()
{
    if (!LangIniObj || !LangIniObj->UsesBuiltIn())
        return;
    // Told in the language the user chose, whose texts the code holds: that language's file is
    // the one that could not be read. The code's own texts follow the built-in English, so the
    // window is not half in one language; sys.ini keeps the choice for the next start.
    m_langFileError = QDir::toNativeSeparators(LangIniObj->BuiltInTextsNotice());
    PubShareInfo->LangCode = LangEnglish;
}
