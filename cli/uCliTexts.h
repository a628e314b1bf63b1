#pragma once

#include <QString>

#include <QStringList>

#include <memory>
#include <span>

class IniFile;
class TLangIniObj;
class TPubShareInfo;

// The command line's own texts: section [cli] of the language file of this run, each with an
// English default in the code. Texts the windows already have (the [message] and [device]
// sections) come from TLangIniObj instead.
class TCliTexts
{
public:
    struct TKey
    {
        const char *Key;
        const char *Default;
        QString TCliTexts::*Field; // nullptr: read through Get() where it is used
    };

    // Reads <LangCode>.ini in the language folder of `share` (beside the program, or the installed
    // share folder); without a file every text is its default.
    explicit TCliTexts(const TPubShareInfo *share = nullptr);
    static std::span<const TKey> Keys();

    // The text of `key` in this run's language: one of Keys(), or a key of the help texts
    // ("help.download"); `fallback` when the file has none.
    QString Get(const char *key, const QString &fallback = QString()) const;
    // The text of `key` with its %s placeholders filled in order.
    QString Format(const char *key, const QStringList &args) const;

    QString severalLoggers, notALogger, noPermission, cannotOpenPort, portGone, noAnswer, badReply;
    QString noSamples, fileMissing, cannotWrite, eraseNeedsYes, restoreNeedsYes, accessPrompt;
    QString accessNeeded, showFile, showLogger, showModel, showSamples, showStart, showEnd, showMax;
    QString showMin, showMean, offsetFactory, rangeBadTime, rangeInverted, rangeEmpty, progressBytes;
    QString progressLeft, outputNeeded, outputSameFile, outputStdoutTwice, outputFolder, savedAs, stdoutFailed;
    QString offsetsNeedOne, usageTryHelp, cannotRead;

private:
    std::shared_ptr<const IniFile> m_ini; // the language file; none: every text is its default
};

// The language the environment asks for (LC_ALL, else LC_MESSAGES, else LANG): zh_CN and zh_SG
// Simplified Chinese, zh_TW, zh_HK and zh_MO Traditional Chinese, anything else English.
int LangCodeFromEnvironment();

// The window's texts of this run (LangIniObj), or empty texts when there are none.
const TLangIniObj &CliLang();
