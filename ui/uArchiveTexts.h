#pragma once

#include <QString>

#include <span>

// The texts of the archive and audit-trail windows and of the archive's messages, from section
// [archive] of a language file; a key the file lacks keeps its English text.
struct TArchiveTexts
{
    struct TKey
    {
        const char *Key;
        const char *English; // UTF-8
        QString TArchiveTexts::*Field;
    };
    static std::span<const TKey> Keys();

    TArchiveTexts(); // every text in English

    // Menu entries
    QString actArchive, actAuditTrail, actArchiveOn;
    // The archive window
    QString ArchiveCaption, Logger, From, To, Verdict, Any, Pass, Fail, NoLimits, NoData, Search, Open, Sign;
    QString Close, Id, Model, FirstSample, LastSample, Samples, StoredBy, StoredAt, Signatures, Location;
    QString SignCaption, SignMeaning, Reviewed, Approved;
    // The audit-trail window
    QString AuditCaption, Seq, Time, User, Computer, Program, IdSerial, Event, Details;
    // The events of the audit trail, by their code (Ev_write_info for write-info)
    QString Ev_download, Ev_import, Ev_live, Ev_report, Ev_export, Ev_sign, Ev_write_info, Ev_sync_time,
        Ev_write_user_offset, Ev_write_factory_offset, Ev_delete_data, Ev_restore_defaults, Ev_factory_sequence;
    // Messages
    QString NotArchived, NotAudited, CannotOpen, Signed;
};

TArchiveTexts LoadArchiveTexts(const QString &langFile);

// The name of an audit event in these texts; the code itself for an event they do not name.
QString EventText(const TArchiveTexts &texts, const QString &code);
