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
    // Messages
    QString NotArchived, NotAudited, CannotOpen, Signed;
};

TArchiveTexts LoadArchiveTexts(const QString &langFile);
