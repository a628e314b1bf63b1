// The main window's "Report...": the trip report of the current data set (or of the query in
// force) as a PDF, or in the print preview, from which it can also be printed.
#include "uMain.h"

#include "uLangIniObj.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"
#include "uReportDlg.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolButton>
#include <QTreeWidget>

namespace {

TReportTexts CurrentReportTexts()
{
    return LoadReportTexts(LangIniObj ? LangIniObj->LangFile : QString());
}

// "<set name>.pdf": the data set's name without the ".log" a saved or downloaded one ends in.
QString ProposedReportName(const QString &setName)
{
    QString name = setName;
    if (name.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".pdf");
}

} // namespace

void TMainFrm::ApplyReportTexts()
{
    const TReportTexts texts = CurrentReportTexts();
    SetActionText(actReport, texts.actReport, texts.DialogCaption);
    UpdateReportAction();
}

void TMainFrm::UpdateReportAction()
{
    actReport->setEnabled(ChartView && ChartView->CurrentDataSet());
}

void TMainFrm::AttachReportAction()
{
    // A button on the chart's own toolbar, after its close button.
    auto *button = new QToolButton(ChartView->Panel1);
    button->setObjectName(QStringLiteral("btnReport"));
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(24, 24));
    button->setDefaultAction(actReport);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (auto *bar = qobject_cast<QBoxLayout *>(ChartView->Panel1->layout()))
        bar->insertWidget(bar->indexOf(ChartView->btnClose) + 1, button);
    // The action follows whether a data set is shown. A data set added is made current and
    // then selected in the file tree, so the selection is the moment to look.
    connect(ChartView->tv1, &QTreeWidget::currentItemChanged, this, &TMainFrm::UpdateReportAction);
    connect(ChartView->tv1->model(), &QAbstractItemModel::rowsRemoved, this, &TMainFrm::UpdateReportAction);
    connect(ChartView, &QObject::destroyed, this, [this, view = static_cast<QObject *>(ChartView)] {
        // The view is gone (or going): only a newer view may still show a data set.
        if (ChartView != view)
            UpdateReportAction();
        else
            actReport->setEnabled(false);
    });
    UpdateReportAction();
}

void TMainFrm::actReportExecute()
{
    const TAnalyRec *dataSet = ChartView ? ChartView->CurrentDataSet() : nullptr;
    if (!dataSet)
        return;
    const TAnalyRec &data = *dataSet;
    const QString setName = ChartView->CurrentName;
    const QByteArray fileSha256 = ChartView->CurrentFileSha256();
    std::optional<TTimeRange> range;
    if (ChartView->FilterMode)
        range = TTimeRange{ChartView->FilterStart, ChartView->FilterEnd};

    const TReportTexts texts = CurrentReportTexts();
    const QString settingsFile = ReportSettingsFile(PubShareInfo->SysIniDir);
    const TDeviceInfo *connected = Linked() ? &m_driver->Cmd.DeviceInfo : nullptr;
    TReportDlg dialog(texts, data.Model, InitialReportSettings(data.DeviceName, connected, settingsFile), this);

    const auto options = [&] {
        TReportOptions o;
        o.Trip.Range = range;
        o.Trip.Limits = dialog.Settings().Limits;
        o.Trip.ActivationEnergy = dialog.Settings().ActivationEnergy;
        o.Title = dialog.Title();
        o.Note = dialog.Note();
        o.IncludeSamples = dialog.IncludeSamples();
        o.Company = LangIniObj->ZRCopyright;
        o.Program = LangIniObj->SoftCaption;
        o.SourceName = setName;
        o.FileSha256 = fileSha256;
        o.Texts = texts;
        return o;
    };
    // What the user chose is kept for the next report of this logger, also after a preview.
    const auto keepSettings = [&] {
        QString error;
        if (!SaveReportSettings(settingsFile, data.DeviceName, dialog.Settings(), &error))
            qWarning("report settings not kept: %s", qPrintable(error));
    };

    dialog.OnSave = [&] {
        const QString folder = DataFolder();
        QDir().mkpath(folder);
        const QString path =
            ChooseReportFile ? ChooseReportFile(&dialog, folder, ProposedReportName(setName)) : QString();
        if (path.isEmpty())
            return;
        dialog.SetWriting(true);
        const TReportStatus status = WriteTripReportPdf(path, data, options(), dialog.Progress());
        dialog.SetWriting(false);
        if (status.Error == TReportError::Cancelled)
            return;
        if (!status.Ok()) {
            ::ShowMessageBox(texts.WriteError + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QLatin1Char('\n') +
                                 status.Detail,
                             false);
            return;
        }
        keepSettings();
        dialog.accept();
    };
    dialog.OnPreview = [&] {
        keepSettings();
        TTripReport report(data, options());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        printer.setDocName(ProposedReportName(setName));
        QPrintPreviewDialog preview(&printer, &dialog);
        preview.setObjectName(QStringLiteral("ReportPreview"));
        preview.setWindowTitle(texts.DialogCaption);
        connect(&preview, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
            dialog.SetWriting(true);
            PaintTripReport(*target, report, dialog.Progress());
            dialog.SetWriting(false);
        });
        preview.resize(900, 1000);
        preview.exec();
    };
    dialog.exec();
    RefreshChart();
}
