// Fast replies and the live readings window, as the main window offers them.
#include "uMain.h"

#include "uLangIniObj.h"
#include "uLiveReadings.h"
#include "uPubShareInfo.h"

#include <QAction>
#include <QSignalBlocker>

namespace {

TLiveTexts CurrentLiveTexts()
{
    // With no language object the texts load from an empty path.
    return LoadLiveTexts(LangIniObj ? LangIniObj->LangFile : QString());
}

} // namespace

void TMainFrm::CreateLiveActions()
{
    // The toggled signal carries the new checked state into actFastRepliesExecute. The Live action
    // starts disabled and is enabled elsewhere.
    actFastReplies = MakeAction("actFastReplies", nullptr);
    actFastReplies->setCheckable(true);
    actLive = MakeAction("actLive", nullptr);
    actLive->setEnabled(false);
    connect(actFastReplies, &QAction::toggled, this, &TMainFrm::actFastRepliesExecute);
    Bind(actLive, [this] { actLiveExecute(); });
}

void TMainFrm::ApplyLiveTexts()
{
    const TLiveTexts texts = CurrentLiveTexts();
    SetActionText(actFastReplies, texts.FastReplies, QString());
    SetActionText(actLive, texts.LiveReadings, QString());
}

void TMainFrm::actFastRepliesExecute(bool on)
{
    // The blocker keeps setChecked from re-entering this slot. The box snaps back to the shared
    // FastReplies value, or to unchecked if there is no PubShareInfo.
    if (m_suspended || m_startFailed) { // nothing the user starts runs during a download
        const QSignalBlocker blocker(actFastReplies);
        actFastReplies->setChecked(PubShareInfo && PubShareInfo->FastReplies);
        return;
    }
    // A change the user is allowed to make goes to the shared info, the driver and any open live
    // window, so all three agree.
    if (PubShareInfo)
        PubShareInfo->FastReplies = on;
    if (m_driver)
        m_driver->FastReplies = on;
    if (LiveReadingsFrm)
        LiveReadingsFrm->SetFastReplies(on);
}

void TMainFrm::actLiveExecute()
{
    // The window is created once, on first use, as a child of the main window. Later calls reuse
    // it.
    if (!LiveReadingsFrm) {
        LiveReadingsFrm = new TLiveReadingsFrm(m_driver.get(), CurrentLiveTexts(), this);
        LiveReadingsFrm->KeepDataSet = [this](const TAnalyRec &set) {
            if (!m_suspended) // a download is landing in the views
                AddDownloadedDataSet(set);
        };
    }
    LiveReadingsFrm->SetFastReplies(m_driver->FastReplies);
    // A window that is already visible is only raised, so its readings carry on instead of
    // starting over.
    if (!LiveReadingsFrm->isVisible())
        LiveReadingsFrm->Restart();
    LiveReadingsFrm->show();
    LiveReadingsFrm->raise();
    LiveReadingsFrm->activateWindow();
}
