#include "uArchive.h"

#include "uArchiveHash.h"

#include <QStringList>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A JSON string: quotes, backslashes and control characters escaped, everything else as is.
void AppendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

const char *const AuditColumns =
    "seq, at_utc, who, computer, program, logger_name, id_serial, event, set_sha256, details, hash";

TAuditRow ReadAuditRow(const QSqlQuery &query)
{
    TAuditRow row;
    row.Seq = query.value(0).toLongLong();
    row.AtUtc = query.value(1).toString();
    row.User = query.value(2).toString();
    row.Computer = query.value(3).toString();
    row.Program = query.value(4).toString();
    row.LoggerName = query.value(5).toString();
    row.IdSerial = query.value(6).toString();
    row.Event = query.value(7).toString();
    row.SetSha256 = query.value(8).toString();
    row.Details = query.value(9).toString();
    row.Hash = query.value(10).toString();
    return row;
}

} // namespace

QByteArray TArchive::CanonicalText(const TAuditRow &row)
{
    // A JSON array of every field but the hash, in column order: unambiguous whatever a field
    // holds, and easy to recompute with any tool.
    QByteArray out;
    out.reserve(256 + row.Details.size());
    out += '[';
    out += QByteArray::number(row.Seq);
    for (const QString *field : {&row.AtUtc, &row.User, &row.Computer, &row.Program, &row.LoggerName, &row.IdSerial,
                                 &row.Event, &row.SetSha256, &row.Details}) {
        out += ',';
        AppendJsonString(out, *field);
    }
    out += ']';
    return out;
}

QString TArchive::ChainHash(const QString &previousHash, const TAuditRow &row)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previousHash.toLatin1());
    hash.addData(CanonicalText(row));
    return QString::fromLatin1(hash.result().toHex());
}

bool TArchive::AppendInTransaction(const TAuditEvent &event)
{
    // The head row is locked until the transaction ends, so appends from every connection
    // queue up and each one extends the chain the previous one left (SQLite's IMMEDIATE
    // transaction already holds the only write lock).
    QSqlQuery head(m_db);
    const QString lock = m_location.IsPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
    if (!head.exec(QStringLiteral("SELECT seq, hash FROM audit_head WHERE id = 1") + lock) || !head.next())
        return Failed(QStringLiteral("cannot extend the audit trail"), head.lastError().text());
    TAuditRow row;
    row.Seq = head.value(0).toLongLong() + 1;
    const QString previous = head.value(1).toString();
    head.finish();
    row.AtUtc = ArchiveNowUtc();
    row.User = m_actor.User;
    row.Computer = m_actor.Computer;
    row.Program = QStringLiteral("%1 %2").arg(m_actor.Program, m_actor.Version).trimmed();
    row.LoggerName = event.LoggerName;
    row.IdSerial = event.IdSerial;
    row.Event = event.Event;
    row.SetSha256 = event.SetSha256;
    row.Details = QString::fromUtf8(QJsonDocument(event.Details).toJson(QJsonDocument::Compact));
    row.Hash = ChainHash(previous, row);

    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral("INSERT INTO audit (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       .arg(QLatin1String(AuditColumns)));
    insert.addBindValue(row.Seq);
    for (const QString *text : {&row.AtUtc, &row.User, &row.Computer, &row.Program, &row.LoggerName, &row.IdSerial,
                                &row.Event, &row.SetSha256, &row.Details, &row.Hash})
        insert.addBindValue(NotNull(*text));
    if (!insert.exec())
        return Failed(QStringLiteral("cannot extend the audit trail"), insert.lastError().text());
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("UPDATE audit_head SET seq = ?, hash = ? WHERE id = 1"));
    update.addBindValue(row.Seq);
    update.addBindValue(row.Hash);
    if (!update.exec())
        return Failed(QStringLiteral("cannot extend the audit trail"), update.lastError().text());
    return true;
}

bool TArchive::Append(const TAuditEvent &event)
{
    if (!BeginWrite())
        return false;
    if (!AppendInTransaction(event)) {
        const QString error = m_error;
        Rollback();
        m_error = error;
        return false;
    }
    return Commit();
}

std::vector<TAuditRow> TArchive::ListAudit(const TAuditFilter &filter, bool *ok)
{
    QString sql = QStringLiteral("SELECT %1 FROM audit WHERE 1 = 1").arg(QLatin1String(AuditColumns));
    QVariantList values;
    if (!filter.LoggerName.isEmpty()) {
        sql += QStringLiteral(" AND logger_name = ?");
        values << filter.LoggerName;
    }
    if (!filter.From.isEmpty()) {
        sql += QStringLiteral(" AND at_utc >= ?");
        values << filter.From;
    }
    if (!filter.To.isEmpty()) {
        sql += QStringLiteral(" AND at_utc <= ?");
        values << filter.To;
    }
    sql += QStringLiteral(" ORDER BY seq");
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    std::vector<TAuditRow> rows;
    const bool done = query.exec();
    if (!done)
        Failed(QStringLiteral("cannot read the audit trail"), query.lastError().text());
    while (done && query.next())
        rows.push_back(ReadAuditRow(query));
    if (ok)
        *ok = done;
    return rows;
}

bool TArchive::Sign(const TArchiveSetRow &set, const QString &meaning)
{
    if (meaning.trimmed().isEmpty())
        return Failed(QStringLiteral("a signature needs a meaning"), {});
    TAuditEvent event;
    event.LoggerName = set.Info.LoggerName;
    event.IdSerial = set.Info.IdSerial;
    event.Event = QStringLiteral("sign");
    event.SetSha256 = set.Sha256;
    event.Details = {{QStringLiteral("set_id"), set.Id}, {QStringLiteral("meaning"), meaning.trimmed()}};
    return Append(event);
}

std::vector<TSignature> TArchive::Signatures(const QString &sha256)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT who, at_utc, details FROM audit WHERE set_sha256 = ? AND event = 'sign'"
                                 " ORDER BY seq"));
    query.addBindValue(sha256);
    std::vector<TSignature> signatures;
    if (!query.exec()) {
        Failed(QStringLiteral("cannot read the audit trail"), query.lastError().text());
        return signatures;
    }
    while (query.next()) {
        const QJsonObject details = QJsonDocument::fromJson(query.value(2).toString().toUtf8()).object();
        signatures.push_back({query.value(0).toString(), query.value(1).toString(),
                              details.value(QStringLiteral("meaning")).toString()});
    }
    return signatures;
}

QStringList TArchive::SignatureLines(const QByteArray &image)
{
    QStringList lines;
    for (const TSignature &signature : Signatures(Sha256Hex(image)))
        lines << QStringLiteral("%1 (%2, %3 UTC)")
                     .arg(signature.Meaning, signature.User, signature.AtUtc.left(16).replace(u'T', u' '));
    return lines;
}

std::optional<TArchiveVerdict> TArchive::Verify()
{
    TArchiveVerdict verdict;
    auto mismatch = [&verdict](const QString &kind, qint64 id, const QString &problem) {
        if (verdict.Ok()) {
            verdict.ProblemKind = kind;
            verdict.ProblemId = id;
            verdict.Problem = problem;
        }
    };
    // One read transaction: the chain and its head are seen as one moment left them.
    if (!Exec(m_location.IsPostgres() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")
                                      : QStringLiteral("BEGIN")))
        return std::nullopt;
    auto fail = [this](const QSqlQuery &query, const QString &what) {
        Failed(what, query.lastError().text());
        const QString error = m_error;
        Rollback();
        m_error = error;
        return std::nullopt;
    };
    QSqlQuery audit(m_db);
    audit.setForwardOnly(true);
    if (!audit.exec(QStringLiteral("SELECT %1 FROM audit ORDER BY seq").arg(QLatin1String(AuditColumns))))
        return fail(audit, QStringLiteral("cannot read the audit trail"));
    QString previous;
    qint64 expectedSeq = 1;
    while (audit.next()) {
        const TAuditRow row = ReadAuditRow(audit);
        ++verdict.AuditRows;
        if (row.Seq != expectedSeq)
            mismatch(QStringLiteral("audit"), expectedSeq,
                     QStringLiteral("audit entry %1 is missing (the next one is %2)").arg(expectedSeq).arg(row.Seq));
        else if (ChainHash(previous, row) != row.Hash)
            mismatch(QStringLiteral("audit"), row.Seq,
                     QStringLiteral("audit entry %1 does not match its hash").arg(row.Seq));
        expectedSeq = row.Seq + 1;
        previous = row.Hash;
    }
    audit.finish();
    QSqlQuery head(m_db);
    if (!head.exec(QStringLiteral("SELECT seq, hash FROM audit_head WHERE id = 1")) || !head.next())
        return fail(head, QStringLiteral("cannot read the audit trail"));
    if (head.value(0).toLongLong() != expectedSeq - 1 || head.value(1).toString() != previous)
        mismatch(QStringLiteral("head"), head.value(0).toLongLong(),
                 QStringLiteral("the audit trail ends at entry %1 but its head names entry %2")
                     .arg(expectedSeq - 1)
                     .arg(head.value(0).toLongLong()));
    head.finish();
    QSqlQuery sets(m_db);
    sets.setForwardOnly(true);
    if (!sets.exec(QStringLiteral("SELECT id, sha256, image FROM data_set ORDER BY id")))
        return fail(sets, QStringLiteral("cannot read the archive"));
    while (sets.next()) {
        ++verdict.Sets;
        const QByteArray image = sets.value(2).toByteArray();
        if (Sha256Hex(image) != sets.value(1).toString())
            mismatch(QStringLiteral("set"), sets.value(0).toLongLong(),
                     QStringLiteral("set %1 does not match its SHA-256").arg(sets.value(0).toLongLong()));
    }
    sets.finish();
    Rollback();
    return verdict;
}
