// Fast replies as a setting of the window, and the live readings window against the emulated
// logger: figures, minimum and maximum, the alarm colour, pause, and keeping the readings as a
// data set of the file tree.
#include "MainTestUtil.h"

#include "IniFile.h"
#include "SimProcess.h"
#include "uDataChart.h"
#include "uLiveReadings.h"
#include "uLiveTexts.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// Upper bound for every wait on the emulated logger, in milliseconds.
constexpr int kWaitMs = 30000;

class LiveReadingsTest : public MainWindowTest
{
protected:
    // Returns true once the download action is enabled, which these tests take as the sign that
    // the link is up. Returns false after kWaitMs.
    bool Connect()
    {
        window->actConn->trigger();
        return QTest::qWaitFor([this] { return window->actDownLoad->isEnabled(); }, kWaitMs);
    }
};

} // namespace

TEST_F(LiveReadingsTest, FastRepliesIsACheckItemKeptInSysIni)
{
    WriteSysIni(1033);
    OpenWindow();
    EXPECT_TRUE(window->menuCommunction->actions().contains(window->actFastReplies));
    EXPECT_EQ(window->actFastReplies->text(), "Fast replies");
    // A fresh sys.ini from WriteSysIni leaves fast replies off, both in the menu and in the
    // driver.
    EXPECT_FALSE(window->actFastReplies->isChecked()) << "off unless chosen";
    EXPECT_FALSE(window->Driver()->FastReplies);
    window->actFastReplies->trigger();
    EXPECT_TRUE(window->Driver()->FastReplies);
    // Closing the window writes the setting to sys.ini, as the read below checks.
    CloseWindow();
    EXPECT_TRUE(IniFile(ProgramDir() + "SystemIni/sys.ini").ReadBool("sys", "FastReplies", false));

    // Reopening reads the setting back into both the check mark and the driver.
    OpenWindow();
    EXPECT_TRUE(window->actFastReplies->isChecked());
    EXPECT_TRUE(window->Driver()->FastReplies);
    EXPECT_TRUE(window->menuView->actions().contains(window->actLive));
    EXPECT_FALSE(window->actLive->isEnabled()) << "no logger connected";
}

TEST_F(LiveReadingsTest, ReadingsComeInAreShownAndKeptAsADataSet)
{
    TSimProcess sim;
    // Twenty samples with no pacing, so the emulator answers without delay.
    ASSERT_TRUE(sim.Start({"--model", "C", "--name", "Live1", "--samples", "20", "--no-pacing"}))
        << sim.ErrorText().toStdString();
    WriteSysIni(1033);
    // Created before the window opens, so any message box raised while starting or connecting is
    // captured and shown in the failure text.
    ModalAnswerer answerer;
    OpenWindow({sim.LinkPath()});
    window->actFastReplies->setChecked(true);
    ASSERT_TRUE(Connect()) << answerer.texts.join(" | ").toStdString();
    // Every temperature the emulator reports is above a high limit of -40 ℃.
    window->Driver()->Cmd.DeviceInfo.Ch1High = -40;
    window->actLive->trigger();
    TLiveReadingsFrm *live = window->LiveReadingsFrm;
    ASSERT_NE(live, nullptr);
    // The interval starts at 2 seconds and can go down to 0.2. It is set to the minimum so that
    // readings arrive quickly.
    EXPECT_DOUBLE_EQ(live->edtInterval->value(), 2.0);
    EXPECT_DOUBLE_EQ(live->edtInterval->minimum(), 0.2);
    live->edtInterval->setValue(0.2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live->Series().Values().size() >= 4; }, kWaitMs));

    const TAnalyValueRec &last = live->Series().Values().back();
    EXPECT_GT(last.Pressure, 900.0);
    EXPECT_GT(last.Humidity, 0.0);
    EXPECT_TRUE(live->Temp.Value->text().endsWith(" ℃")) << live->Temp.Value->text().toStdString();
    EXPECT_TRUE(live->Press.Value->text().endsWith(" hPa"));
    EXPECT_TRUE(live->Press.Box->isVisibleTo(live));
    // A value beyond its alarm limit gets a colour in its style sheet. Pressure is within its
    // limits and has none.
    EXPECT_TRUE(live->Temp.Value->styleSheet().contains("color")) << "beyond the alarm limit: red";
    EXPECT_FALSE(live->Press.Value->styleSheet().contains("color"));
    EXPECT_TRUE(live->Temp.Range->text().startsWith("min ")) << live->Temp.Range->text().toStdString();
    EXPECT_LE(live->Series().Minimum().TempC, live->Series().Maximum().TempC);

    // The user's own exchange in the middle of the polling goes through and is answered.
    EXPECT_TRUE(window->Driver()->SendReadInfo());
    // The logger's reply overwrites DeviceInfo, turning the -40 set above back into the emulator's
    // 40. This proves the exchange was answered while polling went on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Driver()->Cmd.DeviceInfo.Ch1High == 40; }, kWaitMs));

    // Paused, no reading comes; resumed, they come again.
    live->btnPause->click();
    EXPECT_EQ(live->btnPause->text(), "Resume");
    // Waits first so that a reading already on its way can land before the count is taken.
    QTest::qWait(300);
    const size_t paused = live->Series().Values().size();
    // At 0.2 seconds per reading, one second would bring about five readings if pausing did not
    // stop them.
    QTest::qWait(1000);
    EXPECT_EQ(live->Series().Values().size(), paused);
    live->btnPause->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return live->Series().Values().size() > paused; }, kWaitMs));

    // Stores the readings collected so far as a data set in the chart view.
    live->btnKeep->click();
    ASSERT_NE(window->ChartView, nullptr);
    const TAnalyRec *kept = window->ChartView->CurrentDataSet();
    ASSERT_NE(kept, nullptr);
    EXPECT_GE(kept->Values.size(), paused);
    // The emulator was started as model C, and the data set records it as 2.
    EXPECT_EQ(kept->Model, 2);
    EXPECT_EQ(kept->DeviceName, "Live1");
    // Stamped with the PC's clock.
    EXPECT_NEAR(kept->Values.back().Time, DateTimeFromQt(QDateTime::currentDateTime()), 60.0 / 86400);
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join(" | ").toStdString();
}

TEST(LiveTexts, EveryLanguageFileTranslatesEveryKey)
{
    for (int lang : {1033, 2052, 1028}) {
        // Reads the language files from the source tree, relative to the test data folder.
        const QString path = QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/%1.ini").arg(lang);
        const IniFile ini(path);
        ASSERT_TRUE(ini.Exists()) << path.toStdString();
        // Every key the live window uses must have a non-empty text in each of the three files.
        for (const TLiveTexts::TKey &k : TLiveTexts::Keys())
            EXPECT_FALSE(ini.ReadString("live", QLatin1String(k.Key), QString()).isEmpty()) << lang << " " << k.Key;
        // Every name in the live section must also be a known key, compared without regard to
        // case.
        for (const QString &name : ini.ReadSection("live")) {
            bool known = false;
            for (const TLiveTexts::TKey &k : TLiveTexts::Keys())
                known = known || name.compare(QLatin1String(k.Key), Qt::CaseInsensitive) == 0;
            EXPECT_TRUE(known) << lang << " " << name.toStdString();
        }
    }
}
