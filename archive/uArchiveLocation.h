#pragma once

#include <QString>

#include <optional>

// Where an archive lives: a file path is an SQLite database on this computer; a URL
// postgresql://user[:password]@host[:port]/database is a PostgreSQL server a team shares. The
// host may be a socket folder written with %2F for its slashes (postgresql://zr@%2Ftmp%2Fpg/zr).
struct TArchiveLocation
{
    enum class Engine { SQLite, PostgreSQL };
    Engine Kind = Engine::SQLite;
    QString Path; // SQLite: the database file
    QString User, Password, Host, Database;
    int Port = 5432;

    bool IsPostgres() const { return Kind == Engine::PostgreSQL; }
    // The location as the user may be shown it: the password is never part of it.
    QString Display() const;
};

// Empty with the reason in *error when `text` is neither a path nor a well-formed URL.
std::optional<TArchiveLocation> ParseArchiveLocation(const QString &text, QString *error = nullptr);

// The archive a program uses when nothing chooses another: ZR907_ARCHIVE when set, else
// archive.sqlite in `dataDir`.
QString DefaultArchiveLocation(const QString &dataDir);
