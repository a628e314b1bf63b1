/*
 * Polls the lister on a timer and signals DeviceRemoved when a device seen at the previous poll is
 * gone; new devices alone never signal. Start takes the baseline before the first poll.
 */
#include "uDeviceWatcher.h"

TDeviceWatcher::TDeviceWatcher(Lister lister, QObject *parent, int intervalMs)
    : QObject(parent), m_lister(std::move(lister))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TDeviceWatcher::Poll);
}

void TDeviceWatcher::Start()
{
    m_last = m_lister();
    m_timer.start();
}

void TDeviceWatcher::Stop()
{
    m_timer.stop();
}

void TDeviceWatcher::DeviceGone()
{
    // Refreshing the baseline keeps the next poll from reporting this same removal again.
    m_last = m_lister();
    emit DeviceRemoved();
}

void TDeviceWatcher::Poll()
{
    const QStringList now = m_lister();
    bool removed = false;
    for (const QString &device : m_last)
        if (!now.contains(device)) {
            removed = true;
            break;
        }
    m_last = now;
    if (removed)
        emit DeviceRemoved();
}
