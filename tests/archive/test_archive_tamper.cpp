// Changes made behind the program's back (by the database's owner, who can drop the triggers,
// or by editing the SQLite file) are named by Verify, and a lost server loses nothing.
#include "ArchiveTestUtil.h"
#include "uArchiveSetInfo.h"

#include <QFile>

namespace {

struct TTamperCase
{
    const char *name;
    std::vector<const char *> sql; // run by the owner with the triggers out of the way
    const char *kind;              // what Verify names first
    qint64 id;
};

class ArchiveTamper : public testing::TestWithParam<TEngine>
{
protected:
    // Runs `sql` as the owner, on a connection of its own, with the append-only triggers
    // dropped (SQLite) or disabled (PostgreSQL).
    void Owner(TArchivePlace &place, const std::vector<const char *> &sql)
    {
        if (place.IsPostgres()) {
            ASSERT_TRUE(place.OwnerSql("ALTER TABLE audit DISABLE TRIGGER USER"));
            ASSERT_TRUE(place.OwnerSql("ALTER TABLE data_set DISABLE TRIGGER USER"));
            for (const char *statement : sql)
                ASSERT_TRUE(place.OwnerSql(statement)) << statement;
            return;
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "owner");
            db.setDatabaseName(place.Location());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const char *trigger :
                 {"audit_no_update", "audit_no_delete", "data_set_no_update", "data_set_no_delete"})
                ASSERT_TRUE(query.exec(QStringLiteral("DROP TRIGGER %1").arg(trigger)));
            for (const char *statement : sql)
                ASSERT_TRUE(query.exec(statement)) << statement << query.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase("owner");
    }

    // Three audit rows (a download, a change, a signature) and one set.
    void Fill(TArchive &archive)
    {
        const TAnalyRec set = ArchiveTestSet("Fridge1", 200);
        ASSERT_TRUE(archive.StoreSet(EncodeLogFile(set), DescribeDataSet(set, {}, {}, "download")));
        ASSERT_TRUE(archive.Append({"Fridge1", "0A1B2C3D", "sync-time", QJsonObject{{"before", "x"}}, {}}));
        ASSERT_TRUE(archive.Sign(*archive.FindSet("1"), "reviewed"));
    }
};

TEST_P(ArchiveTamper, VerifyNamesTheFirstEntryThatNoLongerMatches)
{
    const TTamperCase cases[] = {
        {"nothing changed", {}, "", 0},
        {"a row's details changed", {"UPDATE audit SET details = '{\"before\":\"y\"}' WHERE seq = 2"}, "audit", 2},
        {"a row's author changed", {"UPDATE audit SET who = 'mallory' WHERE seq = 1"}, "audit", 1},
        {"a row deleted", {"DELETE FROM audit WHERE seq = 2"}, "audit", 2},
        {"the last row deleted", {"DELETE FROM audit WHERE seq = 3"}, "head", 3},
        // Whoever rewrites a row and its hash still breaks the link to the next row.
        {"a row rewritten with a fresh hash",
         {"UPDATE audit SET who = 'mallory', hash = 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'"
          " WHERE seq = 2"},
         "audit",
         2},
        {"a set's verdict and bytes changed", {"UPDATE data_set SET image = image || image WHERE id = 1"}, "set", 1},
    };
    for (const TTamperCase &c : cases) {
        SCOPED_TRACE(c.name);
        TArchivePlace place(GetParam());
        if (!place.Make())
            return;
        QString error;
        {
            auto archive = TArchive::Open(place.Location(), TestActor(), &error);
            ASSERT_TRUE(archive) << error.toStdString();
            Fill(*archive);
        }
        Owner(place, c.sql);
        auto archive = TArchive::Open(place.Location(), TestActor(), &error);
        ASSERT_TRUE(archive) << error.toStdString();
        const auto verdict = archive->Verify();
        ASSERT_TRUE(verdict) << archive->Error().toStdString();
        EXPECT_EQ(verdict->ProblemKind.toStdString(), c.kind) << verdict->Problem.toStdString();
        EXPECT_EQ(verdict->ProblemId, c.id) << verdict->Problem.toStdString();
        EXPECT_EQ(verdict->Ok(), c.sql.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveTamper, testing::Values(TEngine::SQLite, TEngine::PostgreSQL), EngineName);

TEST(ArchiveTamperFile, AByteChangedInTheSqliteFileIsNamedAndNotHandedOut)
{
    TArchivePlace place(TEngine::SQLite);
    ASSERT_TRUE(place.Make());
    const TAnalyRec set = ArchiveTestSet("Fridge1", 300);
    const QByteArray image = EncodeLogFile(set);
    {
        auto archive = TArchive::Open(place.Location(), TestActor());
        ASSERT_TRUE(archive);
        ASSERT_TRUE(archive->StoreSet(image, DescribeDataSet(set, {}, {}, "import")));
    } // the last connection folds the write-ahead log into the file
    QFile file(place.Location());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(image.mid(2000, 64));
    ASSERT_GE(at, 0) << "the image is in the file";
    bytes[at + 10] = char(bytes[at + 10] ^ 0x01);
    file.seek(0);
    file.write(bytes);
    file.close();

    auto archive = TArchive::Open(place.Location(), TestActor());
    ASSERT_TRUE(archive);
    const auto verdict = archive->Verify();
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->ProblemKind, "set");
    EXPECT_EQ(verdict->ProblemId, 1);
    EXPECT_FALSE(archive->SetImage(1)) << "altered bytes are never handed out as the set";
    EXPECT_TRUE(archive->Error().contains("altered"));
}

TEST(ArchiveServerLost, AStoreOnALostConnectionFailsAndSaysSoAndTheNextOneWorks)
{
    TArchivePlace place(TEngine::PostgreSQL);
    if (!place.Make())
        return;
    QString error;
    auto archive = TArchive::Open(place.Location(), TestActor(), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    // The server ends the program's session, as it does when it is stopped or restarted.
    ASSERT_TRUE(place.Admin(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                           " WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                .arg(place.DatabaseName())));
    const TAnalyRec set = ArchiveTestSet("Fridge1", 100);
    const QByteArray image = EncodeLogFile(set);
    EXPECT_FALSE(archive->StoreSet(image, DescribeDataSet(set, {}, {}, "download")));
    EXPECT_FALSE(archive->Error().isEmpty());
    archive.reset();

    // Stored later (as zr907 archive import does), it is there once, whole.
    archive = TArchive::Open(place.Location(), TestActor(), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    const auto stored = archive->StoreSet(image, DescribeDataSet(set, {}, {}, "import"));
    ASSERT_TRUE(stored) << archive->Error().toStdString();
    EXPECT_EQ(*archive->SetImage(stored->Id), image);
    EXPECT_EQ(archive->ListAudit({}).size(), 1u) << "the failed store left no row";
}

} // namespace
