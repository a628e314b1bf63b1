#pragma once

#include "uArchive.h"
#include "uDeviceChanges.h"

#include <functional>
#include <memory>

// Writes the changes the exchange driver reports into the audit trail of the archive at a
// location. The archive is opened when the first change comes and again after a failure, so a
// server that was down is used as soon as it is back. A change that cannot be recorded is
// handed to OnFailure (the window tells the user, zr907 prints it).
class TArchiveRecorder : public IDeviceChangeObserver
{
public:
    TArchiveRecorder(QString location, TArchiveActor actor);
    ~TArchiveRecorder() override;

    void LoggerChanged(const QString &loggerName, const QString &idSerial, const QString &event,
                       const QList<TDeviceChange> &changes) override;
    // Appends any event; false (and OnFailure told) when it could not be written.
    bool Record(const TAuditEvent &event);

    std::function<void(const QString &event, const QString &error)> OnFailure;
    bool Failed() const { return m_failed; }

private:
    QString m_location;
    TArchiveActor m_actor;
    std::unique_ptr<TArchive> m_archive;
    bool m_failed = false;
};

// The details of a logger change as the audit trail keeps them: {"field": {"old": ..., "new": ...}}.
QJsonObject ChangeDetails(const QList<TDeviceChange> &changes);
