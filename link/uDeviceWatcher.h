#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// Tells when a serial device or bridge goes away. No udev daemon runs in containers, so the
// present devices are polled every second; the serial port's own read/resource error reports
// a removal at once through DeviceGone().
class TDeviceWatcher : public QObject
{
    Q_OBJECT
public:
    using Lister = std::function<QStringList()>;
    explicit TDeviceWatcher(Lister lister, QObject *parent = nullptr, int intervalMs = 1000);

    void Start();
    void Stop();
    // Reports a removal now (the open port reported that its device vanished).
    void DeviceGone();

signals:
    void DeviceRemoved();

private:
    void Poll();

    Lister m_lister;
    QTimer m_timer;
    QStringList m_last;
};
