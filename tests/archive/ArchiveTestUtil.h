#pragma once

#include "uArchive.h"
#include "uLogFile.h"
#include "uZR907PubFunc.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

// The engines every archive case runs against. PostgreSQL is the throwaway server that
// scripts/test.sh starts (scripts/pg-test-server.sh), named by ZR907_TEST_POSTGRES; when the run
// says it expects one (ZR907_REQUIRE_POSTGRES=1, as test.sh and CI do), its absence fails the
// cases instead of skipping them.
enum class TEngine { SQLite, PostgreSQL };

inline std::string EngineName(const testing::TestParamInfo<TEngine> &info)
{
    return info.param == TEngine::SQLite ? "SQLite" : "PostgreSQL";
}

// A fresh, empty archive location for one test: a file in a temporary folder, or a database of
// its own on the test server (dropped at the end).
class TArchivePlace
{
public:
    explicit TArchivePlace(TEngine engine) : m_engine(engine) {}
    ~TArchivePlace()
    {
        if (!m_database.isEmpty())
            Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
    }

    // False (with the test failed or skipped) when the engine cannot be had here.
    bool Make()
    {
        if (m_engine == TEngine::SQLite) {
            m_location = m_dir.filePath(QStringLiteral("archive.sqlite"));
            return m_dir.isValid();
        }
        const QString server = qEnvironmentVariable("ZR907_TEST_POSTGRES");
        if (server.isEmpty()) {
            if (qEnvironmentVariable("ZR907_REQUIRE_POSTGRES") == QLatin1String("1"))
                ADD_FAILURE() << "ZR907_REQUIRE_POSTGRES=1 but no test server (ZR907_TEST_POSTGRES) was started";
            else
                [] { GTEST_SKIP() << "no PostgreSQL test server (run scripts/test.sh, or set ZR907_TEST_POSTGRES)"; }();
            return false;
        }
        m_server = server;
        m_database = QStringLiteral("t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        if (!Admin(QStringLiteral("CREATE DATABASE %1").arg(m_database)))
            return false;
        m_location = server.left(server.lastIndexOf(u'/') + 1) + m_database;
        return true;
    }

    QString Location() const { return m_location; }
    QString Folder() const { return m_dir.path(); }
    bool IsPostgres() const { return m_engine == TEngine::PostgreSQL; }

    // Runs `sql` as the database's owner, beside the program (the way someone with the server's
    // password could change it behind the program's back).
    bool Admin(const QString &sql, const QString &database = {})
    {
        const QString name = QUuid::createUuid().toString();
        bool done = false;
        {
            QString error;
            auto location = ParseArchiveLocation(m_server, &error);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(location->Host);
            db.setPort(location->Port);
            db.setUserName(location->User);
            db.setDatabaseName(database.isEmpty() ? location->Database : database);
            if (db.open()) {
                QSqlQuery query(db);
                done = query.exec(sql);
                if (!done)
                    ADD_FAILURE() << query.lastError().text().toStdString();
            } else {
                ADD_FAILURE() << db.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return done;
    }
    bool OwnerSql(const QString &sql) { return Admin(sql, m_database); }
    QString DatabaseName() const { return m_database; }

private:
    TEngine m_engine;
    QTemporaryDir m_dir;
    QString m_location, m_server, m_database;
};

inline TArchiveActor TestActor()
{
    return {QStringLiteral("tester"), QStringLiteral("bench-pc"), QStringLiteral("zr907-test"), QStringLiteral("1.0")};
}

// A model B set of `count` samples, one a minute from `day` of May 2024, readings shifted by
// `seed` so different seeds give different files.
inline TAnalyRec ArchiveTestSet(const char *logger, int count, int day = 1, int seed = 0)
{
    TAnalyRec rec;
    rec.Model = ModelZR907B;
    rec.DeviceName = logger;
    rec.SetName = "archived";
    const TDateTime start = *EncodeDateTime(2024, 5, day, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        const double t = (200 + (i + seed) % 150) / 10.0;
        const double rh = (450 + i % 300) / 10.0;
        rec.Values.push_back({start + i / 1440.0, t, rh, 0, t - 10, t * 9 / 5 + 32});
    }
    rec.Count = count;
    return rec;
}
