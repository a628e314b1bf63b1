// The archive at the sizes a lab reaches, on SQLite (a file in a temporary folder) and, when
// ZR907_TEST_POSTGRES names a server (scripts/pg-test-server.sh start DIR prints one), on
// PostgreSQL through its local socket. Targets:
//   BM_StoreSet      a 65 535-sample download (3 MB) stored: <= 20 ms SQLite, <= 50 ms PostgreSQL.
//                    Compared with BM_HashImage, the SHA-256 of the same bytes every store needs
//                    (the archive's OpenSSL digest; BM_HashImageQt is Qt's, for comparison).
//   BM_ListFiltered  10 000 sets, listed by one logger and a month: <= 20 ms.
//   BM_Verify        100 000 audit rows and their chain recomputed: <= 1 s.
// Every store commits durably (SQLite synchronous=FULL, PostgreSQL's own commit); the tables
// are filled faster beforehand, which the figures do not include.
#include "uArchive.h"
#include "uArchiveHash.h"
#include "uArchiveSetInfo.h"
#include "uLogFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kSamples = 65535;

TAnalyRec MakeSet(const char *logger, int samples, int day, int seed)
{
    TAnalyRec r;
    r.Model = ModelZR907B;
    r.DeviceName = logger;
    r.SetName = "bench";
    const TDateTime start = *EncodeDateTime(2025, 1 + (day / 28) % 12, 1 + day % 28, 0, 0, 0);
    r.Values.reserve(samples);
    for (int i = 0; i < samples; ++i) {
        const double t = ((i + seed) % 400 - 100) / 10.0;
        r.Values.push_back({start + i / 1440.0, t, (300 + i % 600) / 10.0, 0, t - 5, CelsiusToFahrenheit(t)});
    }
    r.Count = samples;
    return r;
}

TArchiveActor Actor()
{
    return {QStringLiteral("bench"), QStringLiteral("bench-pc"), QStringLiteral("bench_archive"), QStringLiteral("1")};
}

// A fresh archive per benchmark: a file, or a database of its own on the test server.
struct TPlace
{
    QTemporaryDir dir;
    QString location;
    QString admin; // the server's own database, to drop ours at the end
    QString database;

    bool Make(bool postgres)
    {
        if (!postgres) {
            location = dir.filePath(QStringLiteral("bench.sqlite"));
            return true;
        }
        const QString server = qEnvironmentVariable("ZR907_TEST_POSTGRES");
        if (server.isEmpty())
            return false;
        auto archive = TArchive::Open(server, Actor());
        if (!archive)
            return false;
        database = QStringLiteral("b_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        if (!QSqlQuery(archive->Database()).exec(QStringLiteral("CREATE DATABASE %1").arg(database)))
            return false;
        admin = server;
        location = server.left(server.lastIndexOf(u'/') + 1) + database;
        return true;
    }
    ~TPlace()
    {
        if (admin.isEmpty())
            return;
        if (auto archive = TArchive::Open(admin, Actor()))
            QSqlQuery(archive->Database())
                .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    }
};

std::unique_ptr<TArchive> OpenOrSkip(benchmark::State &state, TPlace &place)
{
    const bool postgres = state.range(0) == 1;
    if (!place.Make(postgres)) {
        state.SkipWithError("no PostgreSQL server: set ZR907_TEST_POSTGRES (scripts/pg-test-server.sh start DIR)");
        return nullptr;
    }
    QString error;
    auto archive = TArchive::Open(place.location, Actor(), &error);
    if (!archive)
        state.SkipWithError(qPrintable(error));
    return archive;
}

// Fast filling for the set-up only: SQLite without waiting for the disk, PostgreSQL without
// waiting for its log.
void FillQuickly(TArchive &archive)
{
    QSqlQuery(archive.Database())
        .exec(archive.Location().IsPostgres() ? QStringLiteral("SET synchronous_commit = off")
                                              : QStringLiteral("PRAGMA synchronous = OFF"));
}
void FillDurably(TArchive &archive)
{
    QSqlQuery(archive.Database())
        .exec(archive.Location().IsPostgres() ? QStringLiteral("SET synchronous_commit = on")
                                              : QStringLiteral("PRAGMA synchronous = FULL"));
}

void BM_HashImage(benchmark::State &state)
{
    const QByteArray image = EncodeLogFile(MakeSet("Bench", kSamples, 0, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Sha256Hex(image));
}
BENCHMARK(BM_HashImage)->Unit(benchmark::kMillisecond);

void BM_HashImageQt(benchmark::State &state)
{
    const QByteArray image = EncodeLogFile(MakeSet("Bench", kSamples, 0, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCryptographicHash::hash(image, QCryptographicHash::Sha256));
}
BENCHMARK(BM_HashImageQt)->Unit(benchmark::kMillisecond);

void BM_StoreSet(benchmark::State &state)
{
    TPlace place;
    auto archive = OpenOrSkip(state, place);
    if (!archive)
        return;
    // Distinct sets, made beforehand: each store is a new entry, as a download is.
    std::vector<std::pair<QByteArray, TArchiveSetInfo>> sets;
    for (int i = 0; i < 12; ++i) {
        const TAnalyRec set = MakeSet("Bench", kSamples, i, i);
        sets.emplace_back(EncodeLogFile(set), DescribeDataSet(set, {}, QStringLiteral("0A1B2C3D"), "download"));
    }
    size_t next = 0;
    for (auto _ : state) {
        if (next == sets.size()) {
            state.PauseTiming();
            for (auto &[image, info] : sets)
                image[200] = char(image[200] + 1); // new bytes: not the same entry again
            next = 0;
            state.ResumeTiming();
        }
        const auto &[image, info] = sets[next++];
        if (!archive->StoreSet(image, info)) {
            state.SkipWithError(qPrintable(archive->Error()));
            return;
        }
    }
}
BENCHMARK(BM_StoreSet)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(24);

void BM_ListFiltered(benchmark::State &state)
{
    TPlace place;
    auto archive = OpenOrSkip(state, place);
    if (!archive)
        return;
    // 10 000 sets of 100 loggers over a year; one logger's month is a handful of them.
    FillQuickly(*archive);
    for (int i = 0; i < 10000; ++i) {
        const QByteArray logger = "L" + QByteArray::number(i % 100);
        const TAnalyRec set = MakeSet(logger.constData(), 10, i / 30, i);
        if (!archive->StoreSet(EncodeLogFile(set), DescribeDataSet(set, {}, {}, "import"))) {
            state.SkipWithError(qPrintable(archive->Error()));
            return;
        }
    }
    FillDurably(*archive);
    size_t found = 0;
    for (auto _ : state) {
        TArchiveSetFilter filter;
        filter.LoggerName = QStringLiteral("L42");
        filter.From = QStringLiteral("2025-06-01T00:00:00");
        filter.To = QStringLiteral("2025-06-30T23:59:59");
        found = archive->ListSets(filter).size();
    }
    state.counters["sets_found"] = double(found);
}
BENCHMARK(BM_ListFiltered)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Verify(benchmark::State &state)
{
    TPlace place;
    auto archive = OpenOrSkip(state, place);
    if (!archive)
        return;
    // 100 000 rows written in one transaction, chained exactly as Append chains them.
    FillQuickly(*archive);
    QSqlDatabase &db = archive->Database();
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO audit (seq, at_utc, who, computer, program, logger_name, id_serial,"
                                  " event, set_sha256, details, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QString previous;
    TAuditRow row;
    for (int i = 1; i <= 100000; ++i) {
        row.Seq = i;
        row.AtUtc = QStringLiteral("2025-01-01T00:00:00.000Z");
        row.User = QStringLiteral("bench");
        row.Computer = QStringLiteral("bench-pc");
        row.Program = QStringLiteral("bench_archive 1");
        row.LoggerName = QStringLiteral("L%1").arg(i % 100);
        row.IdSerial = QStringLiteral("0A1B2C3D");
        row.Event = QStringLiteral("write-info");
        row.SetSha256 = QString();
        row.Details = QStringLiteral("{\"interval\":{\"new\":\"%1\",\"old\":\"60\"}}").arg(i);
        row.Hash = TArchive::ChainHash(previous, row);
        previous = row.Hash;
        for (const QVariant &value :
             {QVariant(row.Seq), QVariant(row.AtUtc), QVariant(row.User), QVariant(row.Computer), QVariant(row.Program),
              QVariant(row.LoggerName), QVariant(row.IdSerial), QVariant(row.Event), QVariant(QStringLiteral("")),
              QVariant(row.Details), QVariant(row.Hash)})
            insert.addBindValue(value);
        if (!insert.exec()) {
            state.SkipWithError("filling the audit trail failed");
            return;
        }
    }
    QSqlQuery head(db);
    head.prepare(QStringLiteral("UPDATE audit_head SET seq = ?, hash = ? WHERE id = 1"));
    head.addBindValue(qint64(100000));
    head.addBindValue(previous);
    head.exec();
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    for (auto _ : state) {
        const auto verdict = archive->Verify();
        if (!verdict || !verdict->Ok() || verdict->AuditRows != 100000) {
            state.SkipWithError("the chain did not verify");
            return;
        }
    }
}
BENCHMARK(BM_Verify)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
