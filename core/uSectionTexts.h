#pragma once

#include "IniFile.h"

#include <QFileInfo>
#include <QString>

#include <span>

// The texts of one section of a language file for a struct of texts whose keys carry their
// English text: every field starts in English, and a key the file has (not empty) replaces it.
// `Texts::TKey` has Key, English and Field (a pointer to a QString member of Texts).
template <typename Texts> void SetEnglishTexts(Texts *texts)
{
    for (const typename Texts::TKey &k : Texts::Keys())
        texts->*k.Field = QString::fromUtf8(k.English);
}

template <typename Texts> Texts LoadSectionTexts(const QString &langFile, const QString &section)
{
    Texts texts;
    if (langFile.isEmpty() || !QFileInfo::exists(langFile))
        return texts;
    const IniFile ini(langFile);
    for (const typename Texts::TKey &k : Texts::Keys()) {
        const QString value = ini.ReadString(section, QLatin1String(k.Key), QString());
        if (!value.isEmpty())
            texts.*k.Field = value;
    }
    return texts;
}
