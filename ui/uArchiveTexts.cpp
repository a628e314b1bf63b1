/*
 * A single table pairs each text's key in the language file with its English default and the
 * member it fills. The constructor fills every member with English through this table.
 * LoadArchiveTexts then overrides members from the [archive] section of a language file, and
 * EventText finds an audit event's name by building its key. A new text needs both a member and a
 * row here.
 */
#include "uArchiveTexts.h"

#include "IniFile.h"

#include <QFileInfo>

namespace {

using T = TArchiveTexts;

// Pointers to members let one loop set any field. EventText relies on the rows starting with Ev_
// matching event codes whose hyphens are replaced by underscores.
const T::TKey kKeys[] = {
    {"actArchive", "Archive...", &T::actArchive},
    {"actAuditTrail", "Audit trail", &T::actAuditTrail},
    {"actArchiveOn", "Store downloads in the archive", &T::actArchiveOn},
    {"ArchiveCaption", "Archive", &T::ArchiveCaption},
    {"Logger", "Logger", &T::Logger},
    {"From", "From", &T::From},
    {"To", "To", &T::To},
    {"Verdict", "Verdict", &T::Verdict},
    {"Any", "any", &T::Any},
    {"Pass", "passed", &T::Pass},
    {"Fail", "failed", &T::Fail},
    {"NoLimits", "no limits", &T::NoLimits},
    {"NoData", "no samples", &T::NoData},
    {"Search", "Search", &T::Search},
    {"Open", "Open", &T::Open},
    {"Sign", "Sign...", &T::Sign},
    {"Close", "Close", &T::Close},
    {"Id", "No.", &T::Id},
    {"Model", "Model", &T::Model},
    {"FirstSample", "First sample", &T::FirstSample},
    {"LastSample", "Last sample", &T::LastSample},
    {"Samples", "Samples", &T::Samples},
    {"StoredBy", "Stored by", &T::StoredBy},
    {"StoredAt", "Stored (UTC)", &T::StoredAt},
    {"Signatures", "Signatures", &T::Signatures},
    {"Location", "Archive: %1", &T::Location},
    {"SignCaption", "Sign data set %1", &T::SignCaption},
    {"SignMeaning", "Meaning of the signature:", &T::SignMeaning},
    {"Reviewed", "reviewed", &T::Reviewed},
    {"Approved", "approved", &T::Approved},
    {"AuditCaption", "Audit trail", &T::AuditCaption},
    {"Seq", "No.", &T::Seq},
    {"Time", "Time (UTC)", &T::Time},
    {"User", "User", &T::User},
    {"Computer", "Computer", &T::Computer},
    {"Program", "Program", &T::Program},
    {"IdSerial", "Serial", &T::IdSerial},
    {"Event", "Event", &T::Event},
    {"Details", "Details", &T::Details},
    {"Ev_download", "Download", &T::Ev_download},
    {"Ev_import", "Import", &T::Ev_import},
    {"Ev_live", "Live", &T::Ev_live},
    {"Ev_report", "Report", &T::Ev_report},
    {"Ev_export", "Export", &T::Ev_export},
    {"Ev_sign", "Signature", &T::Ev_sign},
    {"Ev_write_info", "Settings written", &T::Ev_write_info},
    {"Ev_sync_time", "Clock set", &T::Ev_sync_time},
    {"Ev_write_user_offset", "User offsets written", &T::Ev_write_user_offset},
    {"Ev_write_factory_offset", "Manufacturer offsets written", &T::Ev_write_factory_offset},
    {"Ev_delete_data", "Records erased", &T::Ev_delete_data},
    {"Ev_restore_defaults", "Defaults restored", &T::Ev_restore_defaults},
    {"Ev_factory_sequence", "Factory reset", &T::Ev_factory_sequence},
    {"NotArchived",
     "The download was not stored in the archive: %1. Save it as a file and add it later with "
     "zr907 archive import.",
     &T::NotArchived},
    {"NotAudited", "The %1 was not recorded in the audit trail: %2", &T::NotAudited},
    {"CannotOpen", "The archive cannot be opened: %1", &T::CannotOpen},
    {"Signed", "The data set has been signed.", &T::Signed},
};

} // namespace

std::span<const T::TKey> TArchiveTexts::Keys()
{
    // The array converts to a span over all of its rows.
    return kKeys;
}

TArchiveTexts::TArchiveTexts()
{
    for (const TKey &key : kKeys)
        this->*key.Field = QString::fromUtf8(key.English);
}

TArchiveTexts LoadArchiveTexts(const QString &langFile)
{
    TArchiveTexts texts;
    // With no file name or a missing file every text stays English, and no error is reported.
    if (langFile.isEmpty() || !QFileInfo::exists(langFile))
        return texts;
    const IniFile ini(langFile);
    for (const TArchiveTexts::TKey &key : TArchiveTexts::Keys())
        texts.*key.Field = ini.ReadString(QStringLiteral("archive"), QString::fromLatin1(key.Key), texts.*key.Field);
    return texts;
}

QString EventText(const TArchiveTexts &texts, const QString &code)
{
    // For example "write-info" becomes "Ev_write_info" and matches that row. Each key is compared
    // in turn, and a code with no row is returned unchanged.
    const QString key = QStringLiteral("Ev_") + QString(code).replace(u'-', u'_');
    for (const TArchiveTexts::TKey &k : TArchiveTexts::Keys())
        if (key == QLatin1String(k.Key))
            return texts.*k.Field;
    return code;
}
