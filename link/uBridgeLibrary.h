#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The USB-to-UART bridges the logger is attached through, with the operations of the bridge
// vendor's manufacturing library (count, open, close, vendor id, product id, serial number),
// and the mapping of a bridge to the serial device the system made for it.
//
// On Linux the bridges are read from sysfs: every entry of bus/usb-serial/drivers/cp210x is a
// tty whose USB device, two levels up, holds idVendor, idProduct and serial. The sysfs root is
// a parameter so tests walk a fake tree. After the real bridges come the simulated ones: the
// paths listed in ZR907_EXTRA_BRIDGES (separated by ':'), each standing for a bridge whose
// serial device is that path.
class BridgeLibrary
{
public:
    enum Status : int { Success = 0, InvalidHandle = 1, InvalidParameter = 2, DeviceNotFound = 3 };
    using Handle = int;

    struct Bridge
    {
        uint16_t Vid = 0;
        uint16_t Pid = 0;
        QByteArray Serial;
        QString PortPath; // /dev/ttyUSB0, or the simulated path
    };

    explicit BridgeLibrary(QString sysfsRoot = QStringLiteral("/sys"), QString devRoot = QStringLiteral("/dev"),
                           QStringList extraBridges = ExtraBridgesFromEnvironment());

    static QStringList ExtraBridgesFromEnvironment();

    // The classic operations. Each enumerates afresh, as the library does, so a count taken
    // before an unplug may be followed by an Open that fails.
    int GetNumDevices(uint32_t *count);
    int Open(uint32_t index, Handle *handle);
    int Close(Handle handle);
    int GetDeviceVid(Handle handle, uint16_t *vid) const;
    int GetDevicePid(Handle handle, uint16_t *pid) const;
    // The serial number as single-byte characters; `length` is its byte count.
    int GetDeviceSerialNumber(Handle handle, QByteArray *serial, uint8_t *length) const;

    // The serial device of the bridge with these ids, or an empty text. Bridges often share a
    // serial number ("0001"); `occurrence` picks the n-th of those that do, in library order.
    QString FindBridgePort(uint16_t vid, uint16_t pid, const QString &serial, int occurrence = 0) const;
    // Whether `name` is currently a serial port of the system (compared without case), or a
    // simulated bridge whose path still exists.
    bool IsPortPresent(const QString &name) const;
    // Every port and bridge present now; the device watcher compares successive snapshots.
    QStringList PresentDevices() const;

    std::vector<Bridge> Enumerate() const;

private:
    const Bridge *Opened(Handle handle) const;

    QString m_sysfsRoot;
    QString m_devRoot;
    QStringList m_extra;
    std::vector<Bridge> m_snapshot; // taken by GetNumDevices, read through handles
    std::vector<bool> m_open;
};
