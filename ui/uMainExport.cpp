// Export and print of the main window: the data list as a CSV or text file, the chart as a
// bitmap, on paper and in a preview. They work on the data/chart view as it stands, so a query
// in force limits the export to the queried rows.
#include "uMain.h"

#include "uBusyCursor.h"
#include "uChartPrint.h"
#include "uDataExport.h"
#include "uDataListModel.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

const QStringList kExportFilters{QStringLiteral("CSV File(*.CSV)"), QStringLiteral("Txt File(*.txt)")};
const QString kExportExtensions[] = {QStringLiteral("csv"), QStringLiteral("txt")};
const QStringList kBitmapFilters{QStringLiteral("BMP (*.bmp)")};

void ShowSaveError(const QString &path, const QString &detail)
{
    ::ShowMessageBox(LangTextOrEnglish("Cannot save %1:\n%2", "无法保存 %1:\n%2", "無法儲存 %1:\n%2")
                         .arg(QDir::toNativeSeparators(path), detail),
                     false);
}

} // namespace

QString TMainFrm::ChooseExportFileDialog(const QStringList &filters, const QString &folder, const QString &proposedName,
                                         int *filterIndex)
{
    QFileDialog dialog(this, QString(), folder);
    dialog.setObjectName(QStringLiteral("dlgSave1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // The program adds the extension itself, and replaces an existing file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (filterIndex)
        *filterIndex = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return dialog.selectedFiles().value(0);
}

QString TMainFrm::ChooseExport(const QStringList &filters, const QString &folder, int *filterIndex)
{
    *filterIndex = 0;
    const QString proposed = ChartView ? ChartView->CurrentName : QString();
    return ChooseExportFile ? ChooseExportFile(filters, folder, proposed, filterIndex)
                            : ChooseExportFileDialog(filters, folder, proposed, filterIndex);
}

void TMainFrm::RememberExportFolder(const QString &writtenPath)
{
    // Only a folder that took a file: a dialog opened in one where the write failed (/proc,
    // a vanished mount) can hang on Qt's probing of the files it lists.
    m_exportFolder = QFileInfo(writtenPath).absolutePath();
}

QPrinter *TMainFrm::Printer()
{
    if (!m_printer) {
        // At screen resolution the chart's fonts keep their size against its layout (see
        // DrawChartPage); across the page, since the chart is wider than high.
        m_printer = std::make_shared<QPrinter>(QPrinter::ScreenResolution);
        m_printer->setPageOrientation(QPageLayout::Landscape);
    }
    return m_printer.get();
}

void TMainFrm::ExportDataList()
{
    if (!ChartView)
        return;
    const TDataRows &rows = ChartView->DataListModel()->Rows();
    if (rows.ShownCount() == 0) {
        ::ShowMessageBox(QStringLiteral("No Data Need to Export!"), false);
        return;
    }
    int filter = 0;
    const QString chosen = ChooseExport(kExportFilters, PubShareInfo->Paths.ExportDir, &filter);
    if (!chosen.isEmpty()) {
        const bool text = filter == 1;
        ::SetBusyCursor();
        const QString path = ExportFileName(chosen, kExportExtensions[text ? 1 : 0]);
        const TExportStatus status = WriteExportFile(path, rows, text ? TExportFormat::Text : TExportFormat::Csv);
        ::SetNormalCursor();
        if (status.Ok) {
            RememberExportFolder(path);
            ::ShowMessageBox(QStringLiteral("The Data have saved Successed!"), false);
        } else {
            ShowSaveError(path, status.Detail);
        }
    }
    RefreshChart();
}

void TMainFrm::actExpBMPExecute()
{
    if (!ChartView)
        return;
    int filter = 0;
    const QString chosen = ChooseExport(kBitmapFilters, m_exportFolder, &filter);
    if (chosen.isEmpty())
        return;
    const QString path = ExportFileName(chosen, QStringLiteral("bmp"));
    QString detail;
    const bool saved = SaveChartBitmap(*ChartView->Chart1, path, &detail);
    ChartView->RefreshChart();
    // A picture that was not written is said so: the user would look for it in vain.
    if (saved)
        RememberExportFolder(path);
    else
        ShowSaveError(path, detail);
}

void TMainFrm::PrintChartNow()
{
    QPrinter *printer = Printer();
    if (!CanPrint(*printer)) {
        ::ShowMessageBox(LangTextOrEnglish("No printer is installed.\nPrint Setup can print to a PDF file.",
                                           "没有安装打印机。\n打印设置可以打印到 PDF 文件。",
                                           "沒有安裝印表機。\n列印設定可以列印到 PDF 檔案。"),
                         false);
        return;
    }
    ::SetBusyCursor();
    QString detail;
    const bool printed = PrintChart(*printer, *ChartView->Chart1, &detail);
    ::SetNormalCursor();
    if (!printed)
        ::ShowMessageBox(LangTextOrEnglish("Cannot print:\n%1", "无法打印:\n%1", "無法列印:\n%1").arg(detail), false);
}

void TMainFrm::actPrintExecute()
{
    if (ChartView)
        PrintChartNow();
    RefreshChart();
}

void TMainFrm::actPrintSetupExecute()
{
    QPrinter *printer = Printer();
    bool confirmed = false;
    if (ExecPrintDialog) {
        confirmed = ExecPrintDialog(printer);
    } else {
        QPrintDialog dialog(printer, this);
        dialog.setObjectName(QStringLiteral("dlgPnt1"));
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (confirmed && ChartView)
        PrintChartNow();
    RefreshChart();
}

void TMainFrm::actPrtViewExecute()
{
    if (!ChartView)
        return;
    ShowChartPreview(this, ChartView->Chart1, QStringLiteral("ORBEK Chart Print..."), Printer());
    RefreshChart();
}
