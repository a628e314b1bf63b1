/*
 * Lists USB-to-UART bridges by walking a sysfs tree, adds the simulated bridges named in the extra
 * path list, and answers the vendor library's calls through integer handles. Enumerate builds a
 * fresh list on every call. GetNumDevices keeps one list as a snapshot and clears every open flag,
 * and Open, Close and the Get calls only index that snapshot, so a count must come before them.
 * FindBridgePort, PresentDevices and IsPortPresent scan afresh and never look at the snapshot.
 */
#include "uBridgeLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

// CP210x's factory ids, reported for the simulated bridges.
constexpr uint16_t kSimVid = 0x10C4;
constexpr uint16_t kSimPid = 0xEA60;

// Reads at most 256 bytes and trims whitespace. A missing or unreadable attribute gives an empty
// array, whose hex parse then fails, so a tty without ids is skipped and a bridge without a serial
// gets an empty one.
QByteArray ReadAttribute(const QString &folder, const char *name)
{
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(256).trimmed();
}

} // namespace

BridgeLibrary::BridgeLibrary(QString sysfsRoot, QString devRoot, QStringList extraBridges)
    : m_sysfsRoot(std::move(sysfsRoot)), m_devRoot(std::move(devRoot)), m_extra(std::move(extraBridges))
{
}

QStringList BridgeLibrary::ExtraBridgesFromEnvironment()
{
    // SkipEmptyParts turns an unset variable into an empty list and "a::b" into two paths.
    return qEnvironmentVariable("ZR907_EXTRA_BRIDGES").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

std::vector<BridgeLibrary::Bridge> BridgeLibrary::Enumerate() const
{
    std::vector<Bridge> bridges;
    const QDir drivers(m_sysfsRoot + QStringLiteral("/bus/usb-serial/drivers/cp210x"));
    // Sorted by name with ttyUSB10 after ttyUSB9, so the order is the kernel's numbering.
    QStringList ttys = drivers.entryList({QStringLiteral("ttyUSB*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    std::sort(ttys.begin(), ttys.end(),
              [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    for (const QString &tty : ttys) {
        // The entry links to the tty below the USB interface; the device is above that.
        QDir device(QFileInfo(drivers.filePath(tty)).canonicalFilePath());
        // The first step leaves the USB interface and the second reaches the device; a tty whose
        // path cannot climb two levels is skipped.
        if (!device.cdUp() || !device.cdUp())
            continue;
        bool okV = false, okP = false;
        // The attributes are hex text, so "10c4" parses to 0x10C4; text that is not hex, or is
        // above 0xFFFF, clears the flag and drops the tty.
        const uint16_t vid = ReadAttribute(device.path(), "idVendor").toUShort(&okV, 16);
        const uint16_t pid = ReadAttribute(device.path(), "idProduct").toUShort(&okP, 16);
        if (!okV || !okP)
            continue;
        // The port path is the tty's entry name under the dev root, for example /dev/ttyUSB0.
        bridges.push_back({vid, pid, ReadAttribute(device.path(), "serial"), m_devRoot + QLatin1Char('/') + tty});
    }
    // The serial is SIM plus the path's index in m_extra, counting missing paths too, so SIM1
    // keeps its number when the first path disappears.
    for (int i = 0; i < m_extra.size(); ++i) {
        if (!QFileInfo::exists(m_extra[i]))
            continue;
        bridges.push_back({kSimVid, kSimPid, QByteArray("SIM") + QByteArray::number(i), m_extra[i]});
    }
    return bridges;
}

int BridgeLibrary::GetNumDevices(uint32_t *count)
{
    if (!count)
        return InvalidParameter;
    // Opening the new snapshot with every flag false means handles from an earlier count no longer
    // pass Opened.
    m_snapshot = Enumerate();
    m_open.assign(m_snapshot.size(), false);
    *count = static_cast<uint32_t>(m_snapshot.size());
    return Success;
}

int BridgeLibrary::Open(uint32_t index, Handle *handle)
{
    if (!handle)
        return InvalidParameter;
    // Only the snapshot's bounds are checked, not whether the bridge is still plugged in. The
    // handle is the index, so opening twice gives the same handle.
    if (index >= m_snapshot.size())
        return DeviceNotFound;
    m_open[index] = true;
    *handle = static_cast<Handle>(index);
    return Success;
}

int BridgeLibrary::Close(Handle handle)
{
    if (!Opened(handle))
        return InvalidHandle;
    m_open[static_cast<size_t>(handle)] = false;
    return Success;
}

const BridgeLibrary::Bridge *BridgeLibrary::Opened(Handle handle) const
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_snapshot.size() || !m_open[static_cast<size_t>(handle)])
        return nullptr;
    return &m_snapshot[static_cast<size_t>(handle)];
}

int BridgeLibrary::GetDeviceVid(Handle handle, uint16_t *vid) const
{
    const Bridge *b = Opened(handle);
    // The handle is checked first: a bad handle gives InvalidHandle even when the out pointer is
    // null.
    if (!b || !vid)
        return b ? InvalidParameter : InvalidHandle;
    *vid = b->Vid;
    return Success;
}

int BridgeLibrary::GetDevicePid(Handle handle, uint16_t *pid) const
{
    const Bridge *b = Opened(handle);
    if (!b || !pid)
        return b ? InvalidParameter : InvalidHandle;
    *pid = b->Pid;
    return Success;
}

int BridgeLibrary::GetDeviceSerialNumber(Handle handle, QByteArray *serial, uint8_t *length) const
{
    const Bridge *b = Opened(handle);
    if (!b || !serial || !length)
        return b ? InvalidParameter : InvalidHandle;
    *serial = b->Serial.left(255);
    *length = static_cast<uint8_t>(serial->size());
    return Success;
}

QString BridgeLibrary::FindBridgePort(uint16_t vid, uint16_t pid, const QString &serial, int occurrence) const
{
    // Only matching bridges count down occurrence, so occurrence 1 returns the second bridge with
    // these ids and serial. The serial is compared after reading it as Latin-1.
    for (const Bridge &b : Enumerate())
        if (b.Vid == vid && b.Pid == pid && QString::fromLatin1(b.Serial) == serial && occurrence-- == 0)
            return b.PortPath;
    return {};
}

QStringList BridgeLibrary::PresentDevices() const
{
    QStringList present;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        present << info.systemLocation();
    for (const Bridge &b : Enumerate())
        present << b.PortPath;
    // A bridge path that the system also lists as a port appears once.
    present.removeDuplicates();
    present.sort(Qt::CaseInsensitive);
    return present;
}

bool BridgeLibrary::IsPortPresent(const QString &name) const
{
    if (name.isEmpty())
        return false;
    // A simulated path matches without case but must still exist on disk.
    for (const QString &extra : m_extra)
        if (extra.compare(name, Qt::CaseInsensitive) == 0 && QFileInfo::exists(extra))
            return true;
    // A device node whose tty the kernel lists with a device behind it is a serial port that is
    // there: the answer of the scan below at a fraction of its cost (it reads every tty of the
    // system, some tens of milliseconds, and runs before every request).
    const QFileInfo node(name);
    if (node.exists() &&
        QFileInfo::exists(m_sysfsRoot + QStringLiteral("/class/tty/") + node.fileName() + QStringLiteral("/device")))
        return true;
    // The full scan also accepts a bare port name such as ttyUSB0, not only a device path.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (info.systemLocation().compare(name, Qt::CaseInsensitive) == 0 ||
            info.portName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
