// The main window and the archive: File > Archive..., View > Audit trail, storing downloads,
// recording reports and exports, and the recorder of the changes made to loggers.
#include "uArchiveFrm.h"
#include "uArchiveRecorder.h"
#include "uArchiveSetInfo.h"
#include "uLangIniObj.h"
#include "uLogFile.h"
#include "uMain.h"
#include "uMessageHint.h"
#include "uPubShareInfo.h"
#include "uReportLimits.h"
#include "zr907_version.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// Read anew from the current language file on each call, so a language switch shows at once in
// later messages and archive windows.
TArchiveTexts CurrentArchiveTexts()
{
    return LoadArchiveTexts(LangIniObj ? LangIniObj->LangFile : QString());
}

// The actor stamped on archive and audit entries: the current user under this program's name and
// version text.
TArchiveActor WindowActor()
{
    return TArchiveActor::Current(QStringLiteral("ZR907ABC"), QStringLiteral(ZR907_VERSION_TEXT));
}

// Plain text replacement rather than QString::arg, so a placeholder may appear any number of times
// and a missing one is simply skipped. %1 is replaced first, so a "%2" inside one is replaced as
// well. Example: "Not archived: %1" with one "disk full" gives "Not archived: disk full".
QString Filled(QString pattern, const QString &one, const QString &two = {})
{
    return pattern.replace(QLatin1String("%1"), one).replace(QLatin1String("%2"), two);
}

// Lowercase hexadecimal SHA-256 digest, 64 characters, the form the audit entries carry.
QString Sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

// The configured location wins unless it is blank after trimming; otherwise the default is derived
// from the data folder, or from no folder when the shared info is absent.
QString TMainFrm::ArchiveLocation() const
{
    if (PubShareInfo && !PubShareInfo->ArchiveLocation.trimmed().isEmpty())
        return PubShareInfo->ArchiveLocation;
    return DefaultArchiveLocation(PubShareInfo ? PubShareInfo->Paths.DataDir : QString());
}

// On failure the CannotOpen text with the error is shown and null is returned, so callers only
// need to stop.
std::unique_ptr<TArchive> TMainFrm::OpenArchive()
{
    QString error;
    auto archive = TArchive::Open(ArchiveLocation(), WindowActor(), &error);
    if (!archive)
        ::ShowMessageBox(Filled(CurrentArchiveTexts().CannotOpen, error), false);
    return archive;
}

// Does nothing while archiving is off. Alarm limits come from the connected logger only when it is
// the device the set came from; otherwise default limits are described. The archive is opened per
// call, and one message covers both failures: the archive's own error when it opened but storing
// failed, else the open error.
void TMainFrm::ArchiveDataSet(const TAnalyRec &dataSet)
{
    if (!PubShareInfo || !PubShareInfo->ArchiveEnabled)
        return;
    const TDeviceInfo &info = m_driver->Cmd.DeviceInfo;
    const TAlarmLimits limits = SameDevice(info, dataSet.DeviceName) ? LimitsFromDeviceInfo(info) : TAlarmLimits{};
    QString error;
    auto archive = TArchive::Open(ArchiveLocation(), WindowActor(), &error);
    if (archive &&
        archive->StoreSet(EncodeLogFile(dataSet), DescribeDataSet(dataSet, limits, info.IdSerial, "download")))
        return;
    ::ShowMessageBox(Filled(CurrentArchiveTexts().NotArchived, archive ? archive->Error() : error), false);
}

// Audits a report or export written to path with two digests: one of the set's encoded log bytes
// and one of the file as read back, where an unreadable file is hashed as no bytes. The recorder
// is made on first need.
void TMainFrm::RecordFileWritten(const QString &event, const TAnalyRec &dataSet, const QString &path)
{
    if (!PubShareInfo || !PubShareInfo->ArchiveEnabled)
        return;
    QFile file(path);
    TAuditEvent audit;
    audit.LoggerName = QString::fromUtf8(dataSet.DeviceName);
    audit.Event = event;
    audit.SetSha256 = Sha256Hex(EncodeLogFile(dataSet));
    audit.Details = {
        {QStringLiteral("file"), QFileInfo(path).fileName()},
        {QStringLiteral("sha256"), Sha256Hex(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray())}};
    if (!ArchiveRecorder)
        InstallArchiveRecorder();
    ArchiveRecorder->Record(audit);
}

// Shows no message: a disabled archive, or one that cannot be opened, yields no signature lines.
QStringList TMainFrm::ArchivedSignatures(const TAnalyRec &dataSet)
{
    if (!PubShareInfo || !PubShareInfo->ArchiveEnabled)
        return {};
    auto archive = TArchive::Open(ArchiveLocation(), WindowActor());
    return archive ? archive->SignatureLines(EncodeLogFile(dataSet)) : QStringList();
}

// Replaces any earlier recorder. The driver reports logger changes to it only while archiving is
// on; SetArchiveEnabled keeps that in step afterwards.
void TMainFrm::InstallArchiveRecorder()
{
    ArchiveRecorder = std::make_unique<TArchiveRecorder>(ArchiveLocation(), WindowActor());
    ArchiveRecorder->OnFailure = [](const QString &event, const QString &error) {
        ::ShowMessageBox(Filled(CurrentArchiveTexts().NotAudited, event, error), false);
    };
    m_driver->ChangeObserver = PubShareInfo && PubShareInfo->ArchiveEnabled ? ArchiveRecorder.get() : nullptr;
    // The factory line's whole sequence, as one entry besides the changes of its steps.
    connect(m_driver.get(), &TExchangeDriver::FactorySequenceEnded, this, [this](bool completed) {
        // Checked when the signal arrives, so a sequence that ends after archiving was switched
        // off is not recorded.
        if (!m_driver->ChangeObserver)
            return;
        const TDeviceInfo &info = m_driver->Cmd.DeviceInfo;
        m_driver->ChangeObserver->LoggerChanged(info.DeviceName, info.IdSerial, QStringLiteral("factory-sequence"),
                                                {{QStringLiteral("completed"), QVariant(), completed}});
    });
}

// The on/off action shows the same text as caption and hint. Setting its check emits toggled only
// on a change, which then writes the same value back through SetArchiveEnabled.
void TMainFrm::ApplyArchiveTexts()
{
    const TArchiveTexts texts = CurrentArchiveTexts();
    SetActionText(actArchive, texts.actArchive, texts.ArchiveCaption);
    SetActionText(actAuditTrail, texts.actAuditTrail, texts.AuditCaption);
    SetActionText(actArchiveOn, texts.actArchiveOn, texts.actArchiveOn);
    actArchiveOn->setChecked(PubShareInfo && PubShareInfo->ArchiveEnabled);
}

// Without a recorder only the flag changes; InstallArchiveRecorder reads it when the recorder is
// made.
void TMainFrm::SetArchiveEnabled(bool enabled)
{
    if (PubShareInfo)
        PubShareInfo->ArchiveEnabled = enabled;
    if (ArchiveRecorder)
        m_driver->ChangeObserver = enabled ? ArchiveRecorder.get() : nullptr;
}

// Switches to the file list first, since the set is added to ChartView; an image that yields no
// set ends with the log file error text.
void TMainFrm::OpenDataImage(const QByteArray &image, const QString &fallbackName)
{
    ShowDataView(0);
    std::optional<TAnalyRec> set = DataSetFromImage(image);
    if (!set) {
        ::ShowMessageBox(LangIniObj->logFileError, false);
        return;
    }
    // Under the name it was stored with, so the set keeps its bytes (and its report finds its
    // signatures); one of that name in the file list already is the same set.
    const QString name = set->SetName.isEmpty() ? fallbackName : QString::fromUtf8(set->SetName);
    if (ChartView->HasDataSet(name)) {
        ::ShowMessageBox(name + QStringLiteral(" File has been loaded!"), false);
        return;
    }
    // Filter mode is turned off and the shared device model follows the set before it is added and
    // the chart redrawn.
    ChartView->FilterMode = false;
    PubShareInfo->DeviceModel = set->Model;
    ChartView->AddDataSet(*set, name);
    RefreshChart();
}

// One archive window at a time: a second request brings the open one forward. It deletes itself on
// close, and its OnOpen loads a stored set through OpenDataImage.
void TMainFrm::actArchiveExecute()
{
    if (ArchiveFrm) {
        ArchiveFrm->raise();
        ArchiveFrm->activateWindow();
        return;
    }
    auto archive = OpenArchive();
    if (!archive)
        return;
    ArchiveFrm = new TArchiveFrm(CurrentArchiveTexts(), std::move(archive), this);
    ArchiveFrm->setAttribute(Qt::WA_DeleteOnClose);
    ArchiveFrm->OnOpen = [this](const QByteArray &image, const QString &name) { OpenDataImage(image, name); };
    ArchiveFrm->show();
}

// Same single-window rule as the archive window, but with no way to open stored sets.
void TMainFrm::actAuditTrailExecute()
{
    if (AuditFrm) {
        AuditFrm->raise();
        AuditFrm->activateWindow();
        return;
    }
    auto archive = OpenArchive();
    if (!archive)
        return;
    AuditFrm = new TAuditFrm(CurrentArchiveTexts(), std::move(archive), this);
    AuditFrm->setAttribute(Qt::WA_DeleteOnClose);
    AuditFrm->show();
}
