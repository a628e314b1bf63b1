// The archive against both engines: sets stored and got back byte for byte, one entry per
// image, listing by logger, time and verdict, the audit chain and signatures, migrations.
#include "ArchiveTestUtil.h"
#include "uArchiveSetInfo.h"

#include <QFile>

namespace {

// Each test of this fixture runs once per engine on a fresh place; when Make returns false it has
// already failed or skipped the test, and SetUp opens nothing.
class ArchiveTest : public testing::TestWithParam<TEngine>
{
protected:
    void SetUp() override
    {
        if (!place.Make())
            return;
        QString error;
        archive = TArchive::Open(place.Location(), TestActor(), &error);
        ASSERT_TRUE(archive) << error.toStdString();
    }

    // Stores the set's encoded image with a fixed serial and the given limits and origin; a
    // failure is recorded without stopping the test and yields a default TStoredSet.
    TStoredSet Store(const TAnalyRec &set, const TAlarmLimits &limits = {}, const QString &origin = "download")
    {
        const auto stored = archive->StoreSet(EncodeLogFile(set), DescribeDataSet(set, limits, "0A1B2C3D", origin));
        EXPECT_TRUE(stored) << archive->Error().toStdString();
        return stored.value_or(TStoredSet{});
    }

    // Declared before archive, so the archive is destroyed first and its connection is closed
    // before the place drops its database.
    TArchivePlace place{GetParam()};
    std::unique_ptr<TArchive> archive;
};

TEST_P(ArchiveTest, StoredSetComesBackByteForByteWithWhatWasKeptBesideIt)
{
    // The 1500 samples, one a minute from May 3, end at index 1499, which is 24 h 59 min later:
    // May 4 at 00:59. Temperatures run (200 + i % 150) / 10, from 20.0 to 34.9, so the high limit
    // of 30 is broken and the verdict is fail.
    const TAnalyRec set = ArchiveTestSet("Fridge1", 1500, 3);
    const QByteArray image = EncodeLogFile(set);
    TAlarmLimits limits;
    limits.TempHigh = 30;
    const TStoredSet stored = Store(set, limits);
    ASSERT_TRUE(stored.Added);

    const auto image2 = archive->SetImage(stored.Id);
    ASSERT_TRUE(image2) << archive->Error().toStdString();
    EXPECT_EQ(*image2, image);

    // The set is found by its numeric id, by its SHA-256 text and by that text in upper case, so
    // hash lookup ignores case.
    for (const QString &key : {QString::number(stored.Id), stored.Sha256, stored.Sha256.toUpper()}) {
        const auto row = archive->FindSet(key);
        ASSERT_TRUE(row) << key.toStdString();
        EXPECT_EQ(row->Id, stored.Id);
        EXPECT_EQ(row->Sha256, stored.Sha256);
        EXPECT_EQ(row->Size, image.size());
        EXPECT_EQ(row->Info.LoggerName, "Fridge1");
        EXPECT_EQ(row->Info.Model, ModelZR907B);
        EXPECT_EQ(row->Info.IdSerial, "0A1B2C3D");
        EXPECT_EQ(row->Info.FirstSample, "2024-05-03T00:00:00");
        EXPECT_EQ(row->Info.LastSample, "2024-05-04T00:59:00");
        EXPECT_EQ(row->Info.Count, 1500);
        EXPECT_EQ(row->Info.IntervalSeconds, 60);
        EXPECT_TRUE(row->Info.Channels[0].Measured);
        EXPECT_DOUBLE_EQ(row->Info.Channels[0].Min, 20.0);
        EXPECT_DOUBLE_EQ(row->Info.Channels[0].Max, 34.9);
        EXPECT_TRUE(row->Info.Channels[1].Measured);
        EXPECT_FALSE(row->Info.Channels[2].Measured);
        EXPECT_EQ(row->Info.Verdict, "fail");
        EXPECT_DOUBLE_EQ(row->Info.Limits.value("temp_high").toDouble(), 30);
        EXPECT_EQ(row->Info.Origin, "download");
        EXPECT_EQ(row->StoredBy, "tester");
        EXPECT_EQ(row->Computer, "bench-pc");
        // Program joins the actor's program name and version with a space.
        EXPECT_EQ(row->Program, "zr907-test 1.0");
        EXPECT_TRUE(row->StoredUtc.endsWith('Z'));
    }
    // An unknown id and a well-formed hash that matches nothing both give no row.
    EXPECT_FALSE(archive->FindSet("999"));
    EXPECT_FALSE(archive->FindSet(QString(64, 'a')));
}

// Identical bytes stored a second time keep one entry and one id, but each store adds an audit row
// whose event is its origin, and the second row's details say no new entry was made.
TEST_P(ArchiveTest, TheSameImageTwiceIsOneEntryButTwoAuditRows)
{
    const TAnalyRec set = ArchiveTestSet("Fridge1", 100);
    const TStoredSet first = Store(set);
    const TStoredSet second = Store(set, {}, "import");
    EXPECT_TRUE(first.Added);
    EXPECT_FALSE(second.Added);
    EXPECT_EQ(first.Id, second.Id);
    EXPECT_EQ(archive->ListSets({}).size(), 1u);

    const auto audit = archive->ListAudit({});
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0].Event, "download");
    EXPECT_EQ(audit[1].Event, "import");
    EXPECT_EQ(audit[1].SetSha256, first.Sha256);
    EXPECT_TRUE(audit[1].Details.contains("\"new_entry\":false"));
}

struct TListCase
{
    const char *name;
    TArchiveSetFilter filter;
    std::vector<int> expected; // indexes into the stored sets
};

TEST_P(ArchiveTest, ListsByLoggerTimeAndVerdict)
{
    TAlarmLimits strict;
    strict.TempHigh = 25; // broken by every set
    // 0: Fridge1 May 1 (one day), 1: Fridge1 May 10, 2: Van7 May 5 (failed), 3: Van7 May 20.
    const std::vector<TStoredSet> stored{
        Store(ArchiveTestSet("Fridge1", 1440, 1)), Store(ArchiveTestSet("Fridge1", 1440, 10)),
        Store(ArchiveTestSet("Van7", 1440, 5), strict), Store(ArchiveTestSet("Van7", 1440, 20))};
    // Sets come back ordered by first sample: 0, 2, 1, 3. Each set spans one day, with its last
    // sample at 23:59, and matches any range it overlaps. So a range inside set 1 finds it, a from
    // of May 10 00:00 still takes set 1, which starts then, and a to of May 4 takes only set 0.
    // The verdict none picks the sets stored without limits.
    const TListCase cases[] = {
        {"everything", {}, {0, 2, 1, 3}},
        {"one logger", {"Fridge1", {}, {}, {}}, {0, 1}},
        {"unknown logger", {"Nobody", {}, {}, {}}, {}},
        {"overlapping the range's start", {{}, "2024-05-01T12:00:00", "2024-05-06T00:00:00", {}}, {0, 2}},
        {"range inside one set", {{}, "2024-05-10T06:00:00", "2024-05-10T07:00:00", {}}, {1}},
        {"from only", {{}, "2024-05-10T00:00:00", {}, {}}, {1, 3}},
        {"to only", {{}, {}, "2024-05-04T00:00:00", {}}, {0}},
        {"logger and time", {"Van7", "2024-05-15T00:00:00", {}, {}}, {3}},
        {"failed", {{}, {}, {}, "fail"}, {2}},
        {"no limits", {{}, {}, {}, "none"}, {0, 1, 3}},
    };
    for (const TListCase &c : cases) {
        bool ok = false;
        const auto rows = archive->ListSets(c.filter, &ok);
        // ok tells a failed query from an empty result, as the unknown logger case needs.
        ASSERT_TRUE(ok) << c.name << archive->Error().toStdString();
        std::vector<qint64> ids, expected;
        for (const auto &row : rows)
            ids.push_back(row.Id);
        for (int i : c.expected)
            expected.push_back(stored[i].Id);
        EXPECT_EQ(ids, expected) << c.name;
    }
}

TEST_P(ArchiveTest, AuditRowsChainAndSignaturesNameTheirSet)
{
    const TStoredSet stored = Store(ArchiveTestSet("Fridge1", 50));
    TAuditEvent change{
        "Fridge1", "0A1B2C3D", "write-info", QJsonObject{{"ch1_high", QJsonObject{{"old", 30}, {"new", 8}}}}, {}};
    ASSERT_TRUE(archive->Append(change)) << archive->Error().toStdString();
    const auto set = archive->FindSet(stored.Sha256);
    ASSERT_TRUE(set);
    ASSERT_TRUE(archive->Sign(*set, "reviewed"));
    ASSERT_TRUE(archive->Sign(*set, " approved "));
    EXPECT_FALSE(archive->Sign(*set, "  ")) << "a signature without meaning";

    // Four rows: the store, the change and the two signatures, the blank one having been refused.
    const auto rows = archive->ListAudit({});
    ASSERT_EQ(rows.size(), 4u);
    QString previous;
    // Seq counts up from 1 without gaps, and each Hash is ChainHash of the previous row's hash
    // (empty for the first) and the row itself.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Seq, qint64(i + 1));
        EXPECT_EQ(rows[i].Hash, TArchive::ChainHash(previous, rows[i]));
        EXPECT_EQ(rows[i].User, "tester");
        EXPECT_EQ(rows[i].Computer, "bench-pc");
        previous = rows[i].Hash;
    }
    // Details are kept as compact JSON with keys in sorted order, new before old.
    EXPECT_EQ(rows[1].Details, R"({"ch1_high":{"new":8,"old":30}})");
    EXPECT_EQ(archive->ListAudit({"Nobody", {}, {}}).size(), 0u);
    // Several rows may share a millisecond: the expected rows are those whose time is in range.
    const auto inRange = std::count_if(rows.begin(), rows.end(), [&](const TAuditRow &row) {
        return row.AtUtc >= rows[1].AtUtc && row.AtUtc <= rows[2].AtUtc;
    });
    EXPECT_EQ(archive->ListAudit({"Fridge1", rows[1].AtUtc, rows[2].AtUtc}).size(), size_t(inRange));
    // A from date after every row finds nothing.
    EXPECT_EQ(archive->ListAudit({{}, "2999-01-01", {}}).size(), 0u);

    const auto signatures = archive->Signatures(stored.Sha256);
    ASSERT_EQ(signatures.size(), 2u);
    EXPECT_EQ(signatures[0].Meaning, "reviewed");
    // The meaning is stored trimmed of its spaces.
    EXPECT_EQ(signatures[1].Meaning, "approved");
    EXPECT_EQ(signatures[1].User, "tester");
    // The set's row counts its signatures.
    EXPECT_EQ(archive->FindSet(stored.Sha256)->Signatures, 2);

    const auto verdict = archive->Verify();
    ASSERT_TRUE(verdict) << archive->Error().toStdString();
    EXPECT_TRUE(verdict->Ok()) << verdict->Problem.toStdString();
    // Verify reports the four audit rows and the one set.
    EXPECT_EQ(verdict->AuditRows, 4);
    EXPECT_EQ(verdict->Sets, 1);
}

TEST_P(ArchiveTest, MigratesFromThePreviousSchemaKeepingWhatItHolds)
{
    // A second archive made by the previous schema (sets and audit trail, no indexes yet).
    TArchivePlace old(GetParam());
    ASSERT_TRUE(old.Make());
    QString error;
    // The optional last argument creates the archive at a given schema version, here the one
    // before the latest.
    auto previous = TArchive::Open(old.Location(), TestActor(), &error, TArchive::LatestSchemaVersion - 1);
    ASSERT_TRUE(previous) << error.toStdString();
    EXPECT_EQ(previous->SchemaVersion(), TArchive::LatestSchemaVersion - 1);
    const QByteArray image = EncodeLogFile(ArchiveTestSet("Old1", 10));
    const auto stored = previous->StoreSet(image, DescribeDataSet(ArchiveTestSet("Old1", 10), {}, {}, "import"));
    ASSERT_TRUE(stored) << previous->Error().toStdString();
    // The old archive is closed before the same location is opened at the latest version, which
    // migrates it.
    previous.reset();

    auto current = TArchive::Open(old.Location(), TestActor(), &error);
    ASSERT_TRUE(current) << error.toStdString();
    EXPECT_EQ(current->SchemaVersion(), TArchive::LatestSchemaVersion);
    EXPECT_EQ(*current->SetImage(stored->Id), image);
    const auto verdict = current->Verify();
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->Ok()) << verdict->Problem.toStdString();
    // The one audit row is that of the store made under the old schema.
    EXPECT_EQ(verdict->AuditRows, 1);

    // Opening again changes nothing; an archive from a newer program is refused, not written.
    EXPECT_TRUE(TArchive::Open(old.Location(), TestActor(), &error));
    // archive is the fixture's own fresh archive.
    EXPECT_EQ(archive->SchemaVersion(), TArchive::LatestSchemaVersion) << "a new archive starts at the latest";
    // A version higher than this program knows is written straight into the table; opening then
    // fails with an error naming a newer program.
    QSqlQuery(current->Database()).exec("UPDATE schema_version SET version = 99");
    error.clear();
    EXPECT_FALSE(TArchive::Open(old.Location(), TestActor(), &error));
    EXPECT_TRUE(error.contains("newer program")) << error.toStdString();
}

TEST_P(ArchiveTest, ChangingOrDeletingRowsIsRefused)
{
    Store(ArchiveTestSet("Fridge1", 10));
    QSqlQuery query(archive->Database());
    // Updates and deletes on both tables must fail.
    for (const char *sql : {"UPDATE audit SET who = 'mallory'", "DELETE FROM audit",
                            "UPDATE data_set SET verdict = 'pass'", "DELETE FROM data_set"})
        EXPECT_FALSE(query.exec(sql)) << sql;
    // TRUNCATE is tried only on PostgreSQL, since SQLite has no such statement.
    if (place.IsPostgres()) {
        EXPECT_FALSE(query.exec("TRUNCATE audit"));
    }
    // After the refused statements, the author and the single set are unchanged.
    EXPECT_EQ(archive->ListAudit({}).front().User, "tester");
    EXPECT_EQ(archive->ListSets({}).size(), 1u);
}

// Every ArchiveTest runs twice, its name ending in SQLite or PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveTest, testing::Values(TEngine::SQLite, TEngine::PostgreSQL), EngineName);

struct TLocationCase
{
    const char *text;
    bool ok;
    bool postgres;
    const char *host;
    int port;
    const char *user, *database;
};

TEST(ArchiveLocation, PathsAndUrls)
{
    // A plain path is an SQLite file. A PostgreSQL URL needs a user and a database, and its port
    // defaults to 5432 and must be a number up to 65535. The password and host are
    // percent-decoded, so %2Ftmp%2Fpg names the folder /tmp/pg. Other schemes and blank text are
    // refused with an error.
    const TLocationCase cases[] = {
        {"/srv/zr907/archive.sqlite", true, false, "", 0, "", ""},
        {"postgresql://lab@db.example:6543/zr907", true, true, "db.example", 6543, "lab", "zr907"},
        {"postgres://lab@db/zr907", true, true, "db", 5432, "lab", "zr907"},
        {"postgresql://lab:s%40cret@db/zr907", true, true, "db", 5432, "lab", "zr907"},
        {"postgresql://zr@%2Ftmp%2Fpg:54329/zr", true, true, "/tmp/pg", 54329, "zr", "zr"},
        {"postgresql://db/zr907", false, false, "", 0, "", ""},
        {"postgresql://lab@db:port/zr907", false, false, "", 0, "", ""},
        {"postgresql://lab@db:70000/zr907", false, false, "", 0, "", ""},
        {"postgresql://lab@db", false, false, "", 0, "", ""},
        {"mysql://lab@db/zr907", false, false, "", 0, "", ""},
        {"   ", false, false, "", 0, "", ""},
    };
    for (const TLocationCase &c : cases) {
        QString error;
        const auto location = ParseArchiveLocation(c.text, &error);
        ASSERT_EQ(location.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        EXPECT_EQ(location->IsPostgres(), c.postgres) << c.text;
        if (c.postgres) {
            EXPECT_EQ(location->Host, c.host) << c.text;
            EXPECT_EQ(location->Port, c.port) << c.text;
            EXPECT_EQ(location->User, c.user) << c.text;
            EXPECT_EQ(location->Database, c.database) << c.text;
            EXPECT_FALSE(location->Display().contains("cret")) << "the password is never shown";
        }
    }
    EXPECT_EQ(ParseArchiveLocation("postgresql://lab:s%40cret@db/zr907")->Password, "s@cret");
}

} // namespace
