#pragma once

#include "uExchangeDriver.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Stands in for the main window: records everything the driver asks of the windows and
// answers message boxes and the port choice as a test tells it.
class RecordingHost : public IExchangeHost
{
public:
    struct Box
    {
        QString text;
        bool withCancel;
    };
    std::vector<Box> boxes;
    std::deque<int> answers; // answers to the next boxes; 1 (OK) when empty
    QStringList statuses;    // ShowStatus and ShowProgress texts, in order
    int hides = 0;
    bool statusShown = false;
    int busy = 0; // net busy-cursor calls
    TLinkActions actions;
    int actionRefreshes = 0;
    bool suspended = false;
    std::vector<bool> suspensions;
    std::vector<TAnalyRec> dataSets;
    QStringList offeredPorts;
    QString portChoice; // empty: the user cancels
    bool connected = false;
    int disconnections = 0; // times the port was reported closed
    QString statusText, caption;
    ISetupDialogLink *setup = nullptr;
    ICalibrationLink *calibration = nullptr;
    // Runs (once) when the actions are resumed, as a user's queued click would.
    std::function<void()> onResume;

    int ShowMessageBox(const QString &text, bool withCancel) override
    {
        boxes.push_back({text, withCancel});
        if (answers.empty())
            return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowStatus(const QString &text) override
    {
        statuses << text;
        statusShown = true;
    }
    void ShowProgress(const QString &text, int) override
    {
        statuses << text;
        statusShown = true;
    }
    void HideStatus() override
    {
        ++hides;
        statusShown = false;
    }
    void SetBusyCursor() override { busy = 1; }
    void SetNormalCursor() override { busy = 0; }
    void ApplyLinkActions(const TLinkActions &a) override
    {
        actions = a;
        ++actionRefreshes;
    }
    void SuspendActions(bool s) override
    {
        suspended = s;
        suspensions.push_back(s);
        if (!s && onResume)
            std::exchange(onResume, nullptr)();
    }
    ISetupDialogLink *SetupDialog() override { return setup; }
    ICalibrationLink *CalibrationWindow() override { return calibration; }
    void AddDownloadedDataSet(const TAnalyRec &set) override
    {
        dataSets.push_back(set);
        HideStatus(); // the data views hide the status window once the set is drawn
    }
    bool ChoosePort(const QStringList &ports, QString *chosen) override
    {
        offeredPorts = ports;
        if (portChoice.isEmpty())
            return false;
        *chosen = portChoice;
        return true;
    }
    void ShowConnectionState(bool isConnected, const QString &text, const QString &cap) override
    {
        connected = isConnected;
        disconnections += isConnected ? 0 : 1;
        statusText = text;
        caption = cap;
    }
    QStringList BoxTexts() const
    {
        QStringList t;
        for (const Box &b : boxes)
            t << b.text;
        return t;
    }
};

// The setup dialog as the driver sees it: its buttons call the driver's routines with the
// fields a user would have typed.
class FakeSetupDialog : public ISetupDialogLink
{
public:
    FakeSetupDialog(TExchangeDriver &driver, RecordingHost &host) : m_driver(driver), m_host(host) {}

    TDeviceInfoTexts shown;
    int infoShown = 0;
    TOffsetInfo offsets;
    QString userName = QStringLiteral("BENCH-1");
    QString productModel;
    int restPresses = 0, readPresses = 0, writeInfoPresses = 0, writeTimePresses = 0;

    void ShowDeviceInfo(const TDeviceInfoTexts &t) override
    {
        shown = t;
        ++infoShown;
        userName = t.UserName;
        if (t.ModelKnown)
            productModel = t.ProductModel;
    }
    void ShowOffsets(const TOffsetInfo &o) override { offsets = o; }
    QString UserNameText() const override { return userName; }
    void SetUserNameText(const QString &t) override { userName = t; }
    QString ProductModelText() const override { return productModel; }
    void PressRest() override
    {
        ++restPresses;
        m_driver.SendRestoreDefaults();
    }
    void PressRead() override
    {
        ++readPresses;
        m_driver.SendReadInfo();
    }
    void PressWriteInfo() override
    {
        ++writeInfoPresses;
        m_driver.SendWriteInfo(userName, "60", 0, 0, "0", "40", "-10", "80", "20");
    }
    void PressWriteTime() override
    {
        ++writeTimePresses;
        m_driver.SendSyncTime();
    }
    void CloseDialog() override { m_host.setup = nullptr; }

private:
    TExchangeDriver &m_driver;
    RecordingHost &m_host;
};
