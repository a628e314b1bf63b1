#pragma once

#include <QString>

#include <span>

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
        QString TCliTexts::*Field;
    };

    // Reads <LangCode>.ini in the language folder of `share` (beside the program, or the installed
    // share folder); without a file every text is its default.
    explicit TCliTexts(const TPubShareInfo *share = nullptr);
    static std::span<const TKey> Keys();

    QString severalLoggers, notALogger, noPermission, cannotOpenPort, portGone, noAnswer, badReply;
    QString noSamples, fileMissing, cannotWrite, eraseNeedsYes, restoreNeedsYes, accessPrompt;
    QString accessNeeded, showFile, showLogger, showModel, showSamples, showStart, showEnd, showMax;
    QString showMin, showMean, offsetFactory, dewPoint;
    QString archiveUnavailable, notArchived, notAudited, archiveAltered, archiveIntact, archiveSigned;
    QString refused, limitsUnread;
};

// The window's texts of this run (LangIniObj), or empty texts when there are none.
const TLangIniObj &CliLang();
