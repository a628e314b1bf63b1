#pragma once

#include "uExchangeHost.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QDateTime>

#include <array>
#include <optional>

class QButtonGroup;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TMainFrm;

// --- the calculations behind the window, free of widgets ---------------------------------------

// A deviation rounded to one decimal, half away from zero, decided on its hundredths: the
// hundredths are |d|·100 cut to a whole number (a product one step of the double below a whole
// number counts as that number), then a last digit 0–4 goes down and 5–9 up to a multiple of
// ten. 25.0 − 24.8 (0.19999…) gives 0.2; exactly 0 stays 0.
double RoundDeviation(double deviation);

// Whether a deviation lies within its band, both bounds included, compared on ten times the
// values.
bool DeviationPasses(double deviation, double lower, double upper);

// The fields of one line of the reference instrument's export: split at commas and blanks,
// double quotes grouping a field ("" inside quotes stands for one quote).
QStringList SplitReferenceLine(const QString &line);

// The humidity text of a load line's fourth field: its first four characters ("45.6%RH" gives
// "45.6"), ending earlier at the first character that cannot belong to a number, so "5.2%RH"
// gives "5.2" rather than a text that reads as 0.
QString HumidityText(const QString &field);

// --- the window ----------------------------------------------------------------------------------

// The fast offset calibration window of the production line: up to six reference readings
// against the logger's downloaded samples, the deviations judged against tolerance bands, and
// one chosen set of deviations written as the logger's manufacturer offsets. Modeless, above
// the other windows, owned by the main window; it destroys itself when closed. Its texts are
// Simplified Chinese only.
class TfastOffsetFrm : public QWidget, public ICalibrationLink
{
    Q_OBJECT
public:
    static constexpr int GroupCount = 6;
    static constexpr int CustomItem = 6; // rg1's item "自定义"

    explicit TfastOffsetFrm(TMainFrm *mainFrm);
    ~TfastOffsetFrm() override;

    // --- ICalibrationLink ---------------------------------------------------------------------
    void ShowFactoryOffsets(const TOffsetInfo &offsets) override;

    // The controls of one group box "组n".
    struct TGroup
    {
        QGroupBox *grp;
        QDateTimeEdit *dtpStdTimeg;
        QLineEdit *edtStdTG, *edtStdRHg, *edtStdHpaG;    // references, tag 10
        QLineEdit *edtTestTg, *edtTestRhg, *edtTesthPag; // the logger's readings, disabled
        QLineEdit *edtPCTg, *edtPCRhg, *edtPCHPag;       // deviations, read-only
        QLabel *lblTg, *lblRhg, *lblphag;                // verdicts
    };
    std::array<TGroup, GroupCount> Groups;

    QGroupBox *grp7;
    QLineEdit *edtMinT, *edtMaxT, *edtMinRh, *edtMaxRH, *edtMinHpc, *edtmaxHpc;
    QPushButton *btnPara, *btn2, *btn1;
    QGroupBox *rg1;
    QButtonGroup *rg1Items;
    QGroupBox *grp8;
    QLineEdit *edtPCT, *edtPCRH, *edtPCHPa;
    QLineEdit *_edtTOffset, *_edtHOffset, *_edtPOffset;
    QPushButton *Button1, *calcPc, *oneKeyoffset, *BitBtn1, *btnclose;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel;

    int rg1ItemIndex() const;
    void SetRg1ItemIndex(int index);

    // The buttons' work; public so tests drive the window as the operator does.
    void FormShow();
    void btnParaClick();
    void btn2Click();
    void btn1Click();
    // The load dialog's target lines, taken as btn1 takes them after OK.
    void LoadReferenceLines(const QStringList &lines);
    void calcPcClick();
    void oneKeyoffsetClick();
    void BitBtn1Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a group's deviations were computed from: the references as read from its edits and
    // its moment.
    struct TComputedFrom
    {
        std::array<double, 3> References;
        QDateTime Moment;
    };

    void CreateControls();
    QGroupBox *CreateGroup(int n);
    QWidget *CreateBottomRow();
    void ShowVerdict(QLabel *label, double deviation, double lower, double upper);
    // The look of a verdict label before any judgement: "*" in maroon.
    static void ShowNoVerdict(QLabel *label);
    std::array<QLineEdit *, 6> BandEdits() const;
    // The references of a group as its edits show them, rounded to one decimal as they are
    // stored; an empty edit is 0 (as saving makes it), a text that is not a number gives none.
    static std::optional<std::array<double, 3>> ShownReferences(const TGroup &g);
    // A reference or the moment of group `index` was changed (typed, loaded or shown anew):
    // deviations computed from other inputs no longer hold, and are taken away.
    void GroupInputChanged(int index);
    // Empties the deviations and verdicts of group `index`.
    void ClearDeviations(int index);

    TMainFrm *m_main;
    bool m_centred = false;
    // Per group, what its shown deviations come from; empty while it shows none.
    std::array<std::optional<TComputedFrom>, GroupCount> m_computedFrom;
};

// Lets the main window's actFastOffSet make this window.
void InstallFastOffsetFrm(TMainFrm &mainFrm);
