// The exchange driver against the emulated logger, over a real pseudo-terminal: requests go
// out through QSerialPort, replies come back paced or in pieces as the emulator is told, and
// the windows are a recording host.
#include "ExchangeFixture.h"

#include <QRegularExpression>

// Model B comes back from ReadInfo as Model 1, and the host's share info copies it.
TEST_F(ExchangeTest, ConnectChainsReadInfoAndEnablesTheLinkActions)
{
    StartLogger({"--model", "B", "--name", "LAB-1", "--samples", "50"});
    EXPECT_EQ(driver->LinkActions().ConnEnabled, true);
    // Connect must already be enabled before any link exists.
    ConnectLogger();

    // One accepted Connect, and the ReadInfo chained behind it fills in name, model and log count.
    EXPECT_EQ(Handled(pkConnect, true), 1);
    EXPECT_EQ(driver->Cmd.DeviceInfo.DeviceName, QString("LAB-1"));
    EXPECT_EQ(driver->Cmd.DeviceInfo.Model, 1);
    EXPECT_EQ(driver->Cmd.DeviceInfo.LogCount, 50);
    EXPECT_EQ(PubShareInfo->DeviceModel, 1);
    EXPECT_TRUE(host.boxes.empty());
    // The first action flag stays true through connect and disconnect, while the other four flip
    // between these two patterns.
    EXPECT_EQ(host.actions, (TLinkActions{true, false, false, true, true}));
    EXPECT_TRUE(host.connected);
    EXPECT_EQ(host.statusText, QString("Connected"));
    // While linked the caption gains ":" and the port path, and after disconnect it goes back to
    // the bare SoftCaption.
    EXPECT_EQ(host.caption, LangIniObj->SoftCaption + ":" + sim.LinkPath());
    EXPECT_EQ(host.busy, 0);

    // Disconnect ends the link and closes the port.
    driver->actDisConnExecute();
    ASSERT_TRUE(WaitHandled(pkDisconnect, true));
    EXPECT_FALSE(driver->Linked);
    EXPECT_FALSE(driver->ComPort1.IsOpen());
    EXPECT_EQ(host.actions, (TLinkActions{true, true, true, false, false}));
    EXPECT_EQ(host.statusText, QString("DisConn"));
    EXPECT_EQ(host.caption, LangIniObj->SoftCaption);
}

// With Connect never answered the driver sends it twice, shows CmdFail once and resets Attempts to
// zero.
TEST_F(ExchangeTest, ALoggerThatNeverAnswersGetsConnectTwiceThenCmdFail)
{
    StartLogger({"--fault", "no-reply,cmd=connect,count=always"});
    driver->actConnExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.boxes.empty(); }, kWaitMs));
    EXPECT_EQ(Handled(pkConnect, false), 2);
    EXPECT_EQ(host.BoxTexts(), QStringList{LangIniObj->CmdFail});
    EXPECT_FALSE(driver->Linked);
    EXPECT_EQ(driver->Attempts, 0);
    // Nothing more happens afterwards.
    QTest::qWait(1500);
    EXPECT_EQ(Handled(pkConnect, false), 2);
}

TEST_F(ExchangeTest, RepliesInPiecesBadCrcAndARefusedOffsetWrite)
{
    // ReadInfo arrives in 10-byte chunks 300 ms apart: decoded once, as a whole.
    StartLogger({"--model", "C", "--fault", "split,cmd=readinfo,chunk=10,gap=300"});
    ConnectLogger();
    // No ReadInfo is rejected while the 10-byte pieces arrive, so the reply is decoded only as a
    // whole.
    EXPECT_EQ(Handled(pkReadInfo, false), 0);
    EXPECT_EQ(Handled(pkReadInfo, true), 1);

    // A bad CRC is answered by one resend, then the retry count starts over.
    Fault("bad-crc,cmd=readoffset");
    EXPECT_TRUE(driver->SendReadOffset());
    ASSERT_TRUE(WaitHandled(pkReadOffset, true));
    EXPECT_EQ(Handled(pkReadOffset, false), 1);
    EXPECT_TRUE(host.boxes.empty());
    Fault("bad-crc,cmd=readoffset");
    EXPECT_TRUE(driver->SendReadOffset());
    // The second request again survives one bad CRC, so the retry count was reset after the first
    // success.
    ASSERT_TRUE(WaitHandled(pkReadOffset, true, 2));
    EXPECT_EQ(Handled(pkReadOffset, false), 2);
    EXPECT_TRUE(host.boxes.empty());

    // An offset write that fails is not resent: CmdFail at once.
    Fault("status,cmd=writeuseroffset,value=1,count=always");
    EXPECT_TRUE(driver->SendWriteUserOffset(0.5, -1.0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.boxes.empty(); }, kWaitMs));
    EXPECT_EQ(Handled(pkWriteUserOffset, false), 1);
    EXPECT_EQ(host.BoxTexts(), QStringList{LangIniObj->CmdFail});
    QTest::qWait(1200);
    EXPECT_EQ(Handled(pkWriteUserOffset, false), 1);

    // Accepted, it is announced and reads back.
    ASSERT_EQ(sim.Command("clear-faults"), "OK");
    host.boxes.clear();
    EXPECT_TRUE(driver->SendWriteUserOffset(0.5, -1.0, 0.3));
    ASSERT_TRUE(WaitHandled(pkWriteUserOffset, true));
    EXPECT_EQ(host.BoxTexts(), QStringList{LangIniObj->offSetOk});
    EXPECT_TRUE(driver->SendReadOffset());
    ASSERT_TRUE(WaitHandled(pkReadOffset, true, 3));
    EXPECT_DOUBLE_EQ(driver->Cmd.OffsetInfo.UserTempOffset, 0.5);
    EXPECT_DOUBLE_EQ(driver->Cmd.OffsetInfo.UserHumiOffset, -1.0);
    EXPECT_DOUBLE_EQ(driver->Cmd.OffsetInfo.UserPressOffset, 3 * 0.1);
}

TEST_F(ExchangeTest, DownloadCountsBytesSuspendsActionsAndHandsOverTheDataSet)
{
    // 16000 records arrive in 32768-byte pieces 150 ms apart, so progress is reported several
    // times.
    StartLogger({"--model", "B", "--name", "COLD-ROOM", "--samples", "16000", "--fault",
                 "split,cmd=download,chunk=32768,gap=150"});
    ConnectLogger();
    driver->actDownLoadExecute();
    EXPECT_TRUE(host.suspended);
    EXPECT_EQ(host.statuses.value(0), LangIniObj->DownLoadStartHint);
    ASSERT_TRUE(WaitHandled(pkDownloadData, true));

    // An 8-byte header, 12 bytes per record and a 2-byte checksum: 8 + 192000 + 2 = 192010.
    const int total = 8 + 16000 * 12 + 2;
    QList<int> counts;
    // Progress lines start with the first word of DownLoadCount and are not the start hint; the
    // number is the first digit run, so "Got 32768 bytes" gives 32768.
    for (const QString &s : host.statuses)
        if (s.startsWith(FormatText(LangIniObj->DownLoadCount, {0}).section(' ', 0, 0)) && s != host.statuses[0])
            counts << s.section(QRegularExpression("\\D+"), 1, 1).toInt();
    // At least two counts are needed for the ordering to say anything, and the statuses are
    // printed if there are fewer.
    ASSERT_GE(counts.size(), 2) << host.statuses.join(" | ").toStdString();
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(counts.back(), total);
    EXPECT_EQ(driver->RxTotal, total);
    EXPECT_TRUE(host.statuses.contains(LangIniObj->DownLoadDataOk));
    EXPECT_TRUE(host.statuses.contains(FormatText(LangIniObj->Analysis, {"16000"})));

    EXPECT_FALSE(host.suspended);
    // The actions are suspended exactly once and resumed exactly once.
    EXPECT_EQ(host.suspensions, (std::vector<bool>{true, false}));
    ASSERT_EQ(host.dataSets.size(), 1u);
    const TAnalyRec &set = host.dataSets[0];
    EXPECT_EQ(set.Count, 16000);
    EXPECT_EQ(set.Values.size(), 16000u);
    EXPECT_EQ(set.Model, 1);
    EXPECT_EQ(set.DeviceName, QByteArray("COLD-ROOM"));
    // Rising times and a nonzero humidity show the samples were decoded, not just sized.
    EXPECT_GT(set.Values.back().Time, set.Values.front().Time);
    EXPECT_NE(set.Values.front().Humidity, 0.0);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(host.statusShown);
}

TEST_F(ExchangeTest, AnExchangeStartedAsTheDownloadEndsCannotReplaceItsSamples)
{
    StartLogger({"--model", "B", "--samples", "500"});
    ConnectLogger();
    // The moment the actions are live again the user reads the logger, and that exchange
    // completes inside a nested event loop (as under a modal dialog).
    host.onResume = [&] {
        EXPECT_TRUE(driver->SendReadInfo());
        EXPECT_TRUE(WaitHandled(pkReadInfo, true, 2));
    };
    driver->actDownLoadExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.dataSets.empty(); }, kWaitMs));
    EXPECT_EQ(host.dataSets[0].Values.size(), 500u);
    // A nonzero last Time shows the handed-over samples were neither cleared nor overwritten by
    // the nested exchange.
    EXPECT_NE(host.dataSets[0].Values.back().Time, 0.0);
}

TEST_F(ExchangeTest, AReplyIgnoredForAClosedSetupDialogLeavesTheNextRequestItsResend)
{
    StartLogger({"--reply-delay", "300"});
    ConnectLogger();
    FakeSetupDialog setup(*driver, host);
    host.setup = &setup;
    EXPECT_TRUE(driver->SendSyncTime());
    host.setup = nullptr; // closed before the reply is handled
    QTest::qWait(2000);
    // With the dialog gone the delayed SyncTime reply is dropped, counted neither as accepted nor
    // rejected.
    EXPECT_EQ(Handled(pkSyncTime, true) + Handled(pkSyncTime, false), 0);

    // The dropped reply must leave no pending state behind: the next request still gets its one
    // resend after a bad CRC.
    Fault("bad-crc,cmd=readinfo");
    EXPECT_TRUE(driver->SendReadInfo());
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 2));
    EXPECT_EQ(Handled(pkReadInfo, false), 1);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ExchangeTest, ADownloadWithoutRecordsAddsNothing)
{
    StartLogger({"--samples", "0"});
    ConnectLogger();
    driver->actDownLoadExecute();
    ASSERT_TRUE(WaitHandled(pkDownloadData, true));
    // An empty log gives only the Analysis box with 0, no data set, and leaves the actions resumed
    // and the status hidden.
    EXPECT_EQ(host.BoxTexts(), QStringList{FormatText(LangIniObj->Analysis, {"0"})});
    EXPECT_TRUE(host.dataSets.empty());
    EXPECT_FALSE(host.statusShown);
    EXPECT_FALSE(host.suspended);
}

TEST_F(ExchangeTest, UnplugDuringADownload)
{
    // The emulator drops the link after 20000 bytes of the download reply.
    StartLogger({"--samples", "4000", "--fault", "unplug,cmd=download,after=20000"});
    ConnectLogger();
    driver->actDownLoadExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver->ConnectDisabled; }, kWaitMs));
    EXPECT_FALSE(driver->Linked);
    EXPECT_TRUE(host.dataSets.empty());
    EXPECT_TRUE(host.BoxTexts().contains(
        "Equipment has been pulled out, the program does not close properly, please restart the program"));
    EXPECT_FALSE(host.suspended);
    EXPECT_FALSE(host.statusShown);
    // Unlike the disconnect pattern, the second flag, Connect, stays false after an unplug.
    EXPECT_EQ(host.actions, (TLinkActions{true, false, true, false, false}));
    // Nothing is dispatched later from the half-received reply, and Connect stays disabled.
    QTest::qWait(1500);
    EXPECT_EQ(Handled(pkDownloadData, true), 0);
    EXPECT_FALSE(host.BoxTexts().contains(LangIniObj->CmdFail));
    const size_t boxes = host.boxes.size();
    driver->actConnExecute();
    // Connect does nothing while disabled: no new box appears.
    EXPECT_EQ(host.boxes.size(), boxes);
    // No longer linked: a request goes nowhere, without a message.
    EXPECT_FALSE(driver->SendReadInfo());
    EXPECT_EQ(host.boxes.size(), boxes);
}

TEST_F(ExchangeTest, WhileSyncTimeIsAwaitedTheReadyGuardHoldsOff)
{
    StartLogger({"--reply-delay", "400"});
    ConnectLogger();
    FakeSetupDialog setup(*driver, host);
    host.setup = &setup;
    EXPECT_TRUE(driver->SendSyncTime());
    // While SyncTime is awaited Ready is false, and the guarded requests below are all refused.
    EXPECT_FALSE(driver->Ready);
    EXPECT_FALSE(driver->SendDisconnect());
    EXPECT_FALSE(driver->SendRestoreDefaults());
    EXPECT_FALSE(driver->SendWriteFactoryOffset(0, 0, 0));
    EXPECT_FALSE(driver->StartFactorySequence());
    EXPECT_TRUE(host.boxes.empty()); // no restore question was asked
    ASSERT_TRUE(WaitHandled(pkSyncTime, true));
    EXPECT_TRUE(driver->Ready);
    EXPECT_EQ(host.BoxTexts(), QStringList{LangIniObj->SynChroTime});
    // Once the reply is handled Ready returns and a factory offset write goes through.
    EXPECT_TRUE(driver->SendWriteFactoryOffset(0.1, 0.2, 0.3));
    ASSERT_TRUE(WaitHandled(pkWriteFactoryOffset, true));
}

TEST_F(ExchangeTest, FactorySequenceRunsToTheEnd)
{
    StartLogger({"--model", "B", "--name", "OLDNAME", "--samples", "300"});
    OpenSetupInFactoryBuild();
    FakeSetupDialog &setup = *setupDialog;
    QSignalSpy ended(driver.get(), &TExchangeDriver::FactorySequenceEnded);

    // Announce is off while the sequence runs and back on once it ends, whatever the outcome.
    ASSERT_TRUE(driver->StartFactorySequence());
    EXPECT_FALSE(driver->Announce);
    // The long limit covers the whole chain of exchanges.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 60000));
    EXPECT_TRUE(ended[0][0].toBool());
    EXPECT_TRUE(driver->Announce);
    // Restore (with its question), relink, erase, read, write the name, sync, read.
    EXPECT_EQ(Handled(pkRestoreDefaults, true), 1);
    // Two Connects: the first link and the relink after the restore.
    EXPECT_EQ(Handled(pkConnect, true), 2);
    EXPECT_EQ(Handled(pkDeleteData, true), 1);
    EXPECT_EQ(Handled(pkWriteInfo, true), 1);
    EXPECT_EQ(Handled(pkSyncTime, true), 1);
    EXPECT_EQ(setup.restPresses, 1);
    EXPECT_EQ(setup.writeInfoPresses, 1);
    // Only the question and the final CmdOk: the steps announce nothing on the way.
    EXPECT_EQ(host.BoxTexts(), (QStringList{LangIniObj->restoryfact, LangIniObj->CmdOk}));

    // The fourth accepted ReadInfo is the final read, which shows the erased log and the name the
    // sequence wrote.
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 4)); // the final read
    EXPECT_EQ(driver->Cmd.DeviceInfo.LogCount, 0);
    EXPECT_EQ(driver->Cmd.DeviceInfo.DeviceName, QString("ZR907B"));
    EXPECT_TRUE(driver->Linked);
}

TEST_F(ExchangeTest, FactorySequenceDeclinedNeverErasesTheLogger)
{
    StartLogger({"--model", "B", "--samples", "300"});
    OpenSetupInFactoryBuild();
    QSignalSpy ended(driver.get(), &TExchangeDriver::FactorySequenceEnded);

    host.answers = {2}; // Cancel on the restore question
    ASSERT_TRUE(driver->StartFactorySequence());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kWaitMs));
    // Declining reports failure and still restores Announce.
    EXPECT_FALSE(ended[0][0].toBool());
    EXPECT_TRUE(driver->Announce);

    // The next exchange the user starts is accepted, and nothing erases the log afterwards.
    EXPECT_TRUE(driver->SendReadInfo());
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 2));
    // The long wait shows that no deferred step of the abandoned sequence erases the log later.
    QTest::qWait(3000);
    EXPECT_EQ(Handled(pkDeleteData, true) + Handled(pkDeleteData, false), 0);
    EXPECT_TRUE(driver->SendReadInfo());
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 3));
    EXPECT_EQ(driver->Cmd.DeviceInfo.LogCount, 300);
}

TEST_F(ExchangeTest, AUserExchangeInTheMiddleEndsTheFactorySequence)
{
    StartLogger({"--model", "B", "--samples", "300"});
    OpenSetupInFactoryBuild();
    FakeSetupDialog &setup = *setupDialog;
    QSignalSpy ended(driver.get(), &TExchangeDriver::FactorySequenceEnded);

    // The restore is lost; before its reply timer gives up the user reads the offsets.
    Fault("no-reply,cmd=restoredefaults,count=always");
    ASSERT_TRUE(driver->StartFactorySequence());
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.restPresses == 1; }, kWaitMs));
    EXPECT_TRUE(driver->SendReadOffset());
    // Checked without waiting: the user's request ends the sequence within SendReadOffset itself.
    ASSERT_EQ(ended.size(), 1);
    EXPECT_FALSE(ended[0][0].toBool());
    ASSERT_TRUE(WaitHandled(pkReadOffset, true));
    // Long enough for the lost restore's timer to expire; it must not resume the sequence into an
    // erase.
    QTest::qWait(3000);
    EXPECT_EQ(Handled(pkDeleteData, true) + Handled(pkDeleteData, false), 0);
    EXPECT_TRUE(driver->Announce);
}
