/*
 * Builds the command line's texts from one table of keys, English defaults and member pointers.
 * The constructor opens this run's language file if it exists and fills each field that has a
 * member pointer from section [cli], falling back to its default. Keys without a field are looked
 * up by Get when used, which finds their default in the same table; Format then fills %s
 * placeholders left to right. The file also picks a language code from the locale variables and
 * hands out the window's language object, or an empty one.
 */
#include "uCliTexts.h"

#include "IniFile.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QFileInfo>

namespace {

// Entries with a null Field (the usage texts) are never copied into members; Get reads them by key
// at the moment they are printed.
const TCliTexts::TKey kKeys[] = {
    {"severalLoggers", "Several loggers are connected; choose one with --port:", &TCliTexts::severalLoggers},
    {"notALogger", "There is no logger at %s. Loggers found:", &TCliTexts::notALogger},
    {"noPermission",
     "No permission to open %s: add the user to the dialout group (sudo usermod -aG dialout $USER), then log in "
     "again.",
     &TCliTexts::noPermission},
    {"cannotOpenPort", "Cannot open %s: %s", &TCliTexts::cannotOpenPort},
    {"portGone", "The logger's port %s has gone.", &TCliTexts::portGone},
    {"noAnswer", "The logger did not answer.", &TCliTexts::noAnswer},
    {"badReply", "The logger's reply failed its check twice.", &TCliTexts::badReply},
    {"noSamples", "The logger holds no samples; nothing was saved.", &TCliTexts::noSamples},
    {"fileMissing", "No such file: %s", &TCliTexts::fileMissing},
    {"cannotWrite", "Cannot write %s: %s", &TCliTexts::cannotWrite},
    {"eraseNeedsYes", "This deletes every sample stored in the logger: repeat the command with --yes.",
     &TCliTexts::eraseNeedsYes},
    {"restoreNeedsYes", "This replaces the logger's settings with its factory settings: repeat the command with --yes.",
     &TCliTexts::restoreNeedsYes},
    {"accessPrompt", "Access word: ", &TCliTexts::accessPrompt},
    {"accessNeeded",
     "Writing the factory offsets needs the access word: type it at the prompt or set ZR907_ACCESS_WORD.",
     &TCliTexts::accessNeeded},
    {"showFile", "File", &TCliTexts::showFile},
    {"showLogger", "Logger", &TCliTexts::showLogger},
    {"showModel", "Model", &TCliTexts::showModel},
    {"showSamples", "Samples", &TCliTexts::showSamples},
    {"showStart", "Start", &TCliTexts::showStart},
    {"showEnd", "End", &TCliTexts::showEnd},
    {"showMax", "Max", &TCliTexts::showMax},
    {"showMin", "Min", &TCliTexts::showMin},
    {"showMean", "Mean", &TCliTexts::showMean},
    {"offsetFactory", "Manufacturer offsets:", &TCliTexts::offsetFactory},
    {"rangeBadTime", "%s takes a time as yyyy-MM-dd[ HH:mm[:ss]], not %s", &TCliTexts::rangeBadTime},
    {"rangeInverted", "--from is later than --to.", &TCliTexts::rangeInverted},
    {"rangeEmpty", "No sample lies in the range; nothing was written.", &TCliTexts::rangeEmpty},
    {"progressBytes", "bytes", &TCliTexts::progressBytes},
    {"progressLeft", "left", &TCliTexts::progressLeft},
    {"outputNeeded", "export needs an output: --csv FILE, --txt FILE or --json FILE", &TCliTexts::outputNeeded},
    {"outputSameFile", "%s and %s name the same file.", &TCliTexts::outputSameFile},
    {"outputStdoutTwice", "Only one output can go to standard output (-).", &TCliTexts::outputStdoutTwice},
    {"outputFolder", "Cannot create %s: %s", &TCliTexts::outputFolder},
    {"savedAs", "The data set was saved as %s.", &TCliTexts::savedAs},
    {"stdoutFailed", "Cannot write to standard output: %s", &TCliTexts::stdoutFailed},
    {"offsetsNeedOne", "offsets set needs exactly one of --user and --factory", &TCliTexts::offsetsNeedOne},
    {"usageTryHelp", "Try \"zr907 --help\".", &TCliTexts::usageTryHelp},
    {"cannotRead", "Cannot read %s: %s", &TCliTexts::cannotRead},
    {"usageUnknownOption", "unknown option %s", nullptr},
    {"usageNeedsValue", "%s needs a value (%s)", nullptr},
    {"usageNoValue", "%s takes no value", nullptr},
    {"usageEmptyValue", "%s needs a name, not an empty text", nullptr},
    {"usageFormat", "--format is text or json, not %s", nullptr},
    {"usageLang", "--lang is 1033, 2052 or 1028, not %s", nullptr},
    {"usageTwice", "%s is given twice", nullptr},
    {"usageUnknownCommand", "unknown command %s", nullptr},
    {"usageNoCommand", "no command given", nullptr},
    {"usageNeedsSubcommand", "%s needs a subcommand", nullptr},
    {"usageNoOperands", "%s takes no operands", nullptr},
    {"usageOperands", "%s takes %s", nullptr},
    {"usageEmptyOperand", "%s needs a file name, not an empty text", nullptr},
    {"usageProgress", "--progress and --no-progress exclude each other", nullptr},
    {"usageUnknownSetting", "unknown setting %s (name, interval, delay, start, loop, t-high, t-low, rh-high, rh-low)",
     nullptr},
};

} // namespace

std::span<const TCliTexts::TKey> TCliTexts::Keys()
{
    // The table is static, so the returned span stays valid for the whole run.
    return kKeys;
}

TCliTexts::TCliTexts(const TPubShareInfo *share)
{
    // With a share whose LangCode is 1033 this names <LangDir>/1033.ini; a null share or a missing
    // file leaves m_ini null, and every text is then its default.
    const QString file = share ? share->Paths.LangDir + QStringLiteral("/%1.ini").arg(share->LangCode) : QString();
    if (!file.isEmpty() && QFileInfo::exists(file))
        m_ini = std::make_shared<const IniFile>(file);
    for (const TKey &key : kKeys)
        if (key.Field)
            this->*key.Field = Get(key.Key, QString::fromUtf8(key.Default));
}

QString TCliTexts::Get(const char *key, const QString &fallback) const
{
    QString english = fallback;
    // Only a null fallback, the default argument, triggers the table search; an empty string
    // passed on purpose is kept. A key outside the table, such as a help key, then stays null
    // unless the file has it.
    if (english.isNull())
        for (const TKey &k : kKeys)
            if (qstrcmp(k.Key, key) == 0)
                english = QString::fromUtf8(k.Default);
    if (!m_ini)
        return english;
    // The English text is the default handed to ReadString, used when section [cli] lacks the key.
    return m_ini->ReadString(QStringLiteral("cli"), QString::fromLatin1(key), english);
}

QString TCliTexts::Format(const char *key, const QStringList &args) const
{
    QString text = Get(key);
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        // The search resumes after the inserted argument, so a %s inside an argument is left
        // alone. Example: "Cannot open %s: %s" with {"x%s", "busy"} gives "Cannot open x%s: busy".
        // Extra arguments are ignored, and placeholders without an argument stay as %s.
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}

int LangCodeFromEnvironment()
{
    QByteArray locale;
    // The first non-empty variable wins even when it names a language handled as English, and no
    // later one is read.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qgetenv(name);
        if (!locale.isEmpty())
            break;
    }
    // language_TERRITORY.codeset@modifier
    const QByteArray tag = locale.split('.').front().split('@').front();
    if (tag == "zh_TW" || tag == "zh_HK" || tag == "zh_MO")
        return LangTraditionalChinese;
    if (tag == "zh_CN" || tag == "zh_SG")
        return LangSimplifiedChinese;
    return LangEnglish;
}

const TLangIniObj &CliLang()
{
    // Built once with no share, so callers always get a usable object even while LangIniObj is
    // null, as it is after main clears it.
    static const TLangIniObj empty(nullptr);
    return LangIniObj ? *LangIniObj : empty;
}
