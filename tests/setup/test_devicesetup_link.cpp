// The setup dialog opened from the main window against the emulated logger, through a real
// pseudo-terminal: reading and writing the settings, the clock, restoring the defaults, the
// factory sequence and the offsets.
#include "SetupTestUtil.h"

#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// The logger's clock as the dialog shows it, against the PC's clock now, in seconds.
qint64 ClockSkew(const TDeviceSetupFrm &dialog)
{
    // Parsing fails on any text not in this exact form; the max return then fails every
    // upper-bound check and passes every lower-bound one.
    const QDateTime shown = QDateTime::fromString(dialog.edtCurDateTime->text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!shown.isValid())
        return std::numeric_limits<qint64>::max();
    // Absolute, so a logger clock ahead or behind counts alike; a clock shown in 2020 gives far
    // more than 3600.
    return std::abs(shown.secsTo(QDateTime::currentDateTime()));
}

// One value per field of the settings page: startMode is the cbbStartModel index and loop the
// chk_RecModel tick.
struct Settings
{
    QString name, interval, delay, ch1High, ch1Low, ch2High, ch2Low;
    int startMode;
    bool loop;
};

// Texts are set directly rather than typed, so the write-time checks see exactly these strings.
void Fill(TDeviceSetupFrm &d, const Settings &s)
{
    d.edtUserName->setText(s.name);
    d.edtLogInterval->setText(s.interval);
    d.edtDelayTimer->setText(s.delay);
    d.edtCH1High->setText(s.ch1High);
    d.edtCH1Low->setText(s.ch1Low);
    d.edtCH2High->setText(s.ch2High);
    d.edtCH2Low->setText(s.ch2Low);
    d.cbbStartModel->setCurrentIndex(s.startMode);
    d.chk_RecModel->setChecked(s.loop);
}

} // namespace

TEST_F(SetupLinkTest, ShowingReadsEveryFieldFromTheLogger)
{
    struct Case
    {
        const char *model, *productModel, *productType;
        bool channel2;
    };
    for (const Case &c : {Case{"A", "ZR907A", " Temperature Datalogger", false},
                          Case{"B", "ZR907B", " Hygro-Thermometer Datalogger", true}}) {
        SCOPED_TRACE(c.model);
        // Stopped first so each model starts a fresh emulator with its own options.
        sim.Stop();
        ASSERT_NO_FATAL_FAILURE(
            StartLinked({"--model", c.model, "--name", "Lab1", "--samples", "1234", "--capacity", "16000", "--interval",
                         "30", "--flash-time", "42", "--clock", "2024-05-17T09:03:07", "--no-pacing"}));
        QString caption;
        WithSetup([&](TDeviceSetupFrm &d) {
            caption = d.windowTitle();
            EXPECT_EQ(d.edtUserName->text(), "Lab1");
            EXPECT_EQ(d.edtProductModel->text(), c.productModel);
            EXPECT_EQ(d.edtProductType->toPlainText(), c.productType);
            EXPECT_EQ(d.edtLogInterval->text(), "30");
            // 1234 of 16000 is 7.7 %, shown as "7%", so the percentage is cut, not rounded.
            EXPECT_EQ(d.edtLogCount->text(), "1234/16000  7%");
            EXPECT_EQ(d.processFlashTime->value(), 42);
            // The emulator's factory settings: no delay, loop off, alarms 40/-10 and 80/20.
            EXPECT_EQ(d.cbbStartModel->currentIndex(), 0);
            EXPECT_EQ(d.edtDelayTimer->text(), "0");
            EXPECT_FALSE(d.chk_RecModel->isChecked());
            EXPECT_EQ(d.edtCH1High->text(), "40");
            EXPECT_EQ(d.edtCH1Low->text(), "-10");
            EXPECT_EQ(d.edtCH2High->text(), "80");
            EXPECT_EQ(d.edtCH2Low->text(), "20");
            // Only up to the tens of minutes, so the clock running on from 09:03:07 during the
            // test still matches.
            EXPECT_TRUE(d.edtCurDateTime->text().startsWith("2024-05-17 09:0"))
                << d.edtCurDateTime->text().toStdString();
            EXPECT_EQ(d.edtCH2High->isEnabled(), c.channel2);
            EXPECT_EQ(d.edtCH2Low->isEnabled(), c.channel2);
            EXPECT_EQ(d.edtHOffset->isEnabled(), c.channel2);
            EXPECT_FALSE(d.edtPOffset->isEnabled());
            EXPECT_FALSE(d.btnFactoryReSet->isVisible());
            // With the default program name the manufacturer offset group is kept hidden.
            EXPECT_FALSE(d._grpCH2OffSet->isVisibleTo(d.TabSheet3));
            // The offsets page is not read on opening.
            EXPECT_TRUE(d.edtCurT->text().isEmpty());
        });
        EXPECT_EQ(caption, "Device Setup: Lab1");
        // Opening and reading raised no message box at all.
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();
        CloseWindow();
    }
}

TEST_F(SetupLinkTest, WriteSettingsChecksInOrderAndWritesTheLogger)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "B", "--name", "Lab1", "--no-pacing"}));
    // Each case changes one field of this valid set, so a refusal can only come from that field.
    const Settings valid{"Probe7", "120", "3600", "50", "-20", "90", "10", 1, true};
    struct Case
    {
        const char *name;
        QString Settings::*field;
        const char *text;
        QString TLangIniObj::*message; // null: accepted and written
    };
    // Worked limits: interval 1 to 86400, delay up to 604800 and not empty, CH1 from -40 to 80 and
    // CH2 from 0 to 100, with low below high ("ch1 equal" sets low 50 against high 50).
    const Case cases[] = {
        {"interval 86400", &Settings::interval, "86400", nullptr},
        {"interval 86401", &Settings::interval, "86401", &TLangIniObj::logIntervalHint},
        {"interval 0", &Settings::interval, "0", &TLangIniObj::logIntervalHint},
        {"interval empty", &Settings::interval, "", &TLangIniObj::logIntervalHint},
        {"delay 604800", &Settings::delay, "604800", nullptr},
        {"delay 604801", &Settings::delay, "604801", &TLangIniObj::delayHint},
        {"delay empty", &Settings::delay, "", &TLangIniObj::delayHint},
        {"ch1 high 80", &Settings::ch1High, "80", nullptr},
        {"ch1 low -40", &Settings::ch1Low, "-40", nullptr},
        {"ch1 high 81", &Settings::ch1High, "81", &TLangIniObj::tempRang},
        {"ch1 low -41", &Settings::ch1Low, "-41", &TLangIniObj::tempRang},
        {"ch1 equal", &Settings::ch1Low, "50", &TLangIniObj::tempRang},
        // Texts the limit fields let in that hold no one number: refused, never written as 0.
        {"ch1 high 4-0", &Settings::ch1High, "4-0", &TLangIniObj::tempRang},
        {"ch1 low --1", &Settings::ch1Low, "--1", &TLangIniObj::tempRang},
        {"ch1 low -", &Settings::ch1Low, "-", &TLangIniObj::tempRang},
        {"ch2 high 100", &Settings::ch2High, "100", nullptr},
        {"ch2 low 0", &Settings::ch2Low, "0", nullptr},
        {"ch2 high 101", &Settings::ch2High, "101", &TLangIniObj::humiRang},
        {"ch2 equal", &Settings::ch2Low, "90", &TLangIniObj::humiRang},
    };
    WithSetup([&](TDeviceSetupFrm &d) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            Settings s = valid;
            s.*c.field = QString::fromUtf8(c.text);
            Fill(d, s);
            answerer.texts.clear();
            d.btnWriteInfo->click();
            if (c.message) {
                // The message is shown at once and nothing goes out.
                EXPECT_EQ(answerer.texts, QStringList{LangIniObj->*c.message});
                // tmr1 inactive means no request is awaiting a reply, so nothing was sent.
                EXPECT_FALSE(Driver().tmr1.isActive());
                EXPECT_EQ(d.edtLogInterval->text(), s.interval); // the fields keep their contents
            } else {
                // Each accepted case is a real write answered by the logger with CmdOk.
                EXPECT_TRUE(WaitReply(pkWriteInfo));
                EXPECT_EQ(answerer.texts, QStringList{LangIniObj->CmdOk});
            }
        }
        // The last write stands; a fresh read shows it.
        Fill(d, valid);
        answerer.texts.clear();
        d.btnWriteInfo->click();
        ASSERT_TRUE(WaitReply(pkWriteInfo));
        EXPECT_EQ(Driver().Cmd.DeviceInfo.DeviceName, "Probe7");
    });
    QString caption;
    // A fresh dialog reads the logger on showing, so these fields and the caption come from the
    // stored settings, not from the previous dialog.
    WithSetup([&](TDeviceSetupFrm &d) {
        caption = d.windowTitle();
        EXPECT_EQ(d.edtUserName->text(), "Probe7");
        EXPECT_EQ(d.edtLogInterval->text(), "120");
        EXPECT_EQ(d.edtDelayTimer->text(), "3600");
        EXPECT_EQ(d.cbbStartModel->currentIndex(), 1);
        EXPECT_TRUE(d.chk_RecModel->isChecked());
        EXPECT_EQ(d.edtCH1High->text(), "50");
        EXPECT_EQ(d.edtCH1Low->text(), "-20");
        EXPECT_EQ(d.edtCH2High->text(), "90");
        EXPECT_EQ(d.edtCH2Low->text(), "10");
    });
    EXPECT_EQ(caption, "Device Setup: Probe7");
}

TEST_F(SetupLinkTest, TemperatureLoggerStillChecksAndSendsItsHumidityLimits)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "A", "--no-pacing"}));
    WithSetup([&](TDeviceSetupFrm &d) {
        // Model A disables channel 2, yet its fields still hold the 80/20 the logger reported.
        ASSERT_FALSE(d.edtCH2High->isEnabled());
        // What the logger reported goes back with the write.
        d.edtLogInterval->setText("90");
        d.btnWriteInfo->click();
        ASSERT_TRUE(WaitReply(pkWriteInfo));
        d.btnRead->click();
        ASSERT_TRUE(WaitReply(pkReadInfo));
        EXPECT_EQ(d.edtLogInterval->text(), "90");
        EXPECT_EQ(d.edtCH2High->text(), "80");
        EXPECT_EQ(d.edtCH2Low->text(), "20");
        // A disabled field is checked all the same.
        answerer.texts.clear();
        // 101 is over the humidity limit; the check applies although the field cannot be edited by
        // the user.
        d.edtCH2High->setText("101");
        d.btnWriteInfo->click();
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->humiRang});
        EXPECT_FALSE(Driver().tmr1.isActive());
    });
}

TEST_F(SetupLinkTest, SyncTimeSetsTheLoggersClock)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "B", "--clock", "2020-01-01T00:00:00", "--no-pacing"}));
    WithSetup([&](TDeviceSetupFrm &d) {
        // The emulated clock starts in 2020, well over an hour away from the PC's.
        ASSERT_GT(ClockSkew(d), 3600);
        d.btnWriteTime->click();
        // The driver is busy from the click until the reply is handled.
        EXPECT_FALSE(Driver().Ready); // until the reply
        ASSERT_TRUE(WaitReply(pkSyncTime));
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->SynChroTime});
        // The clock field is not refreshed by the sync itself.
        EXPECT_TRUE(d.edtCurDateTime->text().startsWith("2020-01-01"));
        d.btnRead->click();
        ASSERT_TRUE(WaitReply(pkReadInfo));
        // After the read the shown clock is within 2 seconds of the PC's.
        EXPECT_LE(ClockSkew(d), 2) << d.edtCurDateTime->text().toStdString();
    });
}

TEST_F(SetupLinkTest, RestoreDefaultsAsksFirstAndReconnectsInAUserBuild)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "B", "--name", "Lab1", "--interval", "30", "--no-pacing"}));
    WithSetup([&](TDeviceSetupFrm &d) {
        // The question's answer decides: 2 cancels and the dialog stays open with nothing sent.
        answerer.answers = {2}; // Cancel
        d.btnRest->click();
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->restoryfact});
        EXPECT_FALSE(Driver().tmr1.isActive());
        EXPECT_TRUE(d.isVisible());

        answerer.texts.clear();
        // The first answer confirms the question, the second closes the CmdOk message.
        answerer.answers = {1, 1};
        d.btnRest->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, kWaitMs)) << "the dialog stayed open";
        EXPECT_EQ(answerer.texts, (QStringList{LangIniObj->restoryfact, LangIniObj->CmdOk}));
    });
    // The program connects again by itself.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Driver().Linked && window->actDownLoad->isEnabled(); }, kWaitMs));
    WithSetup([&](TDeviceSetupFrm &d) {
        // After the reconnection the dialog shows the logger's defaults: name ZR907B and interval
        // 60.
        EXPECT_EQ(d.edtUserName->text(), "ZR907B");
        EXPECT_EQ(d.edtLogInterval->text(), "60");
    });
}

TEST_F(SetupLinkTest, FactorySequenceThroughTheButtons)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked(
        {"--model", "B", "--name", "Lab1", "--samples", "50", "--clock", "2020-01-01T00:00:00", "--no-pacing"},
        QStringLiteral("ZR907ABC_Factory")));
    WithSetup([&](TDeviceSetupFrm &d) {
        ASSERT_TRUE(d.btnFactoryReSet->isVisible());
        ASSERT_TRUE(d._grpCH2OffSet->isVisibleTo(d.TabSheet3));

        // Declined at the question: the sequence ends and nothing is erased, not even by the
        // next exchange the user starts.
        QSignalSpy ended(&Driver(), &TExchangeDriver::FactorySequenceEnded);
        answerer.answers = {2};
        d.btnFactoryReSet->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kWaitMs));
        // The signal's first argument is false when the sequence ends declined.
        EXPECT_FALSE(ended.at(0).at(0).toBool());
        d.btnRead->click();
        ASSERT_TRUE(WaitReply(pkReadInfo));
        // Long enough for leftover timed factory steps to run, so the read after it would show an
        // erasure.
        QTest::qWait(2500); // two factory steps' worth
        d.btnRead->click();
        ASSERT_TRUE(WaitReply(pkReadInfo));
        // The 50 samples and the name survive the declined sequence.
        EXPECT_TRUE(d.edtLogCount->text().startsWith("50/")) << d.edtLogCount->text().toStdString();
        EXPECT_EQ(d.edtUserName->text(), "Lab1");

        answerer.texts.clear();
        answerer.answers = {1};
        d.btnFactoryReSet->click();
        // The whole sequence gets up to a minute.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 2; }, 60000));
        EXPECT_TRUE(ended.at(1).at(0).toBool());
        EXPECT_TRUE(d.isVisible());
        // Only the question and the final message: no success message on the way.
        EXPECT_EQ(answerer.texts, (QStringList{LangIniObj->restoryfact, LangIniObj->CmdOk}));
        EXPECT_TRUE(Driver().Announce);
        // The sequence ends by sending its final read, whose reply shows the result.
        ASSERT_TRUE(WaitReply(pkReadInfo));
        // After the sequence the log is empty, the name is the default and the clock is
        // synchronised.
        EXPECT_TRUE(d.edtLogCount->text().startsWith("0/")) << d.edtLogCount->text().toStdString();
        EXPECT_EQ(d.edtUserName->text(), "ZR907B");
        EXPECT_LE(ClockSkew(d), 2) << d.edtCurDateTime->text().toStdString();
    });
}

TEST_F(SetupLinkTest, UserOffsetsReadWriteAndRange)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "C", "--no-pacing"}));
    WithSetup([&](TDeviceSetupFrm &d) {
        // The slot is called directly; the offsets page is read only on request.
        d.btnReadOffSetClick();
        ASSERT_TRUE(WaitReply(pkReadOffset));
        // Every value read shows one decimal, for example "0.0".
        const QRegularExpression oneDecimal(QStringLiteral("^-?\\d+\\.\\d$"));
        for (QLineEdit *e : {d.edtCurT, d.edtCurH, d.edtCurP, d.edtTOffset, d.edtHOffset, d.edtPOffset, d._edtTOffset,
                             d._edtHOffset, d._edtPOffset})
            EXPECT_TRUE(oneDecimal.match(e->text()).hasMatch())
                << e->objectName().toStdString() << ": " << e->text().toStdString();

        struct Case
        {
            const char *t, *h, *p;
            bool accepted;
            const char *readT, *readH, *readP; // after a fresh read
        };
        // Offsets run from -6.0 to 6.0 and are stored in tenths: 0.25 comes back as 0.2, -0.25 as
        // -0.2, and 1 as 1.0; 6.1 and -6.05 are refused.
        for (const Case &c :
             {Case{"6.0", "-6.0", "0.25", true, "6.0", "-6.0", "0.2"}, Case{"6.1", "0", "0", false, "", "", ""},
              Case{"0", "-6.05", "0", false, "", "", ""}, Case{"-0.25", "0.7", "1", true, "-0.2", "0.7", "1.0"},
              // Not numbers: refused with the range message, never written as 0.
              Case{"-", "0", "0", false, "", "", ""}, Case{"0", ".", "0", false, "", "", ""},
              Case{"0", "0", "1.2.3", false, "", "", ""}, Case{"--1", "0", "0", false, "", "", ""}}) {
            SCOPED_TRACE(testing::Message() << c.t << " " << c.h << " " << c.p);
            d.edtTOffset->setText(c.t);
            d.edtHOffset->setText(c.h);
            d.edtPOffset->setText(c.p);
            answerer.texts.clear();
            d.btnWriteoffset->click();
            // Outside factory mode the user offsets go out without asking for the access word.
            EXPECT_EQ(answerer.wordBoxes, 0); // no access word outside factory mode
            if (!c.accepted) {
                EXPECT_EQ(answerer.texts, QStringList{LangIniObj->offSetValueError});
                EXPECT_FALSE(Driver().tmr1.isActive());
                continue;
            }
            ASSERT_TRUE(WaitReply(pkWriteUserOffset));
            EXPECT_EQ(answerer.texts, QStringList{LangIniObj->offSetOk});
            d.btnReadOffSet->click();
            ASSERT_TRUE(WaitReply(pkReadOffset));
            EXPECT_EQ(d.edtTOffset->text(), c.readT);
            EXPECT_EQ(d.edtHOffset->text(), c.readH);
            EXPECT_EQ(d.edtPOffset->text(), c.readP);
        }

        // Reset, then write: zeros. An empty field goes out as 100 and the emulator keeps that
        // channel.
        d.btnresetOffSet->click();
        EXPECT_EQ(d.edtTOffset->text(), "0");
        d.edtPOffset->clear();
        d.btnWriteoffset->click();
        ASSERT_TRUE(WaitReply(pkWriteUserOffset));
        d.btnReadOffSet->click();
        ASSERT_TRUE(WaitReply(pkReadOffset));
        EXPECT_EQ(d.edtTOffset->text(), "0.0");
        EXPECT_EQ(d.edtHOffset->text(), "0.0");
        // The cleared pressure field went out as 100, so the 1.0 from the last accepted case
        // stays.
        EXPECT_EQ(d.edtPOffset->text(), "1.0");

        // Not acknowledged: CmdFail once, no resend.
        ASSERT_EQ(sim.Command("fault status,cmd=writeuseroffset"), "OK");
        answerer.texts.clear();
        QSignalSpy handled(&Driver(), &TExchangeDriver::ReplyHandled);
        d.btnWriteoffset->click();
        // WaitReply is false because the reply reports failure.
        ASSERT_FALSE(WaitReply(pkWriteUserOffset));
        QTest::qWait(2000);
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->CmdFail});
        // One reply handled and no resend, unlike the refused settings write later on.
        EXPECT_EQ(handled.count(), 1);
        EXPECT_FALSE(Driver().tmr1.isActive());
        // The driver is free again after the failure.
        EXPECT_TRUE(Driver().Ready);
    });
}

TEST_F(SetupLinkTest, OffsetsTakeAndShowTheUsersDecimalMark)
{
    // Also run where "," is the decimal mark (ctest: setup_devicesetup_link_decimal_comma).
    if (qEnvironmentVariable("ZR907_EXPECT_DECIMAL") == QStringLiteral(",")) {
        // Guards the comma run: if the locale did not take effect, the run would only repeat the
        // "." case.
        ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    }
    const QString mark = QLocale().decimalPoint();
    // Turns a written "0.5" into the user's form, "0,5" where "," is the mark.
    const auto local = [&mark](const char *text) { return QString::fromLatin1(text).replace('.', mark); };
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "C", "--no-pacing"}));
    WithSetup([&](TDeviceSetupFrm &d) {
        d.PageControl1->setCurrentIndex(1);
        struct Typed
        {
            QLineEdit *edit;
            QString keys;
        };
        // Typed key by key through the fields' filters, as the user does.
        for (const Typed &t :
             {Typed{d.edtTOffset, local("0.5")}, Typed{d.edtHOffset, local("-0.2")}, Typed{d.edtPOffset, "0.3"}}) {
            t.edit->clear();
            t.edit->setFocus();
            QTest::keyClicks(t.edit, t.keys);
            EXPECT_EQ(t.edit->text(), t.keys);
        }
        answerer.texts.clear();
        d.btnWriteoffset->click();
        ASSERT_TRUE(WaitReply(pkWriteUserOffset));
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->offSetOk});
        // The logger stores what the wire carried, in tenths: 5, -2 and 3, not 50, -20 and 3.
        d.btnReadOffSet->click();
        ASSERT_TRUE(WaitReply(pkReadOffset));
        EXPECT_EQ(d.edtTOffset->text(), local("0.5"));
        EXPECT_EQ(d.edtHOffset->text(), local("-0.2"));
        EXPECT_EQ(d.edtPOffset->text(), local("0.3"));
        EXPECT_TRUE(d.edtCurT->text().contains(mark)) << d.edtCurT->text().toStdString();
        // What the page shows is written back as it is.
        d.btnWriteoffset->click();
        ASSERT_TRUE(WaitReply(pkWriteUserOffset));
        d.btnReadOffSet->click();
        ASSERT_TRUE(WaitReply(pkReadOffset));
        EXPECT_EQ(d.edtTOffset->text(), local("0.5"));
    });
}

TEST_F(SetupLinkTest, ChannelsFollowTheLoggerNotAnOpenedFile)
{
    // A temperature logger, and a ZR907B data set opened while it is connected.
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "A", "--no-pacing"}));
    // Opening the ZR907B file changes the shared model to B while the linked logger is model A.
    window->OpenDataFile(QStringLiteral(ZR907_TEST_DATA_DIR "/zr907b_3samples.log"));
    ASSERT_EQ(PubShareInfo->DeviceModel, ModelZR907B) << answerer.texts.join(" | ").toStdString();
    WithSetup([&](TDeviceSetupFrm &d) {
        // The dialog reports the connected logger, and its channel 2 and pressure fields follow
        // it, not the opened file.
        EXPECT_EQ(d.edtProductModel->text(), "ZR907A");
        for (QLineEdit *e : {d.edtCH2High, d.edtCH2Low, d.edtHOffset, d._edtHOffset, d.edtPOffset, d._edtPOffset})
            EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
        EXPECT_TRUE(d.edtTOffset->isEnabled());
    });
}

TEST_F(SetupLinkTest, ManufacturerOffsetsNeedTheAccessWordAndReady)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "B", "--no-pacing"}, QStringLiteral("ZR907Line")));
    WithSetup([&](TDeviceSetupFrm &d) {
        // With the ZR907Line name the manufacturer offsets show; a model B logger enables humidity
        // but not pressure.
        ASSERT_TRUE(d._grpCH2OffSet->isVisibleTo(d.TabSheet3));
        EXPECT_TRUE(d._edtHOffset->isEnabled());
        EXPECT_FALSE(d._edtPOffset->isEnabled());
        d._edtTOffset->setText("1.5");
        d._edtHOffset->setText("-2");
        d._edtPOffset->setText("0");

        // Wrong word, cancelled, empty: nothing goes out.
        struct Case
        {
            QString word;
            QStringList messages;
        };
        // A wrong word gives an error message, while a cancelled (null) or empty word gives none;
        // in all three nothing is sent.
        for (const Case &c : {Case{"vexa", {QStringLiteral(u"密码错误！")}}, Case{QString(), {}}, Case{"", {}}}) {
            SCOPED_TRACE(c.word.toStdString());
            answerer.texts.clear();
            answerer.words = {c.word};
            d.btnWriteoffset->click();
            // Each click asks for the word exactly once.
            EXPECT_TRUE(answerer.words.empty());
            EXPECT_EQ(answerer.texts, c.messages);
            EXPECT_FALSE(Driver().tmr1.isActive());
        }

        // Capitals are accepted.
        answerer.texts.clear();
        answerer.words = {"VEXO"};
        d.btnWriteoffset->click();
        ASSERT_TRUE(WaitReply(pkWriteFactoryOffset));
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->offSetOk});
        // Reset clears only the fields; the read shows the stored 1.5 and -2.0.
        d._btnresetOffSet->click();
        EXPECT_EQ(d._edtTOffset->text(), "0");
        d.btnReadOffSet->click();
        ASSERT_TRUE(WaitReply(pkReadOffset));
        EXPECT_EQ(d._edtTOffset->text(), "1.5");
        EXPECT_EQ(d._edtHOffset->text(), "-2.0");

        // While a clock reply is awaited the manufacturer write does nothing.
        answerer.texts.clear();
        d.btnWriteTime->click();
        ASSERT_FALSE(Driver().Ready);
        answerer.words = {"vexo"};
        d.btnWriteoffset->click();
        // The pending request is still the clock sync, so the manufacturer write sent nothing
        // while the driver was busy.
        EXPECT_EQ(Driver().Cmd.PendingKind, pkSyncTime);
        ASSERT_TRUE(WaitReply(pkSyncTime));
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->SynChroTime});
    });
}

TEST_F(SetupLinkTest, RepliesAfterTheDialogClosedChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "B", "--no-pacing"}));
    // Each request goes out and the dialog is closed before its reply is handled.
    for (auto press : std::initializer_list<void (TDeviceSetupFrm::*)()>{
             &TDeviceSetupFrm::btnWriteTimeClick, &TDeviceSetupFrm::btnWriteInfoClick, &TDeviceSetupFrm::btnReadClick,
             &TDeviceSetupFrm::btnReadOffSetClick}) {
        answerer.texts.clear();
        WithSetup([&](TDeviceSetupFrm &d) {
            (d.*press)();
            // The request is out; the dialog closes when WithSetup returns, before the reply.
            ASSERT_TRUE(Driver().tmr1.isActive());
        });
        // Settle lets the reply arrive and be handled with the dialog gone.
        Settle();
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();
    }
    // The link is still good.
    WithSetup([&](TDeviceSetupFrm &d) { EXPECT_FALSE(d.edtLogInterval->text().isEmpty()); });
}

TEST_F(SetupLinkTest, RefusedSettingsArePressedOnceMoreThenGivenUp)
{
    ASSERT_NO_FATAL_FAILURE(StartLinked({"--model", "B", "--no-pacing"}));
    WithSetup([&](TDeviceSetupFrm &d) {
        // Every settings write is refused by the emulator from now on.
        ASSERT_EQ(sim.Command("fault status,cmd=writeinfo,count=always"), "OK");
        QSignalSpy handled(&Driver(), &TExchangeDriver::ReplyHandled);
        answerer.texts.clear();
        d.btnWriteInfo->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, kWaitMs));
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->CmdFail});
        // The write and one resend, both refused, then a single CmdFail.
        ASSERT_EQ(handled.count(), 2); // the write and the one resend, both refused
        for (const QList<QVariant> &reply : handled)
            EXPECT_EQ(reply.at(0).toInt(), pkWriteInfo);

        // The resend runs the checks again on what the fields hold then.
        ASSERT_EQ(sim.Command("clear-faults"), "OK");
        // Only the first write is refused this time.
        ASSERT_EQ(sim.Command("fault status,cmd=writeinfo"), "OK");
        answerer.texts.clear();
        d.btnWriteInfo->click();
        // The interval is made invalid after the click, before the resend.
        d.edtLogInterval->setText("0");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, kWaitMs));
        // The resend rechecks the fields and stops at the interval message instead of sending.
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->logIntervalHint});
        Settle();
        // Nothing more arrives after the check, so the resend was not sent and no CmdFail follows.
        EXPECT_EQ(answerer.texts, QStringList{LangIniObj->logIntervalHint});
    });
}
