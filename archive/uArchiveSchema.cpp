/*
 * Builds the archive's schema as three numbered migrations, each a list of SQL statements: the set
 * table, then the audit trail with its head row and append-only triggers, then the indexes.
 * ArchiveMigration returns the list for one version, and later versions name tables the earlier
 * ones create, so the lists run in version order. Only the trigger statements differ by engine,
 * and the %ID%, %BLOB% and %BIGINT% words are left in for the archive to replace.
 */
#include "uArchiveSchema.h"

namespace {

// 1: the stored sets.
QStringList SetsTable()
{
    // One row per stored set, with the set's bytes in image and its description in the other
    // columns. sha256 is UNIQUE, so the same bytes cannot make a second row. The min, max and mean
    // columns are the only ones besides id without NOT NULL, so a channel with no measurements can
    // stay empty.
    return {QStringLiteral("CREATE TABLE data_set ("
                           " id %ID%,"
                           " sha256 TEXT NOT NULL UNIQUE,"
                           " image %BLOB% NOT NULL,"
                           " size %BIGINT% NOT NULL,"
                           " logger_name TEXT NOT NULL,"
                           " model INTEGER NOT NULL,"
                           " id_serial TEXT NOT NULL,"
                           " first_sample TEXT NOT NULL,"
                           " last_sample TEXT NOT NULL,"
                           " sample_count INTEGER NOT NULL,"
                           " interval_seconds INTEGER NOT NULL,"
                           " temp_min DOUBLE PRECISION, temp_max DOUBLE PRECISION, temp_mean DOUBLE PRECISION,"
                           " humi_min DOUBLE PRECISION, humi_max DOUBLE PRECISION, humi_mean DOUBLE PRECISION,"
                           " press_min DOUBLE PRECISION, press_max DOUBLE PRECISION, press_mean DOUBLE PRECISION,"
                           " limits TEXT NOT NULL,"
                           " verdict TEXT NOT NULL,"
                           " origin TEXT NOT NULL,"
                           " stored_by TEXT NOT NULL,"
                           " computer TEXT NOT NULL,"
                           " program TEXT NOT NULL,"
                           " stored_utc TEXT NOT NULL)")};
}

// 2: the audit trail, its head (the last sequence number and hash, locked by every writer so
// appends from several computers queue up), and triggers that make the trail and the sets
// append-only.
QStringList AuditTables(bool postgres)
{
    // The head's single row, id 1, is inserted in this same migration at sequence 0, so a row
    // exists from the start for writers to lock and update.
    QStringList statements{
        QStringLiteral("CREATE TABLE audit ("
                       " seq %BIGINT% PRIMARY KEY,"
                       " at_utc TEXT NOT NULL,"
                       " who TEXT NOT NULL,"
                       " computer TEXT NOT NULL,"
                       " program TEXT NOT NULL,"
                       " logger_name TEXT NOT NULL,"
                       " id_serial TEXT NOT NULL,"
                       " event TEXT NOT NULL,"
                       " set_sha256 TEXT NOT NULL,"
                       " details TEXT NOT NULL,"
                       " hash TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE audit_head (id INTEGER PRIMARY KEY, seq %BIGINT% NOT NULL, hash TEXT NOT NULL)"),
        QStringLiteral("INSERT INTO audit_head (id, seq, hash) VALUES (1, 0, '')"),
    };
    if (postgres) {
        // On PostgreSQL one shared function raises unconditionally, naming the table. TRUNCATE
        // needs its own statement-level trigger because row triggers do not fire on it.
        statements << QStringLiteral("CREATE FUNCTION zr907_append_only() RETURNS trigger LANGUAGE plpgsql AS $$"
                                     " BEGIN RAISE EXCEPTION '% is append-only', TG_TABLE_NAME; END $$");
        for (const char *table : {"audit", "data_set"}) {
            statements << QStringLiteral("CREATE TRIGGER %1_append_only BEFORE UPDATE OR DELETE ON %1"
                                         " FOR EACH ROW EXECUTE FUNCTION zr907_append_only()")
                              .arg(QLatin1String(table))
                       << QStringLiteral("CREATE TRIGGER %1_no_truncate BEFORE TRUNCATE ON %1"
                                         " FOR EACH STATEMENT EXECUTE FUNCTION zr907_append_only()")
                              .arg(QLatin1String(table));
        }
    } else {
        // SQLite has no TRUNCATE, so two triggers per table suffice. For audit and UPDATE the
        // statement reads CREATE TRIGGER audit_no_update BEFORE UPDATE ON audit ... RAISE(ABORT,
        // 'audit is append-only').
        for (const char *table : {"audit", "data_set"}) {
            for (const char *action : {"UPDATE", "DELETE"}) {
                statements << QStringLiteral("CREATE TRIGGER %1_no_%2 BEFORE %3 ON %1"
                                             " BEGIN SELECT RAISE(ABORT, '%1 is append-only'); END")
                                  .arg(QLatin1String(table), QString::fromLatin1(action).toLower(),
                                       QLatin1String(action));
            }
        }
    }
    return statements;
}

// 3: what keeps listing by logger and time, and finding a set's signatures, fast at any size.
QStringList Indexes()
{
    // The composite index serves one logger plus a time range. data_set_time serves a time range
    // alone, which an index led by logger_name cannot.
    return {
        QStringLiteral("CREATE INDEX data_set_logger_time ON data_set (logger_name, first_sample)"),
        QStringLiteral("CREATE INDEX data_set_time ON data_set (first_sample)"),
        QStringLiteral("CREATE INDEX audit_logger_time ON audit (logger_name, at_utc)"),
        QStringLiteral("CREATE INDEX audit_set ON audit (set_sha256)"),
    };
}

} // namespace

QStringList ArchiveMigration(int version, bool postgres)
{
    switch (version) {
    case 1:
        return SetsTable();
    case 2:
        return AuditTables(postgres);
    case 3:
        return Indexes();
    // Any other version, 0 and anything above 3 included, gives an empty list.
    default:
        return {};
    }
}
