// Paths of the exchange driver that lock or mislead a user when they break: late bytes after a
// reply, resends and give-ups of a download, erasing, restoring the defaults, a port that
// vanished or cannot be found, the device watcher, and the reply and step timers.
#include "ExchangeFixture.h"
#include "FakeSysfs.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

const QString kPortError = QStringLiteral(
    "The serial port communication error, serial port does not support hot swappable, please restart the software!");

// The byte counts the status window showed, in order.
QList<int> ByteCounts(const QStringList &statuses)
{
    const QString prefix = FormatText(LangIniObj->DownLoadCount, {0}).section(' ', 0, 0);
    QList<int> counts;
    for (const QString &s : statuses)
        if (s.startsWith(prefix) && s != LangIniObj->DownLoadStartHint)
            counts << s.section(QRegularExpression("\\D+"), 1, 1).toInt();
    return counts;
}

} // namespace

TEST_F(ExchangeTest, BytesAfterAnAcceptedDownloadAreDiscarded)
{
    // Three stray bytes arrive 1.5 s after the whole reply.
    const int samples = 100;
    const int reply = 8 + 12 * samples + 2;
    StartLogger({"--model", "B", "--samples", QString::number(samples), "--fault", "garbage,cmd=download,bytes=3",
                 "--fault", QStringLiteral("split,cmd=download,chunk=%1,gap=1500").arg(reply)});
    ConnectLogger();
    driver->actDownLoadExecute();
    ASSERT_TRUE(WaitHandled(pkDownloadData, true));
    QTest::qWait(3000);
    EXPECT_EQ(Handled(pkDownloadData, false), 0);
    EXPECT_EQ(Handled(pkDownloadData, true), 1);
    ASSERT_EQ(host.dataSets.size(), 1u);
    EXPECT_EQ(host.dataSets[0].Values.size(), static_cast<size_t>(samples));
    EXPECT_FALSE(host.statuses.contains(LangIniObj->CmdRestart));
    EXPECT_EQ(host.suspensions, (std::vector<bool>{true, false}));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(host.statusShown);

    // The link still works, and the next reply is not spoilt by the stray bytes.
    EXPECT_TRUE(driver->SendReadInfo());
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 2));
    EXPECT_EQ(Handled(pkReadInfo, false), 0);
}

TEST_F(ExchangeTest, AFailedDownloadIsResentOnceWithItsByteCountThenGivenUp)
{
    const int samples = 2000;
    const int total = 8 + 12 * samples + 2;
    StartLogger({"--model", "B", "--samples", QString::number(samples), "--fault", "bad-checksum,cmd=download"});
    ConnectLogger();

    // One bad checksum: resent, counted from 0 again, the actions stay suspended throughout.
    driver->actDownLoadExecute();
    ASSERT_TRUE(WaitHandled(pkDownloadData, true));
    EXPECT_EQ(Handled(pkDownloadData, false), 1);
    const qsizetype restart = host.statuses.indexOf(LangIniObj->CmdRestart);
    ASSERT_GE(restart, 0) << host.statuses.join(" | ").toStdString();
    const QList<int> resent = ByteCounts(host.statuses.mid(restart));
    ASSERT_FALSE(resent.isEmpty());
    EXPECT_EQ(resent.back(), total);
    EXPECT_EQ(host.suspensions, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.dataSets.size(), 1u);
    EXPECT_TRUE(host.boxes.empty());

    // Bad every time: one resend, then CmdFail; the status window goes and the actions return.
    Fault("bad-checksum,cmd=download,count=always");
    host.statuses.clear();
    host.suspensions.clear();
    driver->actDownLoadExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.boxes.empty(); }, kWaitMs));
    EXPECT_EQ(host.BoxTexts(), QStringList{LangIniObj->CmdFail});
    EXPECT_EQ(Handled(pkDownloadData, false), 3);
    EXPECT_EQ(host.statuses.count(LangIniObj->CmdRestart), 1);
    EXPECT_FALSE(host.statusShown);
    EXPECT_EQ(host.suspensions, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.dataSets.size(), 1u);
    EXPECT_EQ(driver->Attempts, 0);
    QTest::qWait(1500);
    EXPECT_EQ(Handled(pkDownloadData, false), 3);
}

TEST_F(ExchangeTest, EraseAsksFirstAndCancelSendsNothing)
{
    StartLogger({"--model", "B", "--samples", "300"});
    ConnectLogger();

    host.answers = {2};
    driver->actDeleteExecute();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, LangIniObj->deleteQry);
    EXPECT_TRUE(host.boxes[0].withCancel);
    QTest::qWait(1500);
    EXPECT_EQ(Handled(pkDeleteData, true) + Handled(pkDeleteData, false), 0);
    EXPECT_EQ(host.busy, 0);

    host.answers = {1};
    driver->actDeleteExecute();
    ASSERT_TRUE(WaitHandled(pkDeleteData, true));
    EXPECT_EQ(host.BoxTexts(), (QStringList{LangIniObj->deleteQry, LangIniObj->deleteQry, LangIniObj->DeleteDataOk}));
    EXPECT_EQ(host.busy, 0);
    EXPECT_TRUE(driver->SendReadInfo());
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 2));
    EXPECT_EQ(driver->Cmd.DeviceInfo.LogCount, 0);
}

TEST_F(ExchangeTest, RestoringTheDefaultsInAUserBuildClosesThePortAndConnectsAgain)
{
    StartLogger({"--model", "B", "--name", "OLDNAME", "--samples", "300"});
    ConnectLogger();
    ASSERT_FALSE(driver->FactoryBuild);
    ASSERT_TRUE(driver->Ready);

    // Declined: nothing is sent.
    host.answers = {2};
    EXPECT_FALSE(driver->SendRestoreDefaults());
    EXPECT_EQ(host.BoxTexts(), QStringList{LangIniObj->restoryfact});

    host.boxes.clear();
    EXPECT_TRUE(driver->SendRestoreDefaults());
    ASSERT_TRUE(WaitHandled(pkRestoreDefaults, true));
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 2));
    EXPECT_EQ(host.BoxTexts(), (QStringList{LangIniObj->restoryfact, LangIniObj->CmdOk}));
    EXPECT_EQ(host.disconnections, 1);
    EXPECT_EQ(Handled(pkConnect, true), 2);
    EXPECT_TRUE(driver->Linked);
    EXPECT_TRUE(driver->ComPort1.IsOpen());
    EXPECT_EQ(driver->Cmd.DeviceInfo.DeviceName, QString("ZR907B"));
}

TEST_F(ExchangeTest, APseudoTerminalWithoutModemLinesOpensWithoutAnError)
{
    // DTR and RTS are lowered after opening; a pseudo-terminal has neither, which is no error.
    StartLogger({"--model", "B", "--samples", "10"});
    QSignalSpy errors(&driver->ComPort1, &TSerialComPort::Exception);
    ConnectLogger();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(driver->ComPort1.IsOpen());
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ExchangeTest, APortThatVanishedRefusesEveryRequestWithThePortError)
{
    StartLogger({"--model", "B", "--samples", "50"});
    ConnectLogger();
    ASSERT_TRUE(driver->Ready);
    // Pulled out; the program has not noticed yet (no event has been handled since).
    ASSERT_EQ(sim.Command("unplug"), "OK");
    ASSERT_TRUE(sim.WaitForLine("UNPLUGGED"));
    ASSERT_TRUE(driver->Linked);

    struct Case
    {
        const char *name;
        std::function<bool()> send;
        bool message;
    };
    const Case cases[] = {
        {"ReadInfo", [&] { return driver->SendReadInfo(); }, true},
        {"ReadOffset", [&] { return driver->SendReadOffset(); }, true},
        {"SyncTime", [&] { return driver->SendSyncTime(); }, true},
        {"WriteUserOffset", [&] { return driver->SendWriteUserOffset(0.1, 0, 0); }, true},
        {"WriteFactoryOffset", [&] { return driver->SendWriteFactoryOffset(0.1, 0, 0); }, true},
        {"WriteInfo", [&] { return driver->SendWriteInfo("X", "60", 0, 0, "0", "40", "-10", "80", "20"); }, true},
        {"DownloadData", [&] { return driver->SendDownloadData(); }, true},
        {"RestoreDefaults", [&] { return driver->SendRestoreDefaults(); }, true},
        {"DeleteData", [&] { return driver->SendDeleteData(); }, false},
        {"Disconnect", [&] { return driver->SendDisconnect(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.boxes.clear();
        EXPECT_FALSE(c.send());
        EXPECT_EQ(host.BoxTexts(), c.message ? QStringList{kPortError} : QStringList{});
    }
    // The download action says so too, and suspends nothing.
    host.boxes.clear();
    driver->actDownLoadExecute();
    EXPECT_EQ(host.BoxTexts(), QStringList{kPortError});
    EXPECT_TRUE(host.suspensions.empty());
    EXPECT_FALSE(host.statusShown);
}

TEST(ExchangePorts, FindingThePortCanFailInFourWays)
{
    QTemporaryDir dir;
    PubShareInfo = new TPubShareInfo(dir.filePath("ZR907ABC"));
    PubShareInfo->LangCode = 1033;
    QDir().mkpath(dir.filePath("SystemIni/lang"));
    QFile::copy(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/1033.ini"), dir.filePath("SystemIni/lang/1033.ini"));
    LangIniObj = new TLangIniObj(PubShareInfo);

    // Plain files stand for device nodes that exist but are no serial port.
    const QString notSerialA = dir.filePath("not-serial-a"), notSerialB = dir.filePath("not-serial-b");
    for (const QString &path : {notSerialA, notSerialB}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FakeSysfs sysfs; // a CP210x bridge whose tty has no device node
    sysfs.AddDevice("cp210x", "ttyUSB97", "usb9/9-1", "10c4", "ea60", "0097");

    struct Case
    {
        const char *name;
        QString sysfsRoot;
        QStringList extra;
        QStringList boxes;
        bool withCancel;
        QStringList offered;
    };
    const Case cases[] = {
        {"no bridge", dir.filePath("no-sysfs"), {}, {LangIniObj->devNotExist}, true, {}},
        // The classic words, then the port's own reason.
        {"the port does not open",
         dir.filePath("no-sysfs"),
         {notSerialA},
         {"Open Com port Error!\n(" + QString::fromLocal8Bit(std::strerror(ENOTTY)) + ")"},
         false,
         {}},
        {"a bridge without a port", sysfs.root(), {}, {kPortError}, false, {}},
        {"two bridges, the choice cancelled",
         dir.filePath("no-sysfs"),
         {notSerialA, notSerialB},
         {},
         false,
         {notSerialA, notSerialB}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        TExchangeDriver driver(&host, std::make_unique<BridgeLibrary>(c.sysfsRoot, dir.filePath("dev"), c.extra));
        QSignalSpy handled(&driver, &TExchangeDriver::ReplyHandled);
        driver.actConnExecute();
        EXPECT_EQ(host.BoxTexts(), c.boxes);
        if (!host.boxes.empty()) {
            EXPECT_EQ(host.boxes[0].withCancel, c.withCancel);
        }
        EXPECT_EQ(host.offeredPorts, c.offered);
        EXPECT_FALSE(driver.ComPort1.IsOpen());
        EXPECT_FALSE(driver.Linked);
        EXPECT_FALSE(host.connected);
        QTest::qWait(1000); // nothing was sent, so no reply is awaited
        EXPECT_TRUE(handled.isEmpty());
        EXPECT_EQ(host.busy, 0);
    }
    delete LangIniObj;
    LangIniObj = nullptr;
    delete PubShareInfo;
    PubShareInfo = nullptr;
}

TEST(DeviceWatcher, ThePollReportsADeviceThatWentAway)
{
    QStringList present{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    TDeviceWatcher watcher([&] { return present; }, nullptr, 50);
    QSignalSpy removed(&watcher, &TDeviceWatcher::DeviceRemoved);
    watcher.Start();

    present << "/dev/ttyUSB2"; // plugged in: not a removal
    QTest::qWait(300);
    EXPECT_TRUE(removed.isEmpty());
    present.removeAll("/dev/ttyUSB0");
    ASSERT_TRUE(removed.wait(10000));
    QTest::qWait(300); // reported once, not at every poll
    EXPECT_EQ(removed.size(), 1);
    watcher.Stop();
    present.clear();
    QTest::qWait(300);
    EXPECT_EQ(removed.size(), 1);
}

TEST_F(ExchangeTest, AReplyIsTakenAsWholeOnlyAfter800MsOfSilence)
{
    // Every ReadInfo reply arrives in pieces with pauses just under 800 ms: never cut in two.
    StartLogger({"--model", "C", "--fault", "split,cmd=readinfo,chunk=12,gap=740,count=always"});
    QElapsedTimer clock;
    clock.start();
    qint64 lastByte = -1;
    std::vector<qint64> silences;
    QObject::connect(&driver->ComPort1, &TSerialComPort::RxChar, driver.get(), [&] { lastByte = clock.elapsed(); });
    QObject::connect(driver.get(), &TExchangeDriver::ReplyHandled, driver.get(),
                     [&] { silences.push_back(clock.elapsed() - lastByte); });
    ConnectLogger();
    for (int i = 2; i <= 5; ++i) {
        EXPECT_TRUE(driver->SendReadInfo());
        ASSERT_TRUE(WaitHandled(pkReadInfo, true, i));
    }
    EXPECT_EQ(Handled(pkReadInfo, false), 0);
    EXPECT_EQ(Handled(pkConnect, true), 1);
    EXPECT_TRUE(host.boxes.empty());
    // Each reply was handled 800 ms after its last byte: not before, and not much later.
    ASSERT_EQ(silences.size(), 6u);
    for (const qint64 silence : silences) {
        EXPECT_GE(silence, 799);
        EXPECT_LE(silence, 800 + 1000);
    }
}

TEST_F(ExchangeTest, TheFactoryStepsFollowEachOtherASecondApart)
{
    StartLogger({"--model", "B", "--samples", "300"});
    OpenSetupInFactoryBuild();
    QSignalSpy ended(driver.get(), &TExchangeDriver::FactorySequenceEnded);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<int, qint64>> accepted; // kind, when
    QObject::connect(driver.get(), &TExchangeDriver::ReplyHandled, driver.get(), [&](int kind, bool ok) {
        if (ok)
            accepted.emplace_back(kind, clock.elapsed());
    });
    ASSERT_TRUE(driver->StartFactorySequence());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 60000));
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 4));
    // Erase, read, write the name, set the clock, read: each step starts one step time after
    // the one before it, and each reply takes the same 800 ms of silence.
    std::vector<qint64> times;
    bool fromErase = false;
    for (const auto &[kind, at] : accepted) {
        fromErase = fromErase || kind == pkDeleteData;
        if (fromErase)
            times.push_back(at);
    }
    ASSERT_EQ(times.size(), 5u);
    for (size_t i = 1; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(times[i] - times[i - 1], 950);
        EXPECT_LE(times[i] - times[i - 1], 1000 + 1500);
    }
}
