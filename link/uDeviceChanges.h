#pragma once

#include "uComPortBasic.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// What the exchange driver reports once the logger has confirmed a change: the logger (its name
// and serial id from the last ReadInfo), what kind of change, and each changed field's old and
// new value. Whoever keeps the record (the archive) implements the observer; the driver knows
// only this interface.

struct TDeviceChange
{
    QString Field;
    QVariant Old; // null when the old value was never read
    QVariant New;
};

class IDeviceChangeObserver
{
public:
    virtual ~IDeviceChangeObserver() = default;
    // `event`: write-info, sync-time, write-user-offset, write-factory-offset, delete-data,
    // restore-defaults, factory-sequence.
    virtual void LoggerChanged(const QString &loggerName, const QString &idSerial, const QString &event,
                               const QList<TDeviceChange> &changes) = 0;
};

// The values of the write request in progress, kept until its acknowledgement arrives.
struct TPendingWrite
{
    // WriteInfo, as the setup dialog's fields give them.
    QString Name, LogInterval, Delay, Ch1High, Ch1Low, Ch2High, Ch2Low;
    int LoopRecord = 0, StartMode = 0;
    // SyncTime: the moment sent.
    QDateTime Clock;
    // The offset writes: temperature, humidity, pressure (EmptyOffsetValue: that channel is kept).
    double Offsets[3] = {0, 0, 0};
};

// What a confirmed request of `kind` changed, judged against the logger as last read (`info`,
// and `offsets` when `offsetsKnown`). Empty event for a request that changes nothing.
struct TConfirmedChange
{
    QString Event;
    QList<TDeviceChange> Changes;
};
TConfirmedChange ConfirmedChange(int kind, const TPendingWrite &sent, const TDeviceInfo &info,
                                 const TOffsetInfo &offsets, bool offsetsKnown);
