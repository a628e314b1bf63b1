#pragma once

#include "uExchangeHost.h"

#include <QStringList>

#include <functional>
#include <optional>

class TExchangeDriver;

// The setup dialog as the command line has it: no window, only what the exchange driver reads
// and writes while a setting or the clock is being changed. Its "buttons" do what the session
// tells them.
class THeadlessSetup : public ISetupDialogLink
{
public:
    std::optional<TDeviceInfoTexts> Info; // the device page after the last ReadInfo reply
    std::optional<TOffsetInfo> Offsets;   // after the last ReadOffset reply
    QString UserName;                     // edtUserName
    std::function<void()> OnWriteInfo;    // btnWriteInfo: its checks, then WriteInfo
    TExchangeDriver *Driver = nullptr;

    void ShowDeviceInfo(const TDeviceInfoTexts &texts) override;
    void ShowOffsets(const TOffsetInfo &offsets) override { Offsets = offsets; }
    QString UserNameText() const override { return UserName; }
    void SetUserNameText(const QString &text) override { UserName = text; }
    QString ProductModelText() const override { return Info ? Info->ProductModel : QString(); }
    void PressRest() override;
    void PressRead() override;
    void PressWriteInfo() override;
    void PressWriteTime() override;
    void CloseDialog() override {}
};

// What the exchange driver asks of the windows, answered without any: messages are kept for the
// session to report, questions get the answer the command line was given (--yes), the status
// window is a progress bar on a terminal, a downloaded data set is kept, and the port is the
// one the session chose.
class THeadlessHost : public IExchangeHost
{
public:
    QStringList Messages;   // every message box text, in order
    int QuestionAnswer = 2; // 1 (OK) once the user said --yes; questions are never printed
    std::optional<TAnalyRec> DataSet;
    QString PortChoice;
    THeadlessSetup Setup;
    // Called after every status text of a download (each received chunk), and when it is hidden.
    std::function<void()> OnStatus;
    std::function<void()> OnStatusHidden;

    int ShowMessageBox(const QString &text, bool withCancel) override;
    void ShowStatus(const QString &) override;
    void ShowProgress(const QString &, int) override;
    void HideStatus() override;
    void SetBusyCursor() override {}
    void SetNormalCursor() override {}
    void ApplyLinkActions(const TLinkActions &) override {}
    void SuspendActions(bool) override {}
    ISetupDialogLink *SetupDialog() override { return &Setup; }
    ICalibrationLink *CalibrationWindow() override { return nullptr; }
    void AddDownloadedDataSet(const TAnalyRec &dataSet) override { DataSet = dataSet; }
    bool ChoosePort(const QStringList &ports, QString *chosen) override;
    void ShowConnectionState(bool, const QString &, const QString &) override {}
};
