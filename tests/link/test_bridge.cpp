/*
 * Tests the bridge library against a fake sysfs tree and against simulated port paths, and then
 * the text formatter that fills language-file patterns. The library counts, opens and reads the
 * ids of USB bridges found under the cp210x driver folder, and maps an id triple back to a /dev
 * path. Simulated bridges given as plain paths join that list only while their path exists. A
 * handle from Open is valid until Close. After Close, every call with that handle reports
 * InvalidHandle.
 */
#include "uBridgeLibrary.h"
#include "uTextFormat.h"

#include "FakeSysfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Three devices are made but only two sit under the cp210x driver folder, so the count is 2 and
// the FTDI one is never listed.
TEST(BridgeLibrary, WalksTheCp210xDevicesOfSysfs)
{
    FakeSysfs sys;
    // The devices are added out of order. The expected port list below shows that index 0 still
    // resolves to ttyUSB0, so enumeration does not follow the order in which the devices were
    // created.
    sys.AddDevice("cp210x", "ttyUSB1", "usb1/1-2", "10c4", "ea60", "0002");
    sys.AddDevice("cp210x", "ttyUSB0", "usb1/1-1", "10c4", "ea60", "0001");
    sys.AddDevice("ftdi_sio", "ttyUSB2", "usb1/1-3", "0403", "6001", "FT1");

    // The third argument lists simulated bridges, none here. "/dev" is the prefix put before the
    // tty name to form the port path.
    BridgeLibrary lib(sys.root(), "/dev", {});
    uint32_t count = 0;
    ASSERT_EQ(lib.GetNumDevices(&count), BridgeLibrary::Success);
    ASSERT_EQ(count, 2u);

    QStringList ports;
    for (uint32_t i = 0; i < count; ++i) {
        BridgeLibrary::Handle h = -1;
        ASSERT_EQ(lib.Open(i, &h), BridgeLibrary::Success);
        uint16_t vid = 0, pid = 0;
        QByteArray serial;
        uint8_t length = 0;
        EXPECT_EQ(lib.GetDeviceVid(h, &vid), BridgeLibrary::Success);
        EXPECT_EQ(lib.GetDevicePid(h, &pid), BridgeLibrary::Success);
        EXPECT_EQ(lib.GetDeviceSerialNumber(h, &serial, &length), BridgeLibrary::Success);
        EXPECT_EQ(vid, 0x10C4);
        EXPECT_EQ(pid, 0xEA60);
        // The reported length must match the bytes returned, for example 4 for the serial "0002".
        EXPECT_EQ(length, serial.size());
        ports << lib.FindBridgePort(vid, pid, QString::fromLatin1(serial));
        EXPECT_EQ(lib.Close(h), BridgeLibrary::Success);
        EXPECT_EQ(lib.GetDeviceVid(h, &vid), BridgeLibrary::InvalidHandle); // closed
    }
    EXPECT_EQ(ports, (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));

    BridgeLibrary::Handle h = -1;
    // Index 2 is one past the count of 2, so Open reports DeviceNotFound rather than returning a
    // handle.
    EXPECT_EQ(lib.Open(2, &h), BridgeLibrary::DeviceNotFound);
    EXPECT_TRUE(lib.FindBridgePort(0x0403, 0x6001, "FT1").isEmpty()); // not a CP210x
    EXPECT_TRUE(lib.FindBridgePort(0x10C4, 0xEA60, "9999").isEmpty());
}

// The last argument of FindBridgePort picks among bridges with identical ids. Index 0 gives
// ttyUSB0 and 1 gives ttyUSB1, and 2 has no match, so the result is empty.
TEST(BridgeLibrary, TwinBridgesWithOneSerialNumberKeepTheirOwnPorts)
{
    FakeSysfs sys;
    sys.AddDevice("cp210x", "ttyUSB0", "usb1/1-1", "10c4", "ea60", "0001");
    sys.AddDevice("cp210x", "ttyUSB1", "usb1/1-2", "10c4", "ea60", "0001");
    BridgeLibrary lib(sys.root(), "/dev", {});
    EXPECT_EQ(lib.FindBridgePort(0x10C4, 0xEA60, "0001"), QString("/dev/ttyUSB0"));
    EXPECT_EQ(lib.FindBridgePort(0x10C4, 0xEA60, "0001", 1), QString("/dev/ttyUSB1"));
    EXPECT_TRUE(lib.FindBridgePort(0x10C4, 0xEA60, "0001", 2).isEmpty());
}

TEST(BridgeLibrary, SimulatedBridgesFollowTheRealOnesWhileTheirPathExists)
{
    QTemporaryDir dir;
    const QString present = dir.filePath("sim-a");
    const QString gone = dir.filePath("sim-b");
    QFile f(present);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // The sysfs root does not exist, so only the simulated paths can count. "sim-b" was never
    // created, so the count is 1.
    BridgeLibrary lib(dir.filePath("no-sysfs"), "/dev", {present, gone});
    uint32_t count = 0;
    ASSERT_EQ(lib.GetNumDevices(&count), BridgeLibrary::Success);
    ASSERT_EQ(count, 1u);
    const auto bridges = lib.Enumerate();
    EXPECT_EQ(bridges[0].PortPath, present);
    EXPECT_EQ(lib.FindBridgePort(bridges[0].Vid, bridges[0].Pid, QString::fromLatin1(bridges[0].Serial)), present);

    EXPECT_TRUE(lib.IsPortPresent(present));
    // Only the file part is upper-cased ("SIM-A"), which does not exist on disk. The match against
    // the listed path therefore ignores case.
    EXPECT_TRUE(lib.IsPortPresent(present.toUpper().replace(dir.path().toUpper(), dir.path()))); // no case
    EXPECT_FALSE(lib.IsPortPresent(gone));
    EXPECT_FALSE(lib.IsPortPresent(QString()));
    EXPECT_TRUE(lib.PresentDevices().contains(present));

    // After the file is removed, both presence and the count drop. The list is rebuilt on each
    // call rather than kept from the first scan.
    QFile::remove(present);
    EXPECT_FALSE(lib.IsPortPresent(present));
    ASSERT_EQ(lib.GetNumDevices(&count), BridgeLibrary::Success);
    EXPECT_EQ(count, 0u);
}

TEST(BridgeLibrary, ExtraBridgesComeFromTheEnvironment)
{
    // The empty entry between the two colons is dropped, so "/tmp/a::/tmp/b" yields exactly two
    // paths.
    qputenv("ZR907_EXTRA_BRIDGES", "/tmp/a::/tmp/b");
    EXPECT_EQ(BridgeLibrary::ExtraBridgesFromEnvironment(), (QStringList{"/tmp/a", "/tmp/b"}));
    qunsetenv("ZR907_EXTRA_BRIDGES");
    EXPECT_TRUE(BridgeLibrary::ExtraBridgesFromEnvironment().isEmpty());
}

// FormatText fills printf-style patterns from a list of values. A wrong type is still formatted
// (%s with 77), and a missing value leaves its placeholder as written. Unknown conversions and a
// lone % stay as they are, %% becomes %, and width, precision, left-justify and zero-fill are
// honoured.
TEST(TextFormat, LanguageFilePatternsAreFormattedSafely)
{
    struct Case
    {
        QString pattern;
        std::vector<QVariant> args;
        QString out;
    };
    const Case cases[] = {
        {"Current Download data,receive %d byte", {1234}, "Current Download data,receive 1234 byte"},
        {"MaxValue: %6.1f", {25.25}, "MaxValue:   25.3"},
        {"MaxValue: %6.1f", {-3.0}, "MaxValue:   -3.0"},
        {"Total logs:%s, Begin:%s , End: %s", {"3", "a", "b"}, "Total logs:3, Begin:a , End: b"},
        {"%s Analysis report", {"LOG-1"}, "LOG-1 Analysis report"},
        {"100%% done %d", {5}, "100% done 5"},
        // A translated text with the wrong placeholder still cannot break anything.
        {"%s bytes", {77}, "77 bytes"},
        {"%d %d %s", {1}, "1 %d %s"},
        {"%x %", {1}, "%x %"},
        {"%-4d|", {7}, "7   |"},
        {"%03d", {7}, "007"},
        {"", {1}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        QString out;
        // FormatText takes a braced list, so the number of values is fixed where it is called.
        // Only the 1- and 3-value shapes occur in the table, and any other size fails the test.
        switch (c.args.size()) {
        case 1:
            out = FormatText(c.pattern, {c.args[0]});
            break;
        case 3:
            out = FormatText(c.pattern, {c.args[0], c.args[1], c.args[2]});
            break;
        default:
            FAIL();
        }
        EXPECT_EQ(out, c.out);
    }
}
