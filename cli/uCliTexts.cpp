#include "uCliTexts.h"

#include "IniFile.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QFileInfo>

namespace {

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
    {"dewPoint", "dew point", &TCliTexts::dewPoint},
    {"archiveUnavailable", "The archive cannot be opened: %s", &TCliTexts::archiveUnavailable},
    {"notArchived", "%s is saved but not archived (%s). Add it later with: zr907 archive import FILE",
     &TCliTexts::notArchived},
    {"notAudited", "The %s is done but not recorded in the audit trail (%s).", &TCliTexts::notAudited},
    {"archiveAltered", "The archive was altered: %s", &TCliTexts::archiveAltered},
    {"archiveIntact", "The archive is intact: %s audit entries, %s data sets.", &TCliTexts::archiveIntact},
    {"archiveSigned", "Set %s signed: %s", &TCliTexts::archiveSigned},
    {"refused", "The logger refused the request.", &TCliTexts::refused},
    {"limitsUnread",
     "The alarm limits kept for this logger could not be read, so the report uses only those given here:",
     &TCliTexts::limitsUnread},
};

} // namespace

std::span<const TCliTexts::TKey> TCliTexts::Keys()
{
    return kKeys;
}

TCliTexts::TCliTexts(const TPubShareInfo *share)
{
    const QString file = share ? share->Paths.LangDir + QStringLiteral("/%1.ini").arg(share->LangCode) : QString();
    const bool present = !file.isEmpty() && QFileInfo::exists(file);
    const IniFile ini(present ? file : QString());
    for (const TKey &key : kKeys) {
        const QString fallback = QString::fromUtf8(key.Default);
        this->*key.Field =
            present ? ini.ReadString(QStringLiteral("cli"), QString::fromLatin1(key.Key), fallback) : fallback;
    }
}

const TLangIniObj &CliLang()
{
    static const TLangIniObj empty(nullptr);
    return LangIniObj ? *LangIniObj : empty;
}
