#pragma once

#include "uSetupDialogBase.h"

#include <QHash>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TExchangeDriver;
class TMainFrm;

// The modal dialog in which the user reads and changes the connected logger's settings (device
// page) and its channel offsets (offsets page). It keeps no values of its own: everything it
// shows or sends lives in its controls. Its buttons call the exchange driver's request
// routines, and the driver writes the replies back through ISetupDialogLink while the dialog
// is open.
class TDeviceSetupFrm : public TSetupDialogBase
{
    Q_OBJECT
public:
    explicit TDeviceSetupFrm(TExchangeDriver *driver, QWidget *parent = nullptr);

    // --- ISetupDialogLink ---------------------------------------------------------------------
    void ShowDeviceInfo(const TDeviceInfoTexts &texts) override;
    void ShowOffsets(const TOffsetInfo &offsets) override;
    QString UserNameText() const override;
    void SetUserNameText(const QString &text) override;
    QString ProductModelText() const override;
    void PressRest() override { btnRestClick(); }
    void PressRead() override { btnReadClick(); }
    void PressWriteInfo() override { btnWriteInfoClick(); }
    void PressWriteTime() override { btnWriteTimeClick(); }
    void CloseDialog() override { reject(); }

    // --- the buttons' handlers; public so tests can drive the dialog as the user does ------
    void btnReadClick();
    void btnWriteInfoClick();
    void btnRestClick();
    void btnWriteTimeClick();
    void btnFactoryReSetClick();
    void btnReadOffSetClick();
    void btnWriteoffsetClick();
    void btnresetOffSetClick();
    void _btnresetOffSetClick();

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet3;
    QStatusBar *stat1;
    QLabel *stat1Panel; // the status bar's one panel

    // Device page.
    QToolButton *btnRead, *btnWriteInfo, *btnRest, *btnWriteTime, *btnFactoryReSet;
    QGroupBox *grp1, *grp2, *grp3;
    QLabel *lblUserName, *lblProductType, *lblProductModel, *lblIDSerial, *lblLogInterval, *lblLogCount, *lblFlashTime,
        *lblCurDateTime, *lblStartModel, *lblDelayTimer, *lblRecModel, *lblCH1High, *lblCH1Low, *lblCH2High, *lblCH2Low;
    QLineEdit *edtUserName, *edtProductModel, *edtIDSerial, *edtLogInterval, *edtLogCount, *edtCurDateTime;
    QPlainTextEdit *edtProductType;
    QProgressBar *processFlashTime;
    QComboBox *cbbStartModel;
    QLineEdit *edtDelayTimer;
    QCheckBox *chk_RecModel;
    QLineEdit *edtCH1High, *edtCH1Low, *edtCH2High, *edtCH2Low;

    // Offsets page.
    QToolButton *btnReadOffSet, *btnWriteoffset, *btnresetOffSet, *_btnresetOffSet;
    QGroupBox *grp4, *grpCH2OffSet, *_grpCH2OffSet;
    QLabel *lblCurT, *lblCurH, *lblCurP, *lblCH1OffSet, *lblCh2Offset, *lblCH3OffSet, *_lblCH1OffSet, *_lblCh2Offset,
        *_lblCH3OffSet;
    QLineEdit *edtCurT, *edtCurH, *edtCurP, *edtTOffset, *edtHOffset, *edtPOffset, *_edtTOffset, *_edtHOffset,
        *_edtPOffset;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateDevicePage();
    void CreateOffsetPage();
    QToolButton *MakeSpeedButton(QWidget *parent, const char *name, const char *image, const QString &caption,
                                 int width);
    // Entering `field` writes hint() into the status bar.
    void SetEnterHint(QWidget *field, std::function<QString()> hint);
    void FormShow();
    void ApplyFixedCaptions();
    void ApplyLanguageCaptions();
    void ApplyOffsetCaptions();
    // Enables the fields of the channels `model` has (0 ZR907A, 1 ZR907B, 2 ZR907C; any other
    // value: temperature only).
    void ApplyModelEnabling(int model);

    TExchangeDriver *m_driver;
    QHash<QObject *, std::function<QString()>> m_enterHints;
};

// Lets the main window open this dialog from its Setup action.
void InstallSetupWindows(TMainFrm &mainFrm);
