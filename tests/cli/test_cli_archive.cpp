// zr907 and the archive, on SQLite and on the PostgreSQL test server: a download is stored and
// comes back byte for byte, is found, signed and verified; tampering is named; an archive that
// cannot be reached loses nothing and says so.
#include "ArchiveTestUtil.h"
#include "CliTestUtil.h"
#include "SimProcess.h"
#include "uCliExit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Each instance runs against one archive engine in a fresh temporary directory, with an emulated
// logger named Lab1 that holds 300 samples and answers without pacing. If place.Make() returns
// false, SetUp stops before the emulator starts, and every test first returns when it is skipped
// or has already failed.
class CliArchive : public testing::TestWithParam<TEngine>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!place.Make())
            return;
        ASSERT_TRUE(sim.Start({"--model", "B", "--name", "Lab1", "--samples", "300", "--no-pacing"}))
            << sim.ErrorText().toStdString();
    }

    // Runs zr907 in the temporary directory, talking to the emulator's link. ZR907_ARCHIVE is the
    // given location, or place.Location() when none is given, which lets a test point one run at
    // an archive that cannot be reached.
    TCliRun Cli(QStringList args, const QString &archive = {})
    {
        TCliOptions options;
        options.Bridges = {sim.LinkPath()};
        options.WorkDir = dir.path();
        options.Environment.insert("ZR907_ARCHIVE", archive.isEmpty() ? place.Location() : archive);
        return RunCli(args, options);
    }

    // Appends --format json and expects exit 0. A failed run or output that is not JSON gives a
    // null document, whose array() is empty, so the size checks that follow fail instead of
    // reading out of range.
    QJsonDocument Json(QStringList args)
    {
        const TCliRun run = Cli(args << "--format"
                                     << "json");
        EXPECT_EQ(run.Code, 0) << run;
        return QJsonDocument::fromJson(run.Out);
    }

    // Returns an empty array when the file cannot be opened, so a missing output compares unequal
    // to any saved non-empty file.
    static QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TArchivePlace place{GetParam()};
    TSimProcess sim;
};

// One download goes through the whole life of an archived set: it is listed, fetched, imported
// again, signed, reported, audited and verified. No later step may add a second set.
TEST_P(CliArchive, ADownloadIsArchivedFoundSignedAndVerified)
{
    if (IsSkipped() || HasFailure())
        return;
    // Without --no-archive, a download both writes lab1.log and stores the set in the archive.
    const TCliRun download = Cli({"download", "-o", "lab1.log"});
    ASSERT_EQ(download.Code, 0) << download;
    const QByteArray saved = ReadAll(dir.filePath("lab1.log"));

    const QJsonArray list = Json({"archive", "list", "--logger", "Lab1"}).array();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject set = list[0].toObject();
    EXPECT_EQ(set["samples"].toInt(), 300);
    EXPECT_EQ(set["origin"].toString(), "download");
    EXPECT_EQ(set["model"].toString(), "ZR907B");
    EXPECT_EQ(set["id_serial"].toString().size(), 8) << "the serial from ReadInfo";
    EXPECT_FALSE(set["limits"].toObject().isEmpty()) << "the logger's own limits were in force";
    // A logger with no downloads and a --from date after every set both give empty lists rather
    // than errors.
    EXPECT_EQ(Json({"archive", "list", "--logger", "Other"}).array().size(), 0);
    EXPECT_EQ(Json({"archive", "list", "--from", "2999-01-01"}).array().size(), 0);

    // Byte for byte what was saved, by id and by SHA-256.
    const QString id = QString::number(set["id"].toInt());
    ASSERT_EQ(Cli({"archive", "get", id, "-o", "back.log"}).Code, 0);
    EXPECT_EQ(ReadAll(dir.filePath("back.log")), saved);
    ASSERT_EQ(Cli({"archive", "get", set["sha256"].toString(), "-o", "back2.log"}).Code, 0);
    EXPECT_EQ(ReadAll(dir.filePath("back2.log")), saved);
    // back.log already exists from the earlier get, so the same get is refused with exCantCreate
    // instead of overwriting it.
    EXPECT_EQ(Cli({"archive", "get", id, "-o", "back.log"}).Code, exCantCreate);
    // No set 99 exists in an archive that holds one set.
    EXPECT_EQ(Cli({"archive", "get", "99", "-o", "none.log"}).Code, exNoInput);

    // Importing the same file again adds no entry.
    const QJsonArray imported = Json({"archive", "import", "lab1.log"}).array();
    // The import still reports the file, but "new" is false because an identical set is already
    // stored.
    ASSERT_EQ(imported.size(), 1);
    EXPECT_FALSE(imported[0].toObject()["new"].toBool());

    EXPECT_EQ(Cli({"archive", "sign", id}).Code, exUsage) << "a signature needs its meaning";
    ASSERT_EQ(Cli({"archive", "sign", id, "--meaning", "reviewed"}).Code, 0);
    EXPECT_EQ(Json({"archive", "list"}).array()[0].toObject()["signatures"].toInt(), 1);

    // The trip report of the archived set prints its signatures.
    ASSERT_EQ(Cli({"report", "lab1.log", "-o", "trip.pdf"}).Code, 0);
    QProcess text;
    text.start("pdftotext", {dir.filePath("trip.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString report = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(report.contains("Signatures")) << report.toStdString();
    EXPECT_TRUE(report.contains("reviewed (")) << report.toStdString();

    const QJsonArray audit = Json({"audit", "--logger", "Lab1"}).array();
    QStringList events;
    for (const QJsonValue &row : audit)
        events << row.toObject()["event"].toString();
    // Each of the four commands that touched the set left one audit event, in this order. The
    // repeated import counts as well.
    EXPECT_EQ(events, QStringList({"download", "import", "sign", "report"}));

    const QJsonObject verified = Json({"archive", "verify"}).object();
    EXPECT_TRUE(verified["ok"].toBool());
    // The four audit rows are exactly the events listed above.
    EXPECT_EQ(verified["audit_rows"].toInt(), 4);
    EXPECT_EQ(verified["sets"].toInt(), 1);

    // --no-archive leaves the archive alone.
    ASSERT_EQ(Cli({"--no-archive", "download", "-o", "lab1b.log"}).Code, 0);
    EXPECT_EQ(Json({"archive", "list"}).array().size(), 1);
}

TEST_P(CliArchive, VerifyNamesAnAlteredEntryWithExit65)
{
    if (IsSkipped() || HasFailure())
        return;
    ASSERT_EQ(Cli({"download", "-o", "lab1.log"}).Code, 0);
    // After the download's entry, the signature is audit entry 2, which the tamper statement
    // rewrites.
    ASSERT_EQ(Cli({"archive", "sign", "1", "--meaning", "approved"}).Code, 0);
    const char *tamper = "UPDATE audit SET details = '{\"meaning\":\"rejected\",\"set_id\":1}' WHERE seq = 2";
    // An UPDATE on the audit table is refused until its trigger is dropped, so the trigger is
    // removed first as the database owner.
    if (place.IsPostgres()) {
        ASSERT_TRUE(place.OwnerSql("DROP TRIGGER audit_append_only ON audit"));
        ASSERT_TRUE(place.OwnerSql(tamper));
    } else {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "owner");
            db.setDatabaseName(place.Location());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec("DROP TRIGGER audit_no_update"));
            ASSERT_TRUE(query.exec(tamper));
        }
        QSqlDatabase::removeDatabase("owner");
    }
    const TCliRun run = Cli({"archive", "verify"});
    // The change must be named by its sequence number, and verify must exit with exDataErr.
    EXPECT_EQ(run.Code, exDataErr) << run;
    EXPECT_TRUE(run.Err.contains("audit entry 2")) << run;
}

TEST_P(CliArchive, ChangesToTheLoggerAreInTheAuditTrailWithOldAndNewValues)
{
    if (IsSkipped() || HasFailure())
        return;
    // These are five commands that write to the logger. Each one leaves exactly one audit row,
    // five in total.
    ASSERT_EQ(Cli({"config", "set", "t-high=30", "interval=120"}).Code, 0);
    ASSERT_EQ(Cli({"offsets", "set", "--user", "0.5", "0", "-1.5"}).Code, 0);
    ASSERT_EQ(Cli({"clock", "sync"}).Code, 0);
    ASSERT_EQ(Cli({"erase", "--yes"}).Code, 0);
    ASSERT_EQ(Cli({"config", "set", "interval=120"}).Code, 0) << "a write that changes nothing";

    const QJsonArray audit = Json({"audit"}).array();
    ASSERT_EQ(audit.size(), 5);
    auto row = [&](int i) { return audit[i].toObject(); };
    // Every row names the logger and its 8-character serial, including the row for the write that
    // changed nothing.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(row(i)["logger"].toString(), "Lab1");
        EXPECT_EQ(row(i)["id_serial"].toString().size(), 8);
    }
    EXPECT_EQ(row(0)["event"].toString(), "write-info");
    const QJsonObject written = row(0)["details"].toObject();
    // QJsonObject::keys() is sorted, so "interval" comes before "t_high". Only settings whose
    // values changed are present.
    EXPECT_EQ(written.keys(), QStringList({"interval", "t_high"})) << "only what changed";
    EXPECT_EQ(written["t_high"].toObject()["new"].toString(), "30");
    EXPECT_NE(written["t_high"].toObject()["old"].toString(), "30");
    EXPECT_EQ(written["interval"].toObject()["new"].toString(), "120");

    EXPECT_EQ(row(1)["event"].toString(), "write-user-offset");
    const QJsonObject offsets = row(1)["details"].toObject();
    // Three offsets are written, but only two keys appear in the details.
    EXPECT_EQ(offsets.keys(), QStringList({"pressure_offset", "temperature_offset"}));
    EXPECT_DOUBLE_EQ(offsets["temperature_offset"].toObject()["new"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(offsets["temperature_offset"].toObject()["old"].toDouble(), 0.0) << "read before the write";

    EXPECT_EQ(row(2)["event"].toString(), "sync-time");
    EXPECT_FALSE(row(2)["details"].toObject()["clock"].toObject()["old"].toString().isEmpty());
    EXPECT_EQ(row(3)["event"].toString(), "delete-data");
    EXPECT_EQ(row(3)["details"].toObject()["records"].toObject()["old"].toInt(), 300);
    // The repeated interval=120 is still audited, but its details are an empty object.
    EXPECT_EQ(row(4)["details"].toObject(), QJsonObject()) << "the second write changed nothing";

    // The logger was changed although the archive is down: that is said, and the exit says so.
    const TCliRun down = Cli({"clock", "sync"}, "postgresql://zr@" + QUrl::toPercentEncoding(dir.path()) + ":5999/zr");
    EXPECT_EQ(down.Code, exTempFail) << down;
    EXPECT_TRUE(down.Err.contains("not recorded in the audit trail")) << down;
}

// Every CliArchive test runs once on SQLite and once on PostgreSQL, and EngineName names each
// instance.
INSTANTIATE_TEST_SUITE_P(Engines, CliArchive, testing::Values(TEngine::SQLite, TEngine::PostgreSQL), EngineName);

// The save to disk comes first, so an unreachable archive costs no data. The exit is exTempFail,
// and stderr tells how to import the file later.
TEST(CliArchiveDown, ADownloadWhileTheServerIsDownIsSavedAndSaysSoThenImportAddsIt)
{
    QTemporaryDir dir;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--name", "Lab1", "--samples", "100", "--no-pacing"}));
    TCliOptions options;
    options.Bridges = {sim.LinkPath()};
    options.WorkDir = dir.path();
    // A socket folder where no server listens: the server is down.
    const QString down = "postgresql://zr@" + QString(QUrl::toPercentEncoding(dir.path())) + ":5999/zr";
    options.Environment.insert("ZR907_ARCHIVE", down);
    const TCliRun run = RunCli({"download", "-o", "lab1.log"}, options);
    EXPECT_EQ(run.Code, exTempFail) << run;
    EXPECT_TRUE(run.Out.contains("lab1.log")) << run;
    EXPECT_TRUE(run.Err.contains("is saved but not archived")) << run;
    EXPECT_TRUE(run.Err.contains("zr907 archive import")) << run;
    ASSERT_TRUE(QFile::exists(dir.filePath("lab1.log")));

    // Later, into a reachable archive: the file is taken whole.
    options.Environment.insert("ZR907_ARCHIVE", dir.filePath("archive.sqlite"));
    const TCliRun import = RunCli({"archive", "import", "lab1.log"}, options);
    ASSERT_EQ(import.Code, 0) << import;
    // The archive is new, so the imported set has id 1. Passing "-o -" sends its bytes to stdout
    // for the comparison.
    const TCliRun get = RunCli({"archive", "get", "1", "-o", "-"}, options);
    QFile saved(dir.filePath("lab1.log"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(get.Out, saved.readAll());
}

// No emulator is started, because the archive check fails before any logger is needed.
TEST(CliArchiveDown, ArchiveCommandsWithoutAnArchiveSayWhy)
{
    QTemporaryDir dir;
    TCliOptions options;
    options.WorkDir = dir.path();
    options.Environment.insert("ZR907_ARCHIVE",
                               "postgresql://zr@" + QString(QUrl::toPercentEncoding(dir.path())) + ":5999/zr");
    const TCliRun run = RunCli({"archive", "list"}, options);
    EXPECT_EQ(run.Code, exUnavailable) << run;
    EXPECT_TRUE(run.Err.contains("The archive cannot be opened")) << run;
    // An archive location with a mysql scheme is also reported as exUnavailable, not as a usage
    // error.
    const TCliRun bad = RunCli({"--archive", "mysql://x@y/z", "archive", "verify"}, options);
    EXPECT_EQ(bad.Code, exUnavailable) << bad;
}

} // namespace
