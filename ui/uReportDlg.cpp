/*
 * Builds the report dialog and reads its inputs back for the main window. Save and Preview first
 * check the limits through LimitsAccepted and then call OnSave or OnPreview within the click.
 * While a report is written, SetWriting(true) locks the inputs. The function returned by Progress
 * moves the bar, processes events, and answers false once reject has set m_stop. Cancel or Esc
 * during writing only sets that flag, and the dialog closes only through an accept or a reject
 * outside writing.
 */
#include "uReportDlg.h"

#include "uMessageHint.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// By default this opens Qt's save dialog at folder/proposedName with a PDF filter, and returns an
// empty string on cancel.
std::function<QString(QWidget *, const QString &, const QString &)> ChooseReportFile =
    [](QWidget *parent, const QString &folder, const QString &proposedName) {
        return QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(proposedName),
                                            QStringLiteral("PDF (*.pdf)"));
    };

namespace {

// A limit with no value shows the fallback greyed out. For example, an unset TempHigh shows 25
// disabled, and Settings reports it as off.
QDoubleSpinBox *LimitBox(QWidget *parent, const char *name, double min, double max, std::optional<double> value,
                         double fallback)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setValue(value.value_or(fallback));
    box->setEnabled(value.has_value());
    return box;
}

} // namespace

TReportDlg::TReportDlg(const TReportTexts &texts, int32_t model, const TReportSettings &settings, QWidget *parent)
    : QDialog(parent), m_texts(texts)
{
    setObjectName(QStringLiteral("ReportDlg"));
    setWindowTitle(texts.DialogCaption);
    auto *layout = new QVBoxLayout(this);

    auto *limits = new QGroupBox(texts.LimitsGroup, this);
    auto *grid = new QGridLayout(limits);
    const TAlarmLimits &l = settings.Limits;
    // Whole degrees and percent are what the logger itself holds; tenths are allowed for
    // limits a customer sets more finely.
    edtTempHigh = LimitBox(limits, "edtTempHigh", -100, 200, l.TempHigh, 25);
    edtTempLow = LimitBox(limits, "edtTempLow", -100, 200, l.TempLow, 2);
    edtHumiHigh = LimitBox(limits, "edtHumiHigh", 0, 100, l.HumiHigh, 80);
    edtHumiLow = LimitBox(limits, "edtHumiLow", 0, 100, l.HumiLow, 20);
    // Check points at the member pointer, so the loop fills chkTempHigh through chkHumiLow. The
    // captions are references into texts, which outlive the loop.
    const struct
    {
        const QString &Caption;
        const char *Unit;
        QDoubleSpinBox *Box;
        QCheckBox **Check;
        const char *Name;
    } rows[] = {{texts.TempHigh, "°C", edtTempHigh, &chkTempHigh, "chkTempHigh"},
                {texts.TempLow, "°C", edtTempLow, &chkTempLow, "chkTempLow"},
                {texts.HumiHigh, "%RH", edtHumiHigh, &chkHumiHigh, "chkHumiHigh"},
                {texts.HumiLow, "%RH", edtHumiLow, &chkHumiLow, "chkHumiLow"}};
    const bool humidity = ModelHasChannel(model, TChannel::Humidity);
    int row = 0;
    for (const auto &r : rows) {
        auto *check = new QCheckBox(texts.LimitOn, limits);
        check->setObjectName(QLatin1String(r.Name));
        // The box starts enabled exactly when the limit had a value, so the tick follows it. The
        // toggled connection then enables and disables the box with the tick.
        check->setChecked(r.Box->isEnabled());
        connect(check, &QCheckBox::toggled, r.Box, &QWidget::setEnabled);
        *r.Check = check;
        grid->addWidget(new QLabel(r.Caption, limits), row, 0);
        grid->addWidget(check, row, 1);
        grid->addWidget(r.Box, row, 2);
        grid->addWidget(new QLabel(QString::fromUtf8(r.Unit), limits), row, 3);
        // Rows 2 and 3 are the humidity limits. On a model without humidity they are unticked and
        // locked. Unticking a set limit emits toggled and greys its box, so Settings reports both
        // as off.
        if (row >= 2 && !humidity) {
            check->setChecked(false);
            check->setEnabled(false);
        }
        ++row;
    }
    grid->setColumnStretch(2, 1);
    layout->addWidget(limits);

    auto *form = new QFormLayout;
    edtEnergy = new QDoubleSpinBox(this);
    edtEnergy->setObjectName(QStringLiteral("edtEnergy"));
    edtEnergy->setRange(1, 1000);
    edtEnergy->setDecimals(3);
    // A stored value outside 1 to 1000 is clamped by the spin box.
    edtEnergy->setValue(settings.ActivationEnergy);
    form->addRow(texts.ActivationEnergy, edtEnergy);
    edtTitle = new QLineEdit(texts.Title, this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    form->addRow(texts.ReportTitle, edtTitle);
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setTabChangesFocus(true);
    // The height fits four text lines plus 12 pixels for the frame.
    memNote->setFixedHeight(memNote->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(texts.ReportNote, memNote);
    layout->addLayout(form);

    chkSamples = new QCheckBox(texts.IncludeSamples, this);
    chkSamples->setObjectName(QStringLiteral("chkSamples"));
    layout->addWidget(chkSamples);

    prgWrite = new QProgressBar(this);
    prgWrite->setObjectName(QStringLiteral("prgWrite"));
    // The bar shows empty until the first Progress call sets the real range and text.
    prgWrite->setRange(0, 1);
    prgWrite->setValue(0);
    prgWrite->setTextVisible(true);
    prgWrite->setFormat(QString());
    layout->addWidget(prgWrite);

    auto *buttons = new QDialogButtonBox(this);
    btnSave = buttons->addButton(texts.SavePdf, QDialogButtonBox::AcceptRole);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnPreview = buttons->addButton(texts.Preview, QDialogButtonBox::ActionRole);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnCancel = buttons->addButton(texts.Cancel, QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSave->setDefault(true);
    layout->addWidget(buttons);
    // The buttons run the main window's work; nothing closes the dialog but an accept.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        // m_writing is checked because Progress processes events during writing, so a click could
        // otherwise start a second report inside the first.
        if (OnSave && !m_writing && LimitsAccepted())
            OnSave();
    });
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        if (OnPreview && !m_writing && LimitsAccepted())
            OnPreview();
    });
    // Cancel goes through the overridden reject, so during writing it stops the report instead of
    // closing the dialog.
    connect(btnCancel, &QPushButton::clicked, this, &TReportDlg::reject);
    setMinimumWidth(440);
}

TReportSettings TReportDlg::Settings() const
{
    const auto value = [](const QCheckBox *check, const QDoubleSpinBox *box) {
        // An unticked limit is off whatever its box holds.
        return check->isChecked() ? std::optional<double>(box->value()) : std::nullopt;
    };
    TReportSettings s;
    s.Limits = {value(chkTempHigh, edtTempHigh), value(chkTempLow, edtTempLow), value(chkHumiHigh, edtHumiHigh),
                value(chkHumiLow, edtHumiLow)};
    s.ActivationEnergy = edtEnergy->value();
    return s;
}

bool TReportDlg::LimitsAccepted()
{
    const TAlarmLimits limits = Settings().Limits;
    if (!LimitsInverted(limits))
        return true;
    ::ShowMessageBox(m_texts.LimitsInverted, false);
    // Focus goes to the temperature high limit when both temperature limits are set and high <=
    // low, for example high 5 and low 8. Otherwise it goes to the humidity high limit.
    const bool temperature = limits.TempHigh && limits.TempLow && *limits.TempHigh <= *limits.TempLow;
    (temperature ? edtTempHigh : edtHumiHigh)->setFocus();
    return false;
}

QString TReportDlg::Title() const
{
    return edtTitle->text();
}

QString TReportDlg::Note() const
{
    return memNote->toPlainText();
}

bool TReportDlg::IncludeSamples() const
{
    return chkSamples->isChecked();
}

void TReportDlg::SetWriting(bool writing)
{
    m_writing = writing;
    // Each call clears any earlier stop request, so a new report starts uncancelled.
    m_stop = false;
    // Only direct children are switched, but disabling the group box also disables the limit
    // controls inside it. The button box stays enabled so Cancel still works, and Save and Preview
    // are switched separately.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->parentWidget() == this && w != prgWrite && !qobject_cast<QDialogButtonBox *>(w))
            w->setEnabled(!writing);
    btnSave->setEnabled(!writing);
    btnPreview->setEnabled(!writing);
    // A new report starts with an empty bar, not with the last report's count.
    if (writing) {
        prgWrite->setRange(0, 1);
        prgWrite->setValue(0);
        prgWrite->setFormat(QString());
    }
}

TReportProgress TReportDlg::Progress()
{
    // For done 3 and total 10, the bar's range becomes 0 to 10, its value 3, and its text is
    // Writing filled with 3 and 10. The lambda holds this, so it must not outlive the dialog.
    return [this](int done, int total) {
        prgWrite->setRange(0, total);
        prgWrite->setValue(done);
        prgWrite->setFormat(m_texts.Writing.arg(done).arg(total));
        // The report is written on this thread: let the bar paint and Cancel be pressed.
        QCoreApplication::processEvents();
        // Becomes false once reject has set m_stop during writing, which tells the writer to stop.
        return !m_stop;
    };
}

void TReportDlg::reject()
{
    // The dialog stays open; the writer sees the stop through the Progress function.
    if (m_writing) {
        m_stop = true;
        return;
    }
    QDialog::reject();
}
