#include "uArchiveLocation.h"

#include <QDir>
#include <QUrl>

QString TArchiveLocation::Display() const
{
    if (!IsPostgres())
        return Path;
    QString host = Host.startsWith(u'/') ? QString::fromLatin1(QUrl::toPercentEncoding(Host)) : Host;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(User, host).arg(Port).arg(Database);
}

namespace {

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

std::optional<TArchiveLocation> ParseArchiveLocation(const QString &text, QString *error)
{
    TArchiveLocation location;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        Fail(error, QStringLiteral("no archive location given"));
        return std::nullopt;
    }
    const QString schemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};
    for (const QString &scheme : schemes) {
        if (!trimmed.startsWith(scheme, Qt::CaseInsensitive))
            continue;
        // Parsed by hand: QUrl rejects a host that is a socket folder.
        QString rest = trimmed.mid(scheme.size());
        const qsizetype at = rest.lastIndexOf(u'@');
        const qsizetype slash = rest.indexOf(u'/', at < 0 ? 0 : at);
        if (at <= 0 || slash < 0) {
            Fail(error, QStringLiteral("expected postgresql://user@host[:port]/database"));
            return std::nullopt;
        }
        const QString userInfo = rest.left(at);
        QString hostPort = rest.mid(at + 1, slash - at - 1);
        location.Database = QUrl::fromPercentEncoding(rest.mid(slash + 1).toUtf8());
        const qsizetype colon = userInfo.indexOf(u':');
        location.User = QUrl::fromPercentEncoding((colon < 0 ? userInfo : userInfo.left(colon)).toUtf8());
        if (colon >= 0)
            location.Password = QUrl::fromPercentEncoding(userInfo.mid(colon + 1).toUtf8());
        const qsizetype portColon = hostPort.lastIndexOf(u':');
        if (portColon >= 0) {
            bool ok = false;
            location.Port = hostPort.mid(portColon + 1).toInt(&ok);
            if (!ok || location.Port <= 0 || location.Port > 65535) {
                Fail(error, QStringLiteral("bad port in the archive location"));
                return std::nullopt;
            }
            hostPort = hostPort.left(portColon);
        }
        location.Host = QUrl::fromPercentEncoding(hostPort.toUtf8());
        if (location.User.isEmpty() || location.Host.isEmpty() || location.Database.isEmpty() ||
            location.Database.contains(u'/')) {
            Fail(error, QStringLiteral("expected postgresql://user@host[:port]/database"));
            return std::nullopt;
        }
        location.Kind = TArchiveLocation::Engine::PostgreSQL;
        return location;
    }
    if (trimmed.contains(QStringLiteral("://"))) {
        Fail(error, QStringLiteral("unknown kind of archive location: %1").arg(trimmed));
        return std::nullopt;
    }
    location.Path = QDir::cleanPath(QDir::current().absoluteFilePath(trimmed));
    return location;
}

QString DefaultArchiveLocation(const QString &dataDir)
{
    const QString fromEnvironment = qEnvironmentVariable("ZR907_ARCHIVE");
    if (!fromEnvironment.trimmed().isEmpty())
        return fromEnvironment;
    return QDir(dataDir).filePath(QStringLiteral("archive.sqlite"));
}
