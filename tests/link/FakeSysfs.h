#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A sysfs tree as the kernel lays it out: the driver folder links to the tty below the USB
// interface, whose parent device holds the ids.
class FakeSysfs
{
public:
    FakeSysfs() { QDir(root()).mkpath(QStringLiteral("bus/usb-serial/drivers/cp210x")); }
    QString root() const { return m_dir.path(); }

    void AddDevice(const QString &driver, const QString &tty, const QString &usbPath, const char *vid, const char *pid,
                   const char *serial)
    {
        const QString device = root() + QStringLiteral("/devices/pci0000:00/") + usbPath;
        const QString ttyDir = device + QStringLiteral("/") + usbPath.section('/', -1) + QStringLiteral(":1.0/") + tty;
        QDir().mkpath(ttyDir);
        Write(device + "/idVendor", vid);
        Write(device + "/idProduct", pid);
        if (serial)
            Write(device + "/serial", serial);
        const QString driverDir = root() + QStringLiteral("/bus/usb-serial/drivers/") + driver;
        QDir().mkpath(driverDir);
        QFile::link(ttyDir, driverDir + QLatin1Char('/') + tty);
    }

private:
    static void Write(const QString &path, const char *text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.write("\n");
    }
    QTemporaryDir m_dir;
};
