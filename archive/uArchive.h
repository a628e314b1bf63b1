#pragma once

#include "uArchiveLocation.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The archive of data sets and the audit trail, in one SQLite file or on a PostgreSQL server.
// It keeps every data set as its exact file image with that image's SHA-256 (the same image
// twice is one entry) and what a search needs beside it, and an append-only audit trail whose
// rows are chained by hashes, so any change made behind the program's back shows in Verify.
// Every function answers whether it worked; Error() says why not, in English.

// Who is acting: the login name, the computer, the program and its version.
struct TArchiveActor
{
    QString User, Computer, Program, Version;
    // The user logged in and this computer's name, with the given program.
    static TArchiveActor Current(const QString &program, const QString &version);
};

// Minimum, maximum and mean of one channel over the set's decodable samples.
struct TArchiveChannel
{
    bool Measured = false;
    double Min = 0, Max = 0, Mean = 0;
};

// What is kept beside a set's bytes. DescribeDataSet (uArchiveSetInfo.h) fills it from a set.
struct TArchiveSetInfo
{
    QString LoggerName;
    int Model = 0;
    QString IdSerial;    // from the logger's ReadInfo; empty for a set imported from a file
    QString FirstSample; // ISO 8601, the logger's own clock
    QString LastSample;
    int Count = 0;
    int IntervalSeconds = 0;
    std::array<TArchiveChannel, 3> Channels; // temperature, humidity, pressure
    QJsonObject Limits;                      // the alarm limits the verdict is taken against
    QString Verdict;                         // pass, fail, none (no limits), nodata
    QString Origin;                          // download, live, import
};

// A stored set as listed (its bytes are fetched by Get).
struct TArchiveSetRow
{
    qint64 Id = 0;
    QString Sha256; // hex
    qint64 Size = 0;
    TArchiveSetInfo Info;
    QString StoredBy, Computer, Program, StoredUtc;
    int Signatures = 0;
};

struct TArchiveSetFilter
{
    QString LoggerName; // exact; empty: every logger
    QString From, To;   // ISO 8601; a set is listed when its samples reach into [From, To]
    QString Verdict;    // empty: any
};

// One event of the audit trail before it is written.
struct TAuditEvent
{
    QString LoggerName, IdSerial;
    QString Event; // download, import, report, export, sign, write-info, sync-time, ...
    QJsonObject Details;
    QString SetSha256; // the set the event is about, if any
};

struct TAuditRow
{
    qint64 Seq = 0;
    QString AtUtc, User, Computer, Program, LoggerName, IdSerial, Event, SetSha256;
    QString Details; // JSON text, exactly as hashed
    QString Hash;
};

struct TAuditFilter
{
    QString LoggerName;
    QString From, To; // UTC, ISO 8601
};

struct TSignature
{
    QString User, AtUtc, Meaning;
};

// The outcome of Verify: empty Problem when everything matches.
struct TArchiveVerdict
{
    qint64 AuditRows = 0, Sets = 0;
    QString Problem;      // the first entry that does not match, in English
    QString ProblemKind;  // audit, set, head
    qint64 ProblemId = 0; // audit sequence number or set id
    bool Ok() const { return Problem.isEmpty(); }
};

struct TStoredSet
{
    qint64 Id = 0;
    QString Sha256;
    bool Added = false; // false: that image was already in the archive
};

class TArchive
{
public:
    static constexpr int LatestSchemaVersion = 3;

    // Opens the archive at `location`, creating it (a new SQLite file) or bringing its schema up
    // to `schemaVersion` (tests ask for an older one). Null with the reason in *error.
    static std::unique_ptr<TArchive> Open(const QString &location, const TArchiveActor &actor, QString *error = nullptr,
                                          int schemaVersion = LatestSchemaVersion);
    ~TArchive();
    TArchive(const TArchive &) = delete;
    TArchive &operator=(const TArchive &) = delete;

    const TArchiveLocation &Location() const { return m_location; }
    const TArchiveActor &Actor() const { return m_actor; }
    QString Error() const { return m_error; }
    int SchemaVersion() const { return m_schemaVersion; }
    QSqlDatabase &Database() { return m_db; }

    // Stores a set's file image and appends its audit row (event = info.Origin) in one
    // transaction. The same image again adds no second entry but still its audit row.
    std::optional<TStoredSet> StoreSet(const QByteArray &image, const TArchiveSetInfo &info);
    std::vector<TArchiveSetRow> ListSets(const TArchiveSetFilter &filter, bool *ok = nullptr);
    // A set by its id or by its SHA-256 (hex, whole).
    std::optional<TArchiveSetRow> FindSet(const QString &idOrSha);
    std::optional<QByteArray> SetImage(qint64 id);

    // Appends one row to the audit trail; false when it could not be written.
    bool Append(const TAuditEvent &event);
    std::vector<TAuditRow> ListAudit(const TAuditFilter &filter, bool *ok = nullptr);
    // Signs a stored set with `meaning`: an audit row naming the set and its SHA-256.
    bool Sign(const TArchiveSetRow &set, const QString &meaning);
    std::vector<TSignature> Signatures(const QString &sha256);
    // The signatures of the set whose image is `image`, one line each for a report:
    // "reviewed (ann, 2026-12-13 09:30 UTC)". Empty when the set is not archived.
    QStringList SignatureLines(const QByteArray &image);
    // Recomputes the audit chain and every set's SHA-256 and names the first mismatch.
    std::optional<TArchiveVerdict> Verify();

    // The text the hash of an audit row covers, and that hash given the previous row's.
    static QByteArray CanonicalText(const TAuditRow &row);
    static QString ChainHash(const QString &previousHash, const TAuditRow &row);

private:
    TArchive(const TArchiveLocation &location, const TArchiveActor &actor);
    bool Connect();
    bool Migrate(int target);
    bool Exec(const QString &sql);
    bool BeginWrite();
    bool Commit();
    void Rollback();
    bool AppendInTransaction(const TAuditEvent &event);
    bool Failed(const QString &what, const QString &detail);
    QString Sql(QString text) const;

    TArchiveLocation m_location;
    TArchiveActor m_actor;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_error;
    int m_schemaVersion = 0;
};

// `text` for binding to a NOT NULL column: Qt binds a null QString as NULL, an empty one as ''.
inline QString NotNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The current time in UTC as the archive keeps it: 2026-12-12T09:30:00.123Z.
QString ArchiveNowUtc();
