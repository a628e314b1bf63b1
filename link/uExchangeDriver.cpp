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

const TLangIniObj &Lang()
{
    static const TLangIniObj empty(nullptr);
    return LangIniObj ? *LangIniObj : empty;
}

bool RetriesOnFailure(int kind)
{
    return kind != pkWriteUserOffset && kind != pkWriteFactoryOffset;
}

} // namespace

TExchangeDriver::TExchangeDriver(IExchangeHost *host, std::unique_ptr<BridgeLibrary> bridges, QObject *parent)
    : QObject(parent), m_host(host), m_bridges(bridges ? std::move(bridges) : std::make_unique<BridgeLibrary>()),
      m_watcher([this] { return m_bridges->PresentDevices(); }, this)
{
    tmr1.setInterval(kReplyTimeoutMs);
    for (QTimer *t : {&tmr2, &tmr3, &tmr4, &tmr5, &tmr6, &tmr7})
        t->setInterval(kFactoryStepMs);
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
    tmr1.start();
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
    tmr1.stop();
    const QByteArray chunk = ComPort1.ReadAll();
    RxBuffer.append(chunk);
    if (Cmd.PendingKind == pkDownloadData) {
        RxTotal += static_cast<int32_t>(chunk.size());
        m_host->ShowStatus(FormatText(Lang().DownLoadCount, {RxTotal}));
    }
    tmr1.start();
}

void TExchangeDriver::ComPort1Exception()
{
    m_host->SetNormalCursor();
    tmr1.stop();
    Attempts = 0;
    EndDownload();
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
    m_downloadActive = false;
    m_host->SuspendActions(false);
    m_host->ShowStatus(lang.DownLoadDataOk);
    if (Cmd.RecordCount == 0) {
        m_host->HideStatus();
        m_host->SetNormalCursor();
        Tell(FormatText(lang.Analysis, {QStringLiteral("0")}));
        return;
    }
    m_host->ShowStatus(FormatText(lang.Analysis, {QString::number(Cmd.RecordCount)}));
    QCoreApplication::processEvents();
    m_host->SetBusyCursor();
    Cmd.DecodeSamples(PubShareInfo ? PubShareInfo->DeviceModel : Cmd.DeviceInfo.Model);
    m_host->SetNormalCursor();
    m_host->AddDownloadedDataSet(Cmd.DataSet);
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

// --- factory sequence --------------------------------------------------------------------------------

bool TExchangeDriver::StartFactorySequence()
{
    if (!Guard(true))
        return false;
    m_host->SetBusyCursor();
    if (!m_host->SetupDialog())
        return false;
    Announce = false;
    LastOk = false;
    m_factoryAccepted = false;
    m_factoryExpect = pkNone;
    m_factoryStep = FactoryRestore;
    tmr2.start();
    return true;
}

template <typename Press> bool TExchangeDriver::FactorySend(Press &&press)
{
    const uint64_t before = m_sent;
    m_factorySending = true;
    press();
    m_factorySending = false;
    return m_sent != before;
}

void TExchangeDriver::AbandonFactory()
{
    const bool wasRunning = m_factoryStep != FactoryIdle;
    for (QTimer *t : {&tmr2, &tmr3, &tmr4, &tmr5, &tmr6, &tmr7})
        t->stop();
    m_factoryStep = FactoryIdle;
    m_factoryOwned = false;
    m_factoryAccepted = false;
    m_factoryExpect = pkNone;
    Announce = true;
    if (wasRunning)
        emit FactorySequenceEnded(false);
}

void TExchangeDriver::FactoryTick(QTimer &timer)
{
    ISetupDialogLink *setup = m_host->SetupDialog();
    if (!setup) {
        AbandonFactory();
        return;
    }
    // Each step waits for the acceptance of the exchange the step before it started.
    if (&timer != &tmr2) {
        if (!m_factoryAccepted)
            return;
        m_factoryAccepted = false;
        LastOk = false;
    }
    const auto step = [&](int expect, QTimer *next, auto &&press) {
        timer.stop();
        m_factoryExpect = expect;
        if (!FactorySend(press)) {
            AbandonFactory();
            return false;
        }
        if (next)
            next->start();
        return true;
    };

    if (&timer == &tmr2) {
        m_factoryStep = FactoryRestore;
        step(pkRestoreDefaults, &tmr3, [setup] { setup->PressRest(); });
    } else if (&timer == &tmr3) {
        if (!Linked) {
            // Restoring the defaults ended the link: connect again (Connect chains ReadInfo)
            // before anything else is asked of the logger.
            m_factoryStep = FactoryRelink;
            step(pkReadInfo, &tmr3, [this] { SendConnect(); });
            return;
        }
        m_factoryStep = FactoryDelete;
        step(pkDeleteData, &tmr4, [this] { SendDeleteData(); });
    } else if (&timer == &tmr4) {
        m_factoryStep = FactoryRead;
        step(pkReadInfo, &tmr5, [setup] { setup->PressRead(); });
    } else if (&timer == &tmr5) {
        m_factoryStep = FactoryWriteInfo;
        setup->SetUserNameText(setup->ProductModelText());
        step(pkWriteInfo, &tmr6, [setup] { setup->PressWriteInfo(); });
    } else if (&timer == &tmr6) {
        m_factoryStep = FactorySyncTime;
        step(pkSyncTime, &tmr7, [setup] { setup->PressWriteTime(); });
    } else if (&timer == &tmr7) {
        m_factoryStep = FactoryFinalRead;
        if (!step(pkNone, nullptr, [setup] { setup->PressRead(); }))
            return;
        m_factoryStep = FactoryIdle;
        m_factoryOwned = false;
        Tell(Lang().CmdOk);
        Announce = true;
        emit FactorySequenceEnded(true);
    }
}

// --- port discovery and connection -----------------------------------------------------------------

bool TExchangeDriver::IsPortPresent(const QString &name) const
{
    return m_bridges->IsPortPresent(name);
}

void TExchangeDriver::ShowPortError()
{
    const QString text = LangText(
        "The serial port communication error, serial port does not support hot swappable, please restart the software!",
        "串口通讯错误,串口不支持热插拔,请重新启动软件!", "串口通訊錯誤,串口不支援熱插拔,請重新啟動軟體!");
    if (!text.isNull())
        m_host->ShowMessageBox(text, false);
}

void TExchangeDriver::actConnExecute()
{
    if (ConnectDisabled)
        return;
    RxBuffer.clear();
    if (ComPort1.IsOpen())
        ComPort1.Close();
    uint32_t count = 0;
    if (m_bridges->GetNumDevices(&count) != BridgeLibrary::Success || count == 0) {
        DeviceCount = count;
        m_host->ShowMessageBox(Lang().devNotExist, true);
        return;
    }
    DeviceCount = count;
    QStringList ports;
    for (uint32_t i = 0; i < DeviceCount; ++i) {
        QByteArray serial;
        uint16_t vid = 0, pid = 0;
        BridgeLibrary::Handle handle = -1;
        if (m_bridges->Open(i, &handle) == BridgeLibrary::Success) {
            if (m_bridges->GetDeviceVid(handle, &vid) == BridgeLibrary::Success)
                m_bridges->GetDevicePid(handle, &pid);
            uint8_t length = 0;
            if (m_bridges->GetDeviceSerialNumber(handle, &serial, &length) != BridgeLibrary::Success)
                serial.clear();
            m_bridges->Close(handle);
        }
        PortName = m_bridges->FindBridgePort(vid, pid, QString::fromLatin1(serial));
        if (DeviceCount > 1)
            ports << PortName;
    }
    if (DeviceCount < 2) {
        OpenLink();
        return;
    }
    QString chosen;
    if (m_host->ChoosePort(ports, &chosen)) {
        PortName = chosen;
        OpenLink();
    } else {
        PortName.clear();
    }
}

bool TExchangeDriver::OpenLink()
{
    if (!IsPortPresent(PortName)) {
        ShowPortError();
        return false;
    }
    if (!ComPort1.IsOpen() && !ComPort1.Open(PortName)) {
        m_host->ShowMessageBox(QStringLiteral("Open Com port Error!"), false);
        return false;
    }
    Cmd.Port = &ComPort1;
    SendConnect();
    QCoreApplication::processEvents();
    return true;
}

TLinkActions TExchangeDriver::LinkActions() const
{
    TLinkActions a;
    a.ExportEnabled = true;
    a.ConnEnabled = !Linked && !ConnectDisabled;
    a.ConnVisible = !Linked;
    a.DisConnVisible = Linked;
    a.LinkedEnabled = Linked;
    return a;
}

void TExchangeDriver::RefreshLinkActions()
{
    m_host->ApplyLinkActions(LinkActions());
}

QString TExchangeDriver::ProgramCaption() const
{
    return Lang().SoftCaption;
}

void TExchangeDriver::OnAfterOpen()
{
    m_host->ShowConnectionState(true, LangText("Connected", "已连接", "已連接"),
                                ProgramCaption() + QLatin1Char(':') + PortName);
}

void TExchangeDriver::OnAfterClose()
{
    m_host->ShowConnectionState(false, LangText("DisConn", "断开", "斷開"), ProgramCaption());
}

void TExchangeDriver::OnDeviceRemoved()
{
    if (!Linked)
        return;
    // The reply timer stops first, so no half-received reply is dispatched while the modal
    // message is up; a download in progress releases its status window and the actions.
    tmr1.stop();
    EndDownload();
    AbandonFactory();
    Linked = false;
    ConnectDisabled = true;
    RefreshLinkActions();
    const QString text =
        LangText("Equipment has been pulled out, the program does not close properly, please restart the program",
                 "设备已断开,程序未正常关闭,请重新启动程序", "設備已断开,程式未正常關閉,請重新開启程式");
    if (!text.isNull())
        m_host->ShowMessageBox(text, true);
}
