// Fast replies: a reply is taken as soon as it is one complete frame whose check passes; every
// other reply waits for the 800 ms of silence as before. And the live readings' polls, which
// must never be mistaken for the user's own exchanges.
#include "ExchangeFixture.h"
#include "uReplyFrame.h"

#include <QElapsedTimer>

namespace {

QByteArray Frame(uint8_t command, const QByteArray &payload)
{
    return TComPortCmd::BuildFrame(command, payload);
}

QByteArray DownloadReply(int records, bool goodChecksum = true)
{
    QByteArray reply("\xAB\xCD\x00\x00", 4);
    const uint32_t n = static_cast<uint32_t>(records * 12 + 2);
    for (int i = 0; i < 4; ++i)
        reply.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    for (int i = 0; i < records * 12; ++i)
        reply.append(static_cast<char>(i * 7));
    uint32_t sum = 0;
    for (const char c : reply)
        sum += static_cast<uint8_t>(c);
    if (!goodChecksum)
        ++sum;
    reply.append(static_cast<char>(sum & 0xFF)).append(static_cast<char>((sum >> 8) & 0xFF));
    return reply;
}

} // namespace

TEST(ReplyFrame, AReplyIsCompleteOnlyAsAWholeFrameWhoseCheckPasses)
{
    const QByteArray info = Frame(cmdReadInfo, QByteArray(40, 'x'));
    const QByteArray ack = Frame(cmdDeleteData, QByteArray(1, '\0'));
    QByteArray badCrc = info;
    badCrc[badCrc.size() - 1] = static_cast<char>(~badCrc[badCrc.size() - 1]);
    QByteArray longAck = Frame(cmdDeleteData, QByteArray(2, '\0')); // CRC right, not the 7-byte frame
    const QByteArray download = DownloadReply(3);
    const QByteArray empty = DownloadReply(0);

    struct Case
    {
        const char *name;
        int kind;
        QByteArray bytes;
        qsizetype expected;
    };
    const Case cases[] = {
        {"whole ReadInfo reply", pkReadInfo, info, info.size()},
        {"one byte short", pkReadInfo, info.left(info.size() - 1), 0},
        {"followed by stray bytes", pkReadInfo, info + "\x01\x02", info.size()},
        {"bad CRC", pkReadInfo, badCrc, 0},
        {"noise in front", pkReadInfo, QByteArray(1, '\0') + info, 0},
        {"acknowledgement", pkDeleteData, ack, 7},
        {"acknowledgement of another length", pkDeleteData, longAck, 0},
        {"download reply", pkDownloadData, download, download.size()},
        {"download reply short of its length", pkDownloadData, download.left(download.size() - 1), 0},
        {"download reply with a bad checksum", pkDownloadData, DownloadReply(3, false), 0},
        {"download of an empty log", pkDownloadData, empty, empty.size()},
        {"nothing pending", pkNone, info, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompleteReplyLength(c.kind, c.bytes), c.expected) << c.name;
}

class FastExchangeTest : public ExchangeTest
{
protected:
    void StartFast(QStringList args, bool fast = true)
    {
        StartLogger(std::move(args));
        driver->FastReplies = fast;
    }

    // Milliseconds from `send` to the first reply of `kind` handled.
    qint64 TimeToReply(int kind, const std::function<bool()> &send)
    {
        const qsizetype before = spy->size();
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(send());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (qsizetype i = before; i < spy->size(); ++i)
                    if ((*spy)[i][0].toInt() == kind)
                        return true;
                return false;
            },
            kWaitMs));
        return clock.elapsed();
    }
};

TEST_F(FastExchangeTest, ARepliesSplitByGapsUnderTheSilenceIsTakenOnceAndWhole)
{
    // 46 bytes in chunks of 10, 790 ms apart: each gap is just under the silence.
    StartFast({"--model", "C", "--name", "SPLIT", "--samples", "77", "--fault",
               "split,cmd=readinfo,chunk=10,gap=790,count=always"});
    ConnectLogger();
    EXPECT_EQ(Handled(pkReadInfo, true), 1);
    EXPECT_EQ(Handled(pkReadInfo, false), 0);
    EXPECT_EQ(driver->Cmd.DeviceInfo.DeviceName, QString("SPLIT"));
    EXPECT_EQ(driver->Cmd.DeviceInfo.Model, 2);
    EXPECT_EQ(driver->Cmd.DeviceInfo.LogCount, 77);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(FastExchangeTest, AFrameThatFailsItsCheckWaitsForTheSilenceAndIsResent)
{
    StartFast({"--model", "B", "--samples", "10"});
    ConnectLogger();

    // A full-length frame with a bad CRC: not taken early; the silence rejects it, one resend.
    Fault("bad-crc,cmd=readoffset");
    const qint64 elapsed = TimeToReply(pkReadOffset, [&] { return driver->SendReadOffset(); });
    EXPECT_GE(elapsed, 790);
    ASSERT_TRUE(WaitHandled(pkReadOffset, true));
    EXPECT_EQ(Handled(pkReadOffset, false), 1);
    EXPECT_TRUE(host.boxes.empty());

    // A len byte that claims more bytes than come: the silence decides, as it always has (the
    // decoder reads the CRC from the last two bytes and accepts it).
    Fault("wrong-n,cmd=readinfo,delta=2");
    EXPECT_GE(TimeToReply(pkReadInfo, [&] { return driver->SendReadInfo(); }), 790);
    EXPECT_EQ(Handled(pkReadInfo, true), 2);
    EXPECT_EQ(Handled(pkReadInfo, false), 0);
}

TEST_F(FastExchangeTest, BytesAfterACompleteFrameAreDiscardedWithFastRepliesOnly)
{
    // Garbage sent straight after a whole frame. With the silence rule it becomes part of the
    // reply, which then fails and is resent; taken early, the frame stands and the rest is stray.
    struct Case
    {
        const char *fault;
        int kind;
        std::function<bool(TExchangeDriver &)> send;
    };
    const Case cases[] = {
        {"garbage,cmd=readinfo,bytes=5", pkReadInfo, [](TExchangeDriver &d) { return d.SendReadInfo(); }},
        {"garbage,cmd=readoffset,bytes=5", pkReadOffset, [](TExchangeDriver &d) { return d.SendReadOffset(); }},
        {"garbage,cmd=deletedata,bytes=3", pkDeleteData, [](TExchangeDriver &d) { return d.SendDeleteData(); }},
        {"garbage,cmd=download,bytes=4", pkDownloadData,
         [](TExchangeDriver &d) {
             d.actDownLoadExecute();
             return true;
         }},
    };
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast replies" : "strict timing");
        StartFast({"--model", "B", "--samples", "40"}, fast);
        ConnectLogger();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.fault);
            Fault(c.fault);
            const int accepted = Handled(c.kind, true);
            const int rejected = Handled(c.kind, false);
            ASSERT_TRUE(c.send(*driver));
            ASSERT_TRUE(WaitHandled(c.kind, true, accepted + 1));
            EXPECT_EQ(Handled(c.kind, false) - rejected, fast ? 0 : 1);
        }
        EXPECT_TRUE(host.BoxTexts().filter(LangIniObj->CmdFail).isEmpty());
        driver.reset();
        sim.Stop(); // the next round starts it again
    }
}

TEST_F(FastExchangeTest, AUserRequestMadeDuringAPollWaitsForItsReply)
{
    // The poll's reply comes in two pieces 300 ms apart: the user's ReadInfo made in between
    // must neither spoil it nor be spoilt by it.
    StartFast({"--model", "C", "--name", "POLLED", "--samples", "5", "--fault",
               "split,cmd=readoffset,chunk=9,gap=300,count=always"});
    ConnectLogger();
    QSignalSpy polls(driver.get(), &TExchangeDriver::PollHandled);
    ASSERT_TRUE(driver->SendPoll());
    EXPECT_FALSE(driver->SendPoll()); // one at a time
    ASSERT_TRUE(QTest::qWaitFor([&] { return !driver->RxBuffer.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(driver->SendReadInfo());
    ASSERT_TRUE(WaitHandled(pkReadInfo, true, 2));
    ASSERT_EQ(polls.size(), 1);
    EXPECT_TRUE(polls[0][0].toBool());
    EXPECT_EQ(Handled(pkReadInfo, false), 0);
    EXPECT_EQ(Handled(pkReadOffset, true) + Handled(pkReadOffset, false), 0); // a poll is no user exchange
    EXPECT_GT(driver->Cmd.OffsetInfo.CurPress, 900.0);
    EXPECT_EQ(driver->Cmd.DeviceInfo.DeviceName, QString("POLLED"));
    EXPECT_TRUE(host.boxes.empty());

    // A poll never goes out while the user's exchange is on the wire.
    EXPECT_TRUE(driver->SendReadOffset());
    EXPECT_FALSE(driver->SendPoll());
    ASSERT_TRUE(WaitHandled(pkReadOffset, true));
    EXPECT_TRUE(driver->SendPoll());
    ASSERT_TRUE(QTest::qWaitFor([&] { return polls.size() == 2; }, kWaitMs));
}
