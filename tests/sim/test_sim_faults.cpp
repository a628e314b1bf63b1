/*
 * Tests the emulator's fault injection. ParseFault turns a fault switch into a TSimFault, AddFault
 * arms it on a LoggerModel, and each armed fault changes the replies Receive plans. The program's
 * decoders then reject or accept those replies. Count and Skip choose which matching replies are
 * hit, Command limits a fault to one request, and ClearFaults disarms every fault. The last test
 * parses a whole command line into TSimOptions.
 */
#include "SimTestUtil.h"

#include "uSimFaults.h"
#include "uSimOptions.h"

namespace {

TSimFault Fault(const char *faultText)
{
    QString error;
    // A failed parse reports its error text and yields a default TSimFault, so the case fails
    // instead of stopping.
    const auto f = ParseFault(QLatin1String(faultText), &error);
    EXPECT_TRUE(f.has_value()) << faultText << ": " << error.toStdString();
    return f.value_or(TSimFault{});
}

} // namespace

TEST(SimFaults, FaultSwitchesAreParsed)
{
    const struct
    {
        const char *faultText;
        TFaultKind kind;
        // In the expected results, command -1 means any request and count 0 means always. Value
        // holds chunk, bytes, delta, status or after, depending on the kind. The command is given
        // by name in any case, with or without a hyphen, or as a hex code, and spaces around keys
        // and values are allowed. A bare split defaults to 16-byte chunks 100 ms apart.
        int command, count, skip, value, gap;
    } cases[] = {
        {"no-reply", TFaultKind::NoReply, -1, 1, 0, 0, 0},
        {"no-reply,cmd=connect,count=always", TFaultKind::NoReply, cmdConnect, 0, 0, 0, 0},
        {"bad-checksum,cmd=download", TFaultKind::BadCrc, cmdDownloadData, 1, 0, 0, 0},
        {"bad-crc,cmd=Read-Info,skip=2,count=3", TFaultKind::BadCrc, cmdReadInfo, 3, 2, 0, 0},
        {"wrong-n,delta=-12", TFaultKind::WrongN, -1, 1, 0, -12, 0},
        {"split,cmd=0x19,chunk=512,gap=900", TFaultKind::Split, cmdDownloadData, 1, 0, 512, 900},
        {"split", TFaultKind::Split, -1, 1, 0, 16, 100},
        {"garbage,bytes=7,cmd=any", TFaultKind::Garbage, -1, 1, 0, 7, 0},
        {"status,value=255,cmd=writeinfo", TFaultKind::Status, cmdWriteInfo, 1, 0, 255, 0},
        {" unplug , after = 1000 ", TFaultKind::Unplug, -1, 1, 0, 1000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.faultText);
        const TSimFault f = Fault(c.faultText);
        EXPECT_EQ(f.Kind, c.kind);
        EXPECT_EQ(f.Command, c.command);
        EXPECT_EQ(f.Count, c.count);
        EXPECT_EQ(f.Skip, c.skip);
        EXPECT_EQ(f.Value, c.value);
        EXPECT_EQ(f.GapMs, c.gap);
    }
    // Each refused text must both return no value and set a message. They cover an unknown kind, a
    // zero chunk, a negative gap, a status outside 1..255, a zero delta, an unknown command, a
    // zero count, a key the kind does not take, a key without a value and a value that is not a
    // number.
    for (const char *bad :
         {"", "unplugged", "split,chunk=0", "split,gap=-1", "status,value=0", "status,value=256", "wrong-n,delta=0",
          "no-reply,cmd=reboot", "no-reply,count=0", "garbage,after=3", "no-reply,cmd", "split,chunk=many"}) {
        QString error;
        EXPECT_FALSE(ParseFault(QLatin1String(bad), &error).has_value()) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

class FaultTest : public ModelTest
{
};

TEST_F(FaultTest, EachFaultBreaksWhatItShould)
{
    const struct
    {
        const char *fault;
        uint8_t command;
        bool (TComPortCmd::*decoder)();
        bool decodes;
    } cases[] = {
        {"bad-crc", cmdReadInfo, &TComPortCmd::DecodeReadInfo, false},
        {"bad-crc", cmdConnect, &TComPortCmd::DecodeConnect, false},
        {"bad-crc", cmdDownloadData, &TComPortCmd::CheckDownload, false},
        // The program does not look at an acknowledgement's CRC.
        {"bad-crc", cmdDeleteData, &TComPortCmd::DecodeAck, true},
        {"wrong-n", cmdDownloadData, &TComPortCmd::CheckDownload, false},
        {"wrong-n,delta=-12", cmdDownloadData, &TComPortCmd::CheckDownload, false},
        {"wrong-n", cmdConnect, &TComPortCmd::DecodeConnect, false},
        {"garbage", cmdReadInfo, &TComPortCmd::DecodeReadInfo, false},
        {"garbage,bytes=1", cmdRestoreDefaults, &TComPortCmd::DecodeAck, false},
        {"garbage", cmdDownloadData, &TComPortCmd::CheckDownload, false},
        {"status", cmdWriteInfo, &TComPortCmd::DecodeAck, false},
        {"status,value=128", cmdDisconnect, &TComPortCmd::DecodeAck, false},
        {"split,chunk=5,gap=300", cmdReadInfo, &TComPortCmd::DecodeReadInfo, true},
        {"no-reply", cmdReadOffset, &TComPortCmd::DecodeReadOffset, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " on " + CommandName(c.command).toStdString());
        SetUp();
        model->AddFault(Fault(c.fault));
        QByteArray request = Fixed(c.command);
        // WriteInfo needs a payload, so a valid frame is built for it; every other command here is
        // sent with an empty one.
        if (c.command == cmdWriteInfo)
            request = TComPortCmd::WriteInfoFrame(QStringLiteral("A"), QStringLiteral("60"), 0, 0, QStringLiteral("0"),
                                                  QStringLiteral("40"), QStringLiteral("-10"), QStringLiteral("80"),
                                                  QStringLiteral("20"));
        // A decodes of false means the fault must make the decoder reject the reply. Split still
        // decodes, because Bytes() joins the chunks back together.
        EXPECT_EQ(Ask(request, c.decoder), c.decodes);
        // One reply only: the next exchange is clean again.
        EXPECT_TRUE(Ask(request, c.decoder));
    }
}

TEST_F(FaultTest, ALostRequestChangesNothing)
{
    model->AddFault(Fault("no-reply,cmd=deletedata"));
    // A request lost to no-reply must not be carried out either, so the 100 samples stay until a
    // DeleteData gets through.
    EXPECT_TRUE(Exchange(Fixed(cmdDeleteData)).isEmpty());
    EXPECT_EQ(model->Samples().size(), 100u);
    EXPECT_TRUE(Ask(Fixed(cmdDeleteData), &TComPortCmd::DecodeAck));
    EXPECT_TRUE(model->Samples().empty());
}

TEST_F(FaultTest, CountAndSkipPickTheReplies)
{
    // skip=1 lets the first Connect through and count=2 silences the next two; then replies
    // resume.
    model->AddFault(Fault("no-reply,cmd=connect,skip=1,count=2"));
    std::vector<bool> answered;
    for (int i = 0; i < 5; ++i)
        answered.push_back(!Exchange(Fixed(cmdConnect)).isEmpty());
    EXPECT_EQ(answered, (std::vector<bool>{true, false, false, true, true}));

    // Other requests do not use up a fault aimed at one command, nor do replies that are not
    // acknowledgements use up a status fault.
    SetUp();
    // With no cmd, the status fault applies to every request but alters only acknowledgements.
    // ReadInfo decodes each time, while Disconnect's acknowledgement fails all three times.
    model->AddFault(Fault("status,count=always"));
    model->AddFault(Fault("bad-crc,cmd=readoffset"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Ask(Fixed(cmdReadInfo), &TComPortCmd::DecodeReadInfo));
        EXPECT_FALSE(Ask(Fixed(cmdDisconnect), &TComPortCmd::DecodeAck));
    }
    // The bad-crc fault, with its default count of one, was not used by the six earlier requests,
    // so it hits only the first ReadOffset.
    EXPECT_FALSE(Ask(Fixed(cmdReadOffset), &TComPortCmd::DecodeReadOffset));
    EXPECT_TRUE(Ask(Fixed(cmdReadOffset), &TComPortCmd::DecodeReadOffset));

    // A count=always fault stays armed until ClearFaults.
    model->ClearFaults();
    EXPECT_TRUE(Ask(Fixed(cmdDisconnect), &TComPortCmd::DecodeAck));
}

TEST_F(FaultTest, SplitAndUnplugShapeTheDelivery)
{
    const QByteArray whole = Exchange(Fixed(cmdDownloadData));
    // Eight header bytes, 12 bytes per record for 100 samples, and 2 checksum bytes.
    ASSERT_EQ(whole.size(), 10 + 12 * 100);

    model->AddFault(Fault("split,cmd=download,chunk=500,gap=250"));
    std::vector<TReplyPlan> r = model->Receive(Fixed(cmdDownloadData));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].Chunks.size(), 3u);
    EXPECT_EQ(r[0].Chunks[0].size(), 500);
    // 1210 bytes in 500-byte chunks give 500, 500 and 210.
    EXPECT_EQ(r[0].Chunks[2].size(), 210);
    EXPECT_EQ(r[0].GapMs, 250);
    EXPECT_FALSE(r[0].Unplug);
    EXPECT_EQ(r[0].Bytes(), whole);

    // Pulled in the middle of the second chunk: what went out is a prefix of the reply.
    model->AddFault(Fault("split,chunk=500"));
    // Both faults apply to the same download. Unplug after 777 bytes cuts into the second chunk,
    // 777 - 500 = 277 bytes in.
    model->AddFault(Fault("unplug,after=777"));
    r = model->Receive(Fixed(cmdDownloadData));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].Unplug);
    ASSERT_EQ(r[0].Chunks.size(), 2u);
    EXPECT_EQ(r[0].Chunks[1].size(), 277);
    EXPECT_EQ(r[0].Bytes(), whole.left(777));
}

TEST(SimOptions, CommandLineMakesTheLogger)
{
    TSimOptions o;
    QString message;
    // Every option is set at once. --model takes a letter, --start accepts ISO form with T,
    // --clock accepts a space, and --serial takes hex in mixed case.
    ASSERT_EQ(ParseSimOptions({"zr907-sim",
                               "--model",
                               "b",
                               "--name",
                               "Shed 4",
                               "--samples",
                               "20",
                               "--seed",
                               "99",
                               "--capacity",
                               "30",
                               "--interval",
                               "120",
                               "--start",
                               "2024-02-29T23:58:00",
                               "--clock",
                               "2025-01-02 03:04:05",
                               "--serial",
                               "0a0B0c0D",
                               "--no-pacing",
                               "--fault",
                               "split,cmd=download",
                               "--fault",
                               "unplug,after=5",
                               "--link",
                               "/tmp/x/y"},
                              o, message),
              TSimParse::Run)
        << message.toStdString();
    EXPECT_EQ(o.Logger.Model, ModelZR907B);
    EXPECT_EQ(o.Logger.Name, QByteArray("Shed 4"));
    EXPECT_EQ(o.Logger.SampleCount, 20);
    EXPECT_EQ(o.Logger.Seed, 99u);
    EXPECT_EQ(o.Logger.Capacity, 30);
    EXPECT_EQ(o.Logger.LogInterval, 120u);
    EXPECT_EQ(o.Logger.Start, WallClock(2024, 2, 29, 23, 58, 0));
    EXPECT_EQ(o.Logger.Clock, WallClock(2025, 1, 2, 3, 4, 5));
    EXPECT_EQ(o.Logger.IdSerial, (std::array<uint8_t, 4>{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_FALSE(o.Pacing);
    EXPECT_EQ(o.Faults.size(), 2u);
    EXPECT_EQ(o.LinkPath, QStringLiteral("/tmp/x/y"));

    // By default the log ends at the current minute and the replies go at 115 200 baud.
    TSimOptions d;
    ASSERT_EQ(ParseSimOptions({"zr907-sim"}, d, message), TSimParse::Run);
    EXPECT_TRUE(d.Pacing);
    // 115 200 baud at ten bits per byte (8N1) is 11520 bytes per second.
    EXPECT_DOUBLE_EQ(d.BytesPerSecond(), 11520);
    EXPECT_EQ(d.Logger.Capacity, 16000);
    const QDateTime now = QDateTime::currentDateTime();
    // With the default 60 s interval, the last sample falls SampleCount - 1 minutes after Start,
    // and it must be within two minutes of now.
    const TLoggerSeconds last = LoggerSecondsFrom(d.Logger.Start) + (d.Logger.SampleCount - 1) * 60;
    EXPECT_NEAR(static_cast<double>(last), static_cast<double>(LoggerSecondsFrom(now)), 120);

    // Each argument list breaks one rule: a bad value, a value out of range, an option or argument
    // that is not known.
    for (QStringList bad : {QStringList{"--model", "D"},
                            {"--samples", "20000"},
                            {"--samples", "10", "--capacity", "5"},
                            {"--name", "ELEVENCHARS"},
                            {"--name", "caf\u00e9"},
                            {"--start", "2024-02-30T00:00:00"},
                            {"--serial", "12345"},
                            {"--serial", "1234567G"},
                            {"--interval", "0"},
                            {"--fault", "nope"},
                            {"--bogus"},
                            {"stray"}}) {
        // The program name goes first, as it does in argv.
        bad.prepend("zr907-sim");
        TSimOptions b;
        EXPECT_EQ(ParseSimOptions(bad, b, message), TSimParse::Error) << bad.join(' ').toStdString();
        EXPECT_FALSE(message.isEmpty());
    }
}
