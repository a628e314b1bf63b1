#include "uArchiveRecorder.h"

#include <QJsonValue>

TArchiveRecorder::TArchiveRecorder(QString location, TArchiveActor actor)
    : m_location(std::move(location)), m_actor(std::move(actor))
{
}

TArchiveRecorder::~TArchiveRecorder() = default;

QJsonObject ChangeDetails(const QList<TDeviceChange> &changes)
{
    QJsonObject details;
    for (const TDeviceChange &change : changes)
        details.insert(change.Field, QJsonObject{{QStringLiteral("old"), QJsonValue::fromVariant(change.Old)},
                                                 {QStringLiteral("new"), QJsonValue::fromVariant(change.New)}});
    return details;
}

void TArchiveRecorder::LoggerChanged(const QString &loggerName, const QString &idSerial, const QString &event,
                                     const QList<TDeviceChange> &changes)
{
    Record({loggerName, idSerial, event, ChangeDetails(changes), {}});
}

bool TArchiveRecorder::Record(const TAuditEvent &event)
{
    QString error;
    if (!m_archive)
        m_archive = TArchive::Open(m_location, m_actor, &error);
    if (m_archive && m_archive->Append(event))
        return true;
    if (m_archive)
        error = m_archive->Error();
    m_archive.reset(); // opened afresh next time: the connection may be what failed
    m_failed = true;
    if (OnFailure)
        OnFailure(event.Event, error);
    return false;
}
