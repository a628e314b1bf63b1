// Save and Open of the main window: one data set per *.log file, kept by default in the data
// folder of TAppPaths (beside a portable program, in the user's documents when installed).
#include "uMain.h"

#include "uBusyCursor.h"
#include "uDataSetName.h"
#include "uLangIniObj.h"
#include "uLogFile.h"
#include "uMainStyle.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// Save, Open and the report's Save all start their dialogs in this folder, taken from the shared
// paths as they are at the time of the call.
QString TMainFrm::DataFolder() const
{
    return PubShareInfo->Paths.DataDir;
}

// Opens a modal save dialog limited to *.log. The default suffix appends ".log" to a name typed
// without one. Cancel returns an empty string, which every caller treats as "do nothing".
QString TMainFrm::ChooseSaveFileDialog(const QString &folder, const QString &proposedName)
{
    QFileDialog dialog(this, QString(), folder, QStringLiteral("log (*.log)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("log"));
    // An existing file is refused afterwards with the program's own message; the dialog must
    // not offer to replace it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// ExistingFile lets the dialog accept only a file that is already on disk, so a typed name that
// does not exist cannot be returned.
QString TMainFrm::ChooseOpenFileDialog(const QString &folder)
{
    QFileDialog dialog(this, QString(), folder, QStringLiteral("Log File (*.log)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("log"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// Nothing happens without a chart view and a current data set. Past that check the chart is
// refreshed whether the save succeeds, fails or is cancelled.
void TMainFrm::actSaveExecute()
{
    const TAnalyRec *dataSet = ChartView ? ChartView->CurrentDataSet() : nullptr;
    if (!dataSet)
        return;
    const QString folder = DataFolder();
    // The folder is created first so the dialog can open inside it even on first use.
    QDir().mkpath(folder);
    // With no ChooseSaveFile hook the path stays empty and nothing is written.
    const QString path = ChooseSaveFile ? ChooseSaveFile(folder, ChartView->CurrentName) : QString();
    if (!path.isEmpty()) {
        const TLogFileStatus status = SaveLogFile(path, *dataSet);
        switch (status.Error) {
        case TLogFileError::None:
            // On success the file's SHA-256 is recorded as the current file's, so a later report
            // can carry it.
            ChartView->SetCurrentFileSha256(status.Sha256);
            break;
        case TLogFileError::AlreadyExists:
            ::ShowMessageBox(FileExistsText(), false);
            break;
        default:
            ::ShowMessageBox(QStringLiteral("Cannot save %1:\n%2").arg(QDir::toNativeSeparators(path), status.Detail),
                             false);
            break;
        }
    }
    RefreshChart();
}

void TMainFrm::actOpenExecute()
{
    ShowDataView(0);
    // Cancelling, or having no ChooseOpenFile hook, still refreshes the chart but loads nothing.
    const QString path = ChooseOpenFile ? ChooseOpenFile(DataFolder()) : QString();
    if (path.isEmpty()) {
        RefreshChart();
        return;
    }
    OpenDataFile(path);
}

void TMainFrm::OpenDataFile(const QString &path)
{
    ShowDataView(0);
    const QString name = QFileInfo(path).fileName();
    // Duplicates are found by file name alone, so a second "a.log" from another folder is refused
    // as already loaded.
    if (ChartView->HasDataSet(name)) {
        ::ShowMessageBox(name + QStringLiteral(" File has been loaded!"), false);
        return;
    }
    // Leaving filter mode means the new data set is not shown through a query left over from the
    // previous one.
    ChartView->FilterMode = false;
    ::ShowProgress(LangIniObj->loadingFile, -1);
    ::SetBusyCursor();
    TLogFileContents contents = OpenLogFile(path);
    if (!contents.Ok()) {
        // The window is repainted and pending events are handled before the status is hidden and
        // the message box is shown, so the box does not appear over a stale, half-drawn window.
        repaint();
        QCoreApplication::processEvents();
        ::HideStatus();
        ::SetNormalCursor();
        if (contents.Status.Error == TLogFileError::Invalid)
            ::ShowMessageBox(LangIniObj->logFileError, false);
        else
            ::ShowMessageBox(
                QStringLiteral("Cannot open %1:\n%2").arg(QDir::toNativeSeparators(path), contents.Status.Detail),
                false);
        return;
    }
    // The device model is taken from the loaded set before the set is added to the view.
    PubShareInfo->DeviceModel = contents.DataSet.Model;
    ChartView->AddDataSet(contents.DataSet, name);
    ChartView->SetCurrentFileSha256(contents.Sha256);
    ::HideStatus();
    ::SetNormalCursor();
    RefreshChart();
}
