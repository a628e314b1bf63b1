// zr907-sim as the program meets it: a serial device node opened with QSerialPort.

#include "SimProcess.h"

#include "uComPortBasic.h"
#include "uComPortIntf.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The command set writing through a real serial port.
class TQtPort : public IComPort
{
public:
    // Keeps only a reference, so the QSerialPort must outlive this adapter; in the fixture, port
    // is declared before adapter, so it is built first and destroyed last.
    explicit TQtPort(QSerialPort &port) : m_port(port) {}
    void Purge(bool rx, bool tx) override
    {
        // Both flags clear both directions, rx alone clears input, and anything else clears
        // output, including both flags false.
        m_port.clear(rx && tx ? QSerialPort::AllDirections : rx ? QSerialPort::Input : QSerialPort::Output);
    }
    void WriteByte(uint8_t value) override
    {
        m_port.write(reinterpret_cast<const char *>(&value), 1);
        // Blocks up to a second per byte, so each byte has been handed to the device before the
        // next is written.
        m_port.waitForBytesWritten(1000);
    }

private:
    QSerialPort &m_port;
};

// Upper bound for every wait on the simulator or the port in this file.
constexpr int kWaitMs = 15000; // generous: the machines are shared

// Member order matters: adapter takes port by reference, and cmd writes through adapter only after
// OpenPort points cmd.Port at it.
class SimProcessTest : public ::testing::Test
{
protected:
    TSimProcess sim;
    QSerialPort port;
    TQtPort adapter{port};
    TComPortCmd cmd;
    QByteArray received;

    // A failed ASSERT inside this helper returns only from Start; the calling test goes on.
    void Start(const QStringList &args) { ASSERT_TRUE(sim.Start(args)) << sim.ErrorText().toStdString(); }

    bool OpenPort()
    {
        // Drops bytes left over from an earlier session, so Receive counts only what arrives on
        // this one.
        received.clear();
        // The port is opened through the path the simulator reports, at 115200 baud, 8 data bits,
        // no parity, one stop bit and no flow control.
        port.setPortName(sim.DevicePath());
        port.setBaudRate(QSerialPort::Baud115200);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        cmd.Port = &adapter;
        return port.open(QIODevice::ReadWrite);
    }

    // Collects what arrives until `count` bytes are there, then a little longer to catch any
    // surplus.
    QByteArray Receive(qsizetype count)
    {
        // qWaitFor keeps the event loop running while it polls, so readAll picks up bytes as they
        // come; on timeout whatever arrived is still returned.
        const bool enough = QTest::qWaitFor(
            [&] {
                received += port.readAll();
                return received.size() >= count;
            },
            kWaitMs);
        if (enough) {
            // The extra 150 ms happens only once count is reached, so surplus bytes, such as the
            // tail of an older reply, end up in the result where size checks see them.
            QTest::qWait(150);
            received += port.readAll();
        }
        QByteArray reply = received;
        // Cleared so the next Receive starts from nothing.
        received.clear();
        return reply;
    }

    bool Decode(const QByteArray &reply, bool (TComPortCmd::*decoder)())
    {
        // The decoders work on cmd.ReplyText as hex text and fill cmd's fields, so the raw bytes
        // are converted first and the chosen member function is called on cmd.
        cmd.ReplyText = TextToHex(reply);
        return (cmd.*decoder)();
    }
};

} // namespace

TEST_F(SimProcessTest, ASerialPortTalksToTheLogger)
{
    // The clock is fixed so the device clock read back can be checked against a known prefix.
    Start({"--model", "B", "--name", "Cellar", "--samples", "200", "--clock", "2024-05-17T09:03:07"});
    ASSERT_TRUE(OpenPort()) << port.errorString().toStdString();

    ASSERT_TRUE(cmd.Connect());
    const QByteArray connect = Receive(16);
    ASSERT_TRUE(Decode(connect, &TComPortCmd::DecodeConnect)) << connect.toHex(' ').constData();
    EXPECT_EQ(cmd.DeviceInfo.DeviceName, QStringLiteral("Cellar"));

    ASSERT_TRUE(cmd.ReadInfo());
    const QByteArray info = Receive(46);
    ASSERT_TRUE(Decode(info, &TComPortCmd::DecodeReadInfo)) << info.toHex(' ').constData();
    EXPECT_EQ(cmd.DeviceInfo.Model, ModelZR907B);
    EXPECT_EQ(cmd.DeviceInfo.LogCount, 200);
    EXPECT_EQ(cmd.DeviceInfo.LogCapacity, 16000);
    // Only the tens digit of the minutes is compared, since the simulated clock runs on: "09:0"
    // matches 09:00 to 09:09.
    EXPECT_TRUE(cmd.DeviceInfo.DeviceClock.startsWith(QStringLiteral("2024-05-17 09:0")));

    ASSERT_TRUE(cmd.DownloadData());
    // The expected size grows by twelve bytes per requested sample: 10 + 12 * 200 = 2410.
    const QByteArray log = Receive(10 + 12 * 200);
    ASSERT_TRUE(Decode(log, &TComPortCmd::CheckDownload));
    EXPECT_EQ(cmd.RecordCount, 200);
    // Fills cmd.DataSet.Values; every sample must have a non-zero time and a positive humidity.
    cmd.DecodeSamples(ModelZR907B);
    for (const TAnalyValueRec &v : cmd.DataSet.Values) {
        ASSERT_NE(v.Time, 0);
        ASSERT_GT(v.Humidity, 0);
    }

    ASSERT_TRUE(cmd.Disconnect());
    EXPECT_TRUE(Decode(Receive(7), &TComPortCmd::DecodeAck));
    port.close();
    EXPECT_TRUE(sim.Stop());
    // exists() follows links and so is false for a dangling symlink as well; isSymLink() also
    // rules out a link left behind.
    EXPECT_FALSE(QFileInfo::exists(sim.LinkPath()));
    EXPECT_FALSE(QFileInfo(sim.LinkPath()).isSymLink());
}

TEST_F(SimProcessTest, PullingTheCableClosesThePortAndRemovesTheLink)
{
    // The fault drops the device during the download reply once 100 bytes have been sent.
    Start({"--samples", "100", "--fault", "unplug,cmd=download,after=100"});
    ASSERT_TRUE(OpenPort()) << port.errorString().toStdString();
    // As the program does: a read or resource error closes the port at once.
    QList<QSerialPort::SerialPortError> errors;
    // Mirrors the program: NoError notices are ignored, and a read or resource error closes the
    // port, which ends the wait below.
    QObject::connect(&port, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError)
            return;
        errors.append(e);
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
            port.close();
    });

    ASSERT_TRUE(cmd.DownloadData());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (port.isOpen())
                received += port.readAll();
            return !port.isOpen();
        },
        kWaitMs));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.contains(QSerialPort::ResourceError) || errors.contains(QSerialPort::ReadError));
    // What got through is the head of a download reply, never more than the fault allows.
    EXPECT_LE(received.size(), 100);
    EXPECT_TRUE(received.isEmpty() || received.startsWith(QByteArray::fromHex("abcd19")));

    EXPECT_TRUE(sim.WaitForLine("UNPLUGGED"));
    // Exit code 0: an unplug without a replug ends the simulator normally.
    EXPECT_EQ(sim.WaitForExit(), 0);
    EXPECT_FALSE(QFileInfo(sim.LinkPath()).isSymLink());
    // The device is gone for good: it cannot be opened again.
    QSerialPort again;
    again.setPortName(sim.LinkPath());
    // The link is gone, so no device can be opened under that path.
    EXPECT_FALSE(again.open(QIODevice::ReadWrite));
}

TEST_F(SimProcessTest, APluggedInAgainLoggerKeepsItsMemory)
{
    Start({"--no-pacing", "--samples", "50", "--replug-after", "600000"});
    ASSERT_TRUE(OpenPort());
    // Deleting the log before the unplug makes a LogCount of 0 after replugging show that memory
    // survived, rather than the 50 samples it started with.
    ASSERT_TRUE(cmd.DeleteData());
    ASSERT_TRUE(Decode(Receive(7), &TComPortCmd::DecodeAck));

    EXPECT_EQ(sim.Command(QStringLiteral("unplug")), QStringLiteral("OK"));
    ASSERT_TRUE(sim.WaitForLine("UNPLUGGED"));
    EXPECT_FALSE(QFileInfo(sim.LinkPath()).isSymLink());
    // Either a closed port or a pending error counts as the program noticing the unplug.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !port.isOpen() || port.error() != QSerialPort::NoError; }, kWaitMs));
    port.close();
    // A second unplug while unplugged is refused.
    EXPECT_TRUE(sim.Command(QStringLiteral("unplug")).startsWith(QStringLiteral("ERROR")));

    EXPECT_EQ(sim.Command(QStringLiteral("plug")), QStringLiteral("OK"));
    ASSERT_TRUE(sim.WaitForLine("LINK"));
    ASSERT_TRUE(QFileInfo(sim.LinkPath()).isSymLink());
    ASSERT_TRUE(OpenPort()) << port.errorString().toStdString();
    ASSERT_TRUE(cmd.ReadInfo());
    ASSERT_TRUE(Decode(Receive(46), &TComPortCmd::DecodeReadInfo));
    EXPECT_EQ(cmd.DeviceInfo.LogCount, 0);
}

TEST_F(SimProcessTest, AReplyToAClosedPortIsNotDeliveredLater)
{
    // 2000 samples make the download reply long enough for the port to be closed in the middle of
    // it.
    Start({"--samples", "2000"}); // about 2 s of reply at 115 200 baud
    ASSERT_TRUE(OpenPort());
    ASSERT_TRUE(cmd.DownloadData());
    QTest::qWait(300);
    port.close();
    // Gives the simulator time to send the rest of the old reply if it were still going to.
    QTest::qWait(1000);

    // A new session sees only the answer to its own request.
    ASSERT_TRUE(OpenPort());
    // A fresh command object sends the Connect, with no state left from the download; decoding
    // still goes through cmd.
    const QByteArray connect = [&] {
        TComPortCmd plain;
        plain.Port = &adapter;
        plain.Connect();
        return Receive(16);
    }();
    // Exactly 16 bytes: a leftover download tail would show up here, thanks to the extra wait in
    // Receive; left(32) keeps the failure message short.
    EXPECT_EQ(connect.size(), 16) << connect.left(32).toHex(' ').constData();
    EXPECT_TRUE(Decode(connect, &TComPortCmd::DecodeConnect));
}

TEST_F(SimProcessTest, FaultsCanBeSwitchedOnWhileRunning)
{
    Start({"--no-pacing"});
    ASSERT_TRUE(OpenPort());
    EXPECT_EQ(sim.Command(QStringLiteral("fault status,cmd=disconnect,value=2")), QStringLiteral("OK"));
    // A fault spec the simulator cannot parse is refused with an ERROR reply, not accepted.
    EXPECT_TRUE(sim.Command(QStringLiteral("fault sometimes")).startsWith(QStringLiteral("ERROR")));
    ASSERT_TRUE(cmd.Disconnect());
    // While the fault is on, the reply is compared byte for byte with a fixed expected sequence
    // rather than decoded.
    EXPECT_EQ(Receive(7), QByteArray::fromHex("abcd045402c1b4"));
    EXPECT_EQ(sim.Command(QStringLiteral("clear-faults")), QStringLiteral("OK"));
    ASSERT_TRUE(cmd.Disconnect());
    // After clear-faults, the same request gets a normal acknowledgement.
    EXPECT_TRUE(Decode(Receive(7), &TComPortCmd::DecodeAck));

    EXPECT_EQ(sim.Command(QStringLiteral("quit")), QStringLiteral("OK"));
    // Quitting through the command channel ends the process with 0 and removes the link.
    EXPECT_EQ(sim.WaitForExit(), 0);
    EXPECT_FALSE(QFileInfo(sim.LinkPath()).isSymLink());
}

TEST(SimProgram, NeverReplacesAFileThatIsNotALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("precious"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();

    QProcess p;
    // A --link path naming a regular file must be refused with exit code 2 and "not a symlink" on
    // stderr, leaving the file's content as it was.
    p.start(TSimProcess::DefaultProgram(), {"--link", path});
    ASSERT_TRUE(p.waitForFinished(kWaitMs));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("not a symlink"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));

    // The same QProcess is reused once the first run has finished; a non-numeric sample count also
    // exits with code 2.
    p.start(TSimProcess::DefaultProgram(), {"--samples", "x"});
    ASSERT_TRUE(p.waitForFinished(kWaitMs));
    EXPECT_EQ(p.exitCode(), 2);
}
