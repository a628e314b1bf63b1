#pragma once

#include "uComPortBasic.h"

#include <QString>
#include <QStringList>

// What the exchange driver needs of the windows. The main window implements it; tests put a
// recording fake in its place. The driver never touches a widget itself.

// The device setup dialog, while it is open.
class ISetupDialogLink
{
public:
    virtual ~ISetupDialogLink() = default;
    virtual void ShowDeviceInfo(const TDeviceInfoTexts &texts) = 0;
    virtual void ShowOffsets(const TOffsetInfo &offsets) = 0;
    virtual QString UserNameText() const = 0; // edtUserName
    virtual void SetUserNameText(const QString &text) = 0;
    virtual QString ProductModelText() const = 0; // edtProductModel
    // The dialog's buttons, pressed as the user would (their checks run).
    virtual void PressRest() = 0;
    virtual void PressRead() = 0;
    virtual void PressWriteInfo() = 0;
    virtual void PressWriteTime() = 0;
    virtual void CloseDialog() = 0;
};

// The fast calibration window, while it is open.
class ICalibrationLink
{
public:
    virtual ~ICalibrationLink() = default;
    // Shows the manufacturer offsets of a ReadOffset reply.
    virtual void ShowFactoryOffsets(const TOffsetInfo &offsets) = 0;
};

// Which link-dependent actions are enabled and visible.
struct TLinkActions
{
    bool ExportEnabled = true; // actExport, actExpBMP
    bool ConnEnabled = true;   // actConn
    bool ConnVisible = true;
    bool DisConnVisible = false; // actDisConn
    bool LinkedEnabled = false;  // actDisConn, actSetup, actDownLoad, actDelete, actRestoryFact, actFastOffSet
    bool operator==(const TLinkActions &) const = default;
};

class IExchangeHost
{
public:
    virtual ~IExchangeHost() = default;
    // The message box: 1 for OK, 2 for Cancel or the window closed.
    virtual int ShowMessageBox(const QString &text, bool withCancel) = 0;
    virtual void ShowStatus(const QString &text) = 0;
    virtual void ShowProgress(const QString &text, int position) = 0;
    virtual void HideStatus() = 0;
    virtual void SetBusyCursor() = 0;
    virtual void SetNormalCursor() = 0;
    virtual void ApplyLinkActions(const TLinkActions &actions) = 0;
    // While suspended no action of the main window runs.
    virtual void SuspendActions(bool suspended) = 0;
    virtual ISetupDialogLink *SetupDialog() = 0;
    virtual ICalibrationLink *CalibrationWindow() = 0;
    // A downloaded data set for the data views (which name it, compute its statistics, draw
    // it and hide the status window).
    virtual void AddDownloadedDataSet(const TAnalyRec &dataSet) = 0;
    // Offers several ports; false when the user cancelled.
    virtual bool ChoosePort(const QStringList &ports, QString *chosen) = 0;
    // The status bar's connection item and the window caption.
    virtual void ShowConnectionState(bool connected, const QString &statusText, const QString &caption) = 0;
};
