#include "uExchangeDriver.h"

#include "uLangIniObj.h"
#include "uPubShareInfo.h"
#include "uTextFormat.h"

#include <QCoreApplication>
#include <QLoggingCategory>

// Off unless asked for (QT_LOGGING_RULES="zr907.link.debug=true"): frames as hex.
Q_LOGGING_CATEGORY(lcLink, "zr907.link", QtWarningMsg)

namespace {

constexpr int kReplyTimeoutMs = 800;
constexpr int kFactoryStepMs = 1000;

bool RetriesOnFailure(int kind)
{
    return kind != pkWriteUserOffset && kind != pkWriteFactoryOffset;
}

} // namespace

const TLangIniObj &TExchangeDriver::Lang()
{
    // Without a language object every text is empty, as with a missing language file.
    static const TLangIniObj empty(nullptr);
    return LangIniObj ? *LangIniObj : empty;
}

TExchangeDriver::TExchangeDriver(IExchangeHost *host, std::unique_ptr<BridgeLibrary> bridges, QObject *parent)
    : QObject(parent), m_host(host), m_bridges(bridges ? std::move(bridges) : std::make_unique<BridgeLibrary>()),
      m_watcher([this] { return m_bridges->PresentDevices(); }, this)
{
    // Precise timers: a coarse one may fire up to 5 % early, which would cut a reply that
    // pauses just under 800 ms in two, and shorten the steps of the factory sequence.
    tmr1.setInterval(kReplyTimeoutMs);
    tmr1.setTimerType(Qt::PreciseTimer);
    for (QTimer *t : {&tmr2, &tmr3, &tmr4, &tmr5, &tmr6, &tmr7}) {
        t->setInterval(kFactoryStepMs);
        t->setTimerType(Qt::PreciseTimer);
    }
    connect(&tmr1, &QTimer::timeout, this, &TExchangeDriver::tmr1Timer);
    for (QTimer *t : {&tmr2, &tmr3, &tmr4, &tmr5, &tmr6, &tmr7})
        connect(t, &QTimer::timeout, this, [this, t] { FactoryTick(*t); });

    connect(&ComPort1, &TSerialComPort::RxChar, this, &TExchangeDriver::ComPort1RxChar);
    connect(&ComPort1, &TSerialComPort::Exception, this, &TExchangeDriver::ComPort1Exception);
    connect(&ComPort1, &TSerialComPort::AfterOpen, this, &TExchangeDriver::OnAfterOpen);
    connect(&ComPort1, &TSerialComPort::AfterClose, this, &TExchangeDriver::OnAfterClose);
    // A vanished device is reported from inside a read or a write; the removal message is
    // modal, so it is shown once control is back in the event loop.
    connect(&ComPort1, &TSerialComPort::DeviceLost, &m_watcher, &TDeviceWatcher::DeviceGone, Qt::QueuedConnection);
    connect(&m_watcher, &TDeviceWatcher::DeviceRemoved, this, &TExchangeDriver::OnDeviceRemoved);
    m_watcher.Start();
}

TExchangeDriver::~TExchangeDriver()
{
    Cmd.Port = nullptr;
    disconnect(&ComPort1, nullptr, this, nullptr);
}

// --- request routines ----------------------------------------------------------------------------

template <typename Request> bool TExchangeDriver::Send(bool busy, Request &&request)
{
    const bool forFactory = m_factorySending || (m_dispatching && m_factoryOwned);
    if (!forFactory && m_factoryStep != FactoryIdle)
        AbandonFactory(); // the user took the link over: the sequence must not act on this reply
    m_factoryOwned = forFactory;
    if (busy)
        m_host->SetBusyCursor();
    RxBuffer.clear();
    request();
    qCDebug(lcLink) << "request kind" << Cmd.PendingKind;
    m_awaitingReply = true;
    m_lastByte.start();
    tmr1.start(kReplyTimeoutMs);
    ++Attempts;
    ++m_sent;
    return true;
}

bool TExchangeDriver::Guard(bool needReady)
{
    if (!Linked || (needReady && !Ready))
        return false;
    if (!IsPortPresent(PortName)) {
        ShowPortError();
        return false;
    }
    return true;
}

bool TExchangeDriver::SendConnect()
{
    return Send(false, [this] { Cmd.Connect(); });
}

bool TExchangeDriver::SendReadInfo()
{
    if (!Guard())
        return false;
    tmr1.stop();
    return Send(true, [this] { Cmd.ReadInfo(); });
}

bool TExchangeDriver::SendSyncTime()
{
    if (!Guard())
        return false;
    Send(true, [this] { Cmd.SyncTime(); });
    Ready = false;
    return true;
}

bool TExchangeDriver::SendReadOffset()
{
    return Guard() && Send(true, [this] { Cmd.ReadOffset(); });
}

bool TExchangeDriver::SendWriteUserOffset(double temp, double humi, double press)
{
    return Guard() && Send(true, [&] { Cmd.WriteUserOffset(temp, humi, press); });
}

bool TExchangeDriver::SendWriteFactoryOffset(double temp, double humi, double press)
{
    return Guard(true) && Send(true, [&] { Cmd.WriteFactoryOffset(temp, humi, press); });
}

bool TExchangeDriver::SendWriteInfo(const QString &name, const QString &logInterval, int loopRecord, int startMode,
                                    const QString &delay, const QString &ch1High, const QString &ch1Low,
                                    const QString &ch2High, const QString &ch2Low)
{
    return Guard() && Send(true, [&] {
               Cmd.WriteInfo(name, logInterval, loopRecord, startMode, delay, ch1High, ch1Low, ch2High, ch2Low);
           });
}

bool TExchangeDriver::SendDeleteData()
{
    if (!Linked || !IsPortPresent(PortName))
        return false;
    return Send(false, [this] { Cmd.DeleteData(); });
}

bool TExchangeDriver::SendDownloadData()
{
    if (!Guard())
        return false;
    return Send(true, [this] {
        RxTotal = 0;
        Cmd.DownloadData();
    });
}

bool TExchangeDriver::SendRestoreDefaults()
{
    if (!Guard(true))
        return false;
    if (m_host->ShowMessageBox(Lang().restoryfact, true) != 1)
        return false;
    return Send(true, [this] { Cmd.RestoreDefaults(); });
}

bool TExchangeDriver::SendDisconnect()
{
    if (!IsPortPresent(PortName) || !Ready)
        return false;
    return Send(false, [this] { Cmd.Disconnect(); });
}

// --- actions ---------------------------------------------------------------------------------------

void TExchangeDriver::actDownLoadExecute()
{
    if (!IsPortPresent(PortName)) {
        ShowPortError();
        return;
    }
    QCoreApplication::processEvents();
    if (PubShareInfo)
        PubShareInfo->DeviceModel = Cmd.DeviceInfo.Model;
    // Only a request that went out has a reply to wait for; otherwise the status window and
    // the suspended actions would never be released.
    if (!SendDownloadData())
        return;
    m_downloadActive = true;
    m_host->ShowProgress(Lang().DownLoadStartHint, -1);
    m_host->SuspendActions(true);
}

void TExchangeDriver::actDisConnExecute()
{
    if (!IsPortPresent(PortName)) {
        ShowPortError();
        return;
    }
    if (Linked || ComPort1.IsOpen())
        SendDisconnect();
}

void TExchangeDriver::actDeleteExecute()
{
    if (!IsPortPresent(PortName)) {
        ShowPortError();
        return;
    }
    if (m_host->ShowMessageBox(Lang().deleteQry, true) != 1)
        return;
    m_host->SetBusyCursor();
    SendDeleteData();
}

void TExchangeDriver::actRestoryFactExecute()
{
    SendRestoreDefaults();
}

// --- receiving and dispatching ---------------------------------------------------------------------

void TExchangeDriver::ComPort1RxChar()
{
    const QByteArray chunk = ComPort1.ReadAll();
    if (ChunkReceived)
        ChunkReceived(chunk);
    // Bytes after a handled reply (line noise, a late tail) answer no request: dispatched,
    // they would fail the finished exchange's check and start a resend nobody asked for.
    if (!m_awaitingReply) {
        qCDebug(lcLink) << "discarded" << chunk.size() << "bytes outside an exchange";
        return;
    }
    tmr1.stop();
    m_lastByte.start();
    RxBuffer.append(chunk);
    // Only a download in progress counts its bytes: late bytes after it ended must not bring
    // back a status window that nothing would hide.
    if (Cmd.PendingKind == pkDownloadData && m_downloadActive) {
        RxTotal += static_cast<int32_t>(chunk.size());
        m_host->ShowStatus(FormatText(Lang().DownLoadCount, {RxTotal}));
    }
    tmr1.start(kReplyTimeoutMs);
}

void TExchangeDriver::ComPort1Exception()
{
    m_host->SetNormalCursor();
    tmr1.stop();
    m_awaitingReply = false;
    Attempts = 0;
    EndDownload();
    // The exchange ends without a decode: a factory step waiting for it would wait forever.
    if (m_factoryOwned)
        AbandonFactory();
}

void TExchangeDriver::AbortExchange()
{
    tmr1.stop();
    m_awaitingReply = false;
    Attempts = 0;
    EndDownload();
    AbandonFactory();
}

void TExchangeDriver::EndDownload()
{
    if (!m_downloadActive)
        return;
    m_downloadActive = false;
    m_host->HideStatus();
    m_host->SuspendActions(false);
}

void TExchangeDriver::tmr1Timer()
{
    tmr1.stop();
    // Never take a reply as complete before 800 ms of silence, whatever the timer's accuracy.
    const qint64 silent = m_lastByte.isValid() ? m_lastByte.elapsed() : kReplyTimeoutMs;
    if (silent < kReplyTimeoutMs) {
        tmr1.start(static_cast<int>(kReplyTimeoutMs - silent));
        return;
    }
    m_awaitingReply = false;
    m_host->SetNormalCursor();
    Ready = true;
    Dispatch();
}

void TExchangeDriver::Dispatch()
{
    const int kind = Cmd.PendingKind;
    bool accepted = false;
    Cmd.ReplyText = TextToHex(RxBuffer);
    switch (kind) {
    case pkConnect:
        accepted = Cmd.DecodeConnect();
        break;
    case pkReadInfo:
        accepted = Cmd.DecodeReadInfo();
        break;
    case pkReadOffset:
        accepted = Cmd.DecodeReadOffset();
        break;
    case pkDownloadData:
        accepted = Cmd.CheckDownload();
        break;
    case pkSyncTime:
    case pkWriteInfo:
        // Their success needs the setup dialog; closed meanwhile, the reply is ignored.
        if (!m_host->SetupDialog()) {
            Attempts = 0; // the next request keeps its resend
            if (m_factoryOwned)
                AbandonFactory();
            return;
        }
        accepted = Cmd.DecodeAck();
        break;
    case pkWriteUserOffset:
    case pkWriteFactoryOffset:
    case pkDeleteData:
    case pkRestoreDefaults:
    case pkDisconnect:
        accepted = Cmd.DecodeAck();
        break;
    default:
        return; // nothing pending
    }
    qCDebug(lcLink) << "reply kind" << kind << (accepted ? "accepted" : "rejected") << RxBuffer.size()
                    << "bytes:" << RxBuffer.left(64).toHex(' ');
    if (accepted) {
        Attempts = 0;
        if (m_factoryOwned && kind == m_factoryExpect)
            m_factoryAccepted = true;
        Accepted(kind);
    } else {
        Rejected(kind);
    }
    emit ReplyHandled(kind, accepted);
}

void TExchangeDriver::Tell(const QString &text)
{
    m_host->ShowMessageBox(text, false);
}

template <typename Fn> void TExchangeDriver::Chain(Fn &&fn)
{
    const bool was = m_dispatching;
    m_dispatching = true;
    fn();
    m_dispatching = was;
}

void TExchangeDriver::Accepted(int kind)
{
    const TLangIniObj &lang = Lang();
    switch (kind) {
    case pkConnect:
        RxBuffer.clear();
        Linked = true;
        Chain([this] { SendReadInfo(); });
        LastOk = true;
        break;
    case pkReadInfo:
        RefreshLinkActions();
        if (PubShareInfo)
            PubShareInfo->DeviceModel = Cmd.DeviceInfo.Model;
        if (ISetupDialogLink *setup = m_host->SetupDialog())
            setup->ShowDeviceInfo(DeviceInfoTexts(Cmd.DeviceInfo));
        LastOk = true;
        break;
    case pkSyncTime:
        if (Announce)
            Tell(lang.SynChroTime);
        LastOk = true;
        break;
    case pkReadOffset:
        if (ISetupDialogLink *setup = m_host->SetupDialog())
            setup->ShowOffsets(Cmd.OffsetInfo);
        if (ICalibrationLink *calibration = m_host->CalibrationWindow())
            calibration->ShowFactoryOffsets(Cmd.OffsetInfo);
        LastOk = true;
        break;
    case pkWriteUserOffset:
    case pkWriteFactoryOffset:
        LastOk = true;
        if (Announce)
            Tell(lang.offSetOk);
        break;
    case pkDeleteData:
        LastOk = true;
        if (Announce)
            Tell(lang.DeleteDataOk);
        break;
    case pkDownloadData:
        DownloadAccepted();
        break;
    case pkRestoreDefaults:
        LastOk = true;
        Linked = false;
        RefreshLinkActions();
        if (Announce)
            Tell(lang.CmdOk);
        if (!FactoryBuild) {
            ComPort1.Close();
            if (ISetupDialogLink *setup = m_host->SetupDialog())
                setup->CloseDialog();
            Chain([this] { actConnExecute(); });
        }
        break;
    case pkWriteInfo:
        LastOk = true;
        if (Announce)
            Tell(lang.CmdOk);
        // The box is modal: the dialog may have been closed while it was shown.
        if (ISetupDialogLink *setup = m_host->SetupDialog())
            Cmd.DeviceInfo.DeviceName = setup->UserNameText();
        break;
    case pkDisconnect:
        Linked = false;
        RefreshLinkActions();
        ComPort1.Close();
        break;
    default:
        break;
    }
}

void TExchangeDriver::DownloadAccepted()
{
    const TLangIniObj &lang = Lang();
    // The samples are decoded before any window is touched: once the actions are live again,
    // an exchange the user starts (inside a dialog's event loop, say) would replace the reply
    // the decoder reads.
    const int32_t records = Cmd.RecordCount;
    TAnalyRec downloaded;
    if (records > 0) {
        m_host->SetBusyCursor();
        Cmd.DecodeSamples(PubShareInfo ? PubShareInfo->DeviceModel : Cmd.DeviceInfo.Model);
        downloaded = Cmd.DataSet;
    }
    m_downloadActive = false;
    m_host->SuspendActions(false);
    m_host->ShowStatus(lang.DownLoadDataOk);
    if (records == 0) {
        m_host->HideStatus();
        m_host->SetNormalCursor();
        Tell(FormatText(lang.Analysis, {QStringLiteral("0")}));
        return;
    }
    m_host->ShowStatus(FormatText(lang.Analysis, {QString::number(records)}));
    QCoreApplication::processEvents();
    m_host->SetNormalCursor();
    m_host->AddDownloadedDataSet(downloaded);
}

void TExchangeDriver::Rejected(int kind)
{
    if (!RetriesOnFailure(kind) || Attempts >= 2) {
        GiveUp(kind);
        return;
    }
    const uint64_t before = m_sent;
    Chain([this, kind] {
        switch (kind) {
        case pkConnect:
            SendConnect();
            break;
        case pkReadInfo:
            SendReadInfo();
            break;
        case pkSyncTime:
            SendSyncTime(); // with a fresh time
            break;
        case pkReadOffset:
            SendReadOffset();
            break;
        case pkDeleteData:
            SendDeleteData();
            break;
        case pkDownloadData:
            m_host->ShowStatus(Lang().CmdRestart);
            SendDownloadData();
            break;
        case pkRestoreDefaults:
            SendRestoreDefaults(); // asks the question again
            break;
        case pkWriteInfo:
            if (ISetupDialogLink *setup = m_host->SetupDialog())
                setup->PressWriteInfo(); // the dialog's checks run again
            break;
        case pkDisconnect:
            SendDisconnect();
            break;
        default:
            break;
        }
    });
    if (m_sent != before)
        return;
    // The resend did not go out (a guard failed, the question was declined): the exchange ends
    // here. A download releases its status window and actions; a factory step ends the sequence.
    Attempts = 0;
    if (kind == pkDownloadData)
        EndDownload();
    if (m_factoryOwned)
        AbandonFactory();
}

void TExchangeDriver::GiveUp(int kind)
{
    Attempts = 0;
    switch (kind) {
    case pkWriteUserOffset:
    case pkWriteFactoryOffset:
    case pkRestoreDefaults:
    case pkDisconnect:
        Ready = true;
        break;
    case pkDownloadData:
        m_downloadActive = true; // so EndDownload releases the window and the actions
        EndDownload();
        break;
    default:
        break;
    }
    const bool factory = m_factoryOwned;
    if (factory)
        AbandonFactory();
    Tell(Lang().CmdFail);
}
