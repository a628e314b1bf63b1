#pragma once

// The exchange driver against the emulated logger, over a real pseudo-terminal: requests go
// out through QSerialPort, replies come back paced or in pieces as the emulator is told, and
// the windows are a recording host.
#include "RecordingHost.h"
#include "SimProcess.h"

#include "uLangIniObj.h"
#include "uPubShareInfo.h"
#include "uTextFormat.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Every wait has a wide margin: the machines are shared and an exchange takes at least 0.8 s.
constexpr int kWaitMs = 30000;

class ExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString langDir = m_dir.filePath("SystemIni/lang");
        ASSERT_TRUE(QDir().mkpath(langDir));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/1033.ini"), langDir + "/1033.ini"));
        PubShareInfo = new TPubShareInfo(m_dir.filePath("ZR907ABC"));
        PubShareInfo->LangCode = 1033;
        LangIniObj = new TLangIniObj(PubShareInfo);
    }

    void TearDown() override
    {
        host.setup = nullptr;
        setupDialog.reset();
        driver.reset();
        delete LangIniObj;
        LangIniObj = nullptr;
        delete PubShareInfo;
        PubShareInfo = nullptr;
    }

    // Starts the emulator (no pacing unless asked) and a driver that sees it as its one bridge.
    void StartLogger(QStringList args, bool pacing = false)
    {
        if (!pacing)
            args << "--no-pacing";
        ASSERT_TRUE(sim.Start(args)) << sim.ErrorText().toStdString();
        driver = std::make_unique<TExchangeDriver>(
            &host, std::make_unique<BridgeLibrary>(m_dir.filePath("no-sysfs"), "/dev", QStringList{sim.LinkPath()}));
        spy = std::make_unique<QSignalSpy>(driver.get(), &TExchangeDriver::ReplyHandled);
    }

    void Fault(const QString &faultText) { ASSERT_EQ(sim.Command("fault " + faultText), "OK"); }

    // Replies of `kind` handled so far, and how many were accepted.
    int Handled(int kind, bool accepted) const
    {
        int n = 0;
        for (const QList<QVariant> &args : *spy)
            if (args[0].toInt() == kind && args[1].toBool() == accepted)
                ++n;
        return n;
    }

    bool WaitHandled(int kind, bool accepted, int count = 1)
    {
        return QTest::qWaitFor([&] { return Handled(kind, accepted) >= count; }, kWaitMs);
    }

    void ConnectLogger()
    {
        driver->actConnExecute();
        ASSERT_TRUE(WaitHandled(pkReadInfo, true)) << host.BoxTexts().join(" | ").toStdString();
        ASSERT_TRUE(driver->Linked);
    }

    // A factory build, linked, with the setup dialog open (which makes the link Ready).
    void OpenSetupInFactoryBuild()
    {
        driver->FactoryBuild = true;
        ConnectLogger();
        setupDialog = std::make_unique<FakeSetupDialog>(*driver, host);
        host.setup = setupDialog.get();
        driver->Ready = true;
    }

    QTemporaryDir m_dir;
    TSimProcess sim;
    RecordingHost host;
    std::unique_ptr<TExchangeDriver> driver;
    std::unique_ptr<QSignalSpy> spy;
    std::unique_ptr<FakeSetupDialog> setupDialog;
};
