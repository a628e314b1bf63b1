// Port discovery and connection: finding the bridge, opening its port, the connection state
// shown in the window, and what an unplugged device does to the link.
#include "uExchangeDriver.h"

#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QCoreApplication>

#include <tuple>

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

// Closes any open port, asks the bridge library how many bridges there are and resolves a port
// name for each. It then opens a single bridge directly or lets the user pick among several. A
// failed count or a count of zero shows devNotExist and leaves the port closed.
void TExchangeDriver::actConnExecute()
{
    // This flag is set after a device was pulled out while linked; connecting then does nothing.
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
    // seen.count(ids) is how many earlier bridges had the same vid, pid and serial, so two
    // identical bridges are looked up with 0 and then 1 and can resolve to different ports.
    QList<std::tuple<uint16_t, uint16_t, QByteArray>> seen; // ids met so far, to tell twins apart
    for (uint32_t i = 0; i < DeviceCount; ++i) {
        QByteArray serial;
        uint16_t vid = 0, pid = 0;
        BridgeLibrary::Handle handle = -1;
        // A bridge that fails to open is still looked up, with vid and pid 0 and an empty serial;
        // the pid is read only when the vid was.
        if (m_bridges->Open(i, &handle) == BridgeLibrary::Success) {
            if (m_bridges->GetDeviceVid(handle, &vid) == BridgeLibrary::Success)
                m_bridges->GetDevicePid(handle, &pid);
            uint8_t length = 0;
            if (m_bridges->GetDeviceSerialNumber(handle, &serial, &length) != BridgeLibrary::Success)
                serial.clear();
            m_bridges->Close(handle);
        }
        const auto ids = std::make_tuple(vid, pid, serial);
        PortName = m_bridges->FindBridgePort(vid, pid, QString::fromLatin1(serial), static_cast<int>(seen.count(ids)));
        seen << ids;
        // Each pass overwrites PortName, so with one device it ends up holding that device's port.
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
        // A cancelled choice leaves no port name and opens nothing.
        PortName.clear();
    }
}

// Needs PortName to be set. It checks that the bridge still has that port, opens the port unless
// it is already open, points the command set at it and sends Connect. True means the port is open,
// not that the logger answered.
bool TExchangeDriver::OpenLink()
{
    if (!IsPortPresent(PortName)) {
        ShowPortError();
        return false;
    }
    if (!ComPort1.IsOpen() && !ComPort1.Open(PortName)) {
        // The classic words, then why: another program holding the port is the common case.
        QString text = QStringLiteral("Open Com port Error!");
        if (ComPort1.OpenFailedInUse() && !Lang().portInUse.isEmpty())
            text += QLatin1Char('\n') + Lang().portInUse;
        if (!ComPort1.OpenErrorText().isEmpty())
            text += QStringLiteral("\n(%1)").arg(ComPort1.OpenErrorText());
        m_host->ShowMessageBox(text, false);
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
    // Connect stays disabled after an unplug even though the link is down; Connect and Disconnect
    // are never visible together.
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
    // Only an unplug while linked matters; one while unlinked changes nothing and shows no
    // message.
    if (!Linked)
        return;
    // The reply timer stops first, so no half-received reply is dispatched while the modal
    // message is up; a download in progress releases its status window and the actions.
    DropExchange();
    EndDownload();
    AbandonFactory();
    Linked = false;
    // From here on, actConnExecute returns at once and LinkActions keeps Connect disabled,
    // matching the message that asks for a restart.
    ConnectDisabled = true;
    RefreshLinkActions();
    const QString text =
        LangText("Equipment has been pulled out, the program does not close properly, please restart the program",
                 "设备已断开,程序未正常关闭,请重新启动程序", "設備已断开,程式未正常關閉,請重新開启程式");
    if (!text.isNull())
        m_host->ShowMessageBox(text, true);
}
