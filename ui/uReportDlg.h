#pragma once

#include "uReportLimits.h"
#include "uReportTexts.h"
#include "uTripReport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The small dialog of the "Report..." action: the four alarm limits (each may be off), the
// activation energy of the mean kinetic temperature, a title and a note, and whether the
// sample table goes in; then Save PDF or Preview. While a report is written it shows the
// pages done in its progress bar, and Cancel stops the writing instead of closing.
class TReportDlg : public QDialog
{
    Q_OBJECT
public:
    // model: the data set's model code; a logger without humidity offers no humidity limits.
    TReportDlg(const TReportTexts &texts, int32_t model, const TReportSettings &settings, QWidget *parent = nullptr);

    TReportSettings Settings() const;
    QString Title() const;
    QString Note() const;
    bool IncludeSamples() const;

    // What the two buttons do; the dialog stays open until one of them accepts it.
    std::function<void()> OnSave;
    std::function<void()> OnPreview;

    // For one report being written: follows the pages in the progress bar and answers false
    // once the user pressed Cancel. Valid while the dialog exists.
    TReportProgress Progress();
    // Takes the dialog's inputs away while a report is written (and gives them back).
    void SetWriting(bool writing);
    bool Writing() const { return m_writing; }

    QCheckBox *chkTempHigh, *chkTempLow, *chkHumiHigh, *chkHumiLow;
    QDoubleSpinBox *edtTempHigh, *edtTempLow, *edtHumiHigh, *edtHumiLow;
    QDoubleSpinBox *edtEnergy;
    QLineEdit *edtTitle;
    QPlainTextEdit *memNote;
    QCheckBox *chkSamples;
    QPushButton *btnSave, *btnPreview, *btnCancel;
    QProgressBar *prgWrite;

    void reject() override;

private:
    // False, with the message shown, when a high limit is not above its low limit.
    bool LimitsAccepted();

    const TReportTexts m_texts;
    bool m_writing = false;
    bool m_stop = false;
};

// The file dialog of Save PDF, replaceable so that tests can answer it: the chosen path, or
// an empty text when the user cancelled.
extern std::function<QString(QWidget *parent, const QString &folder, const QString &proposedName)> ChooseReportFile;
