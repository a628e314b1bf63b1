#include "uCliSession.h"

#include "uCliOutput.h"
#include "uCliTexts.h"
#include "uLangIniObj.h"
#include "uTextFormat.h"

#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace {

QString Canonical(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Whether the port exists but this user may not read and write it.
bool PermissionDenied(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(Canonical(path));
    return ::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES;
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

void PrintMessage(const QString &text)
{
    if (ICliOutputSink *sink = ThreadOutputSink()) {
        sink->Message(text.toUtf8());
        return;
    }
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

TCliSession::TCliSession(const TCliTexts &texts, QString port, bool fastReplies, std::unique_ptr<BridgeLibrary> bridges)
    : m_texts(texts), m_port(std::move(port))
{
    // Only this run's own port matters: its loss is reported by the port itself. The window's
    // watch over every device would end an exchange when any other device goes.
    m_driver = std::make_unique<TExchangeDriver>(&m_host, std::move(bridges), nullptr, /*watchDevices=*/false);
    m_driver->FastReplies = fastReplies;
    m_driver->PublishModel = false; // nothing here reads it, and several sessions may run at once
    m_host.Setup.Driver = m_driver.get();
}

TCliSession::~TCliSession()
{
    // Like leaving the window: the exchange ends and the port closes, with no Disconnect.
    m_driver->AbortExchange();
    m_driver->ComPort1.Close();
}

QStringList TCliSession::TakeMessages()
{
    QStringList messages;
    messages.swap(m_host.Messages);
    return messages;
}

int TCliSession::Open()
{
    QStringList ports;
    for (const BridgeLibrary::Bridge &bridge : m_driver->Bridges().Enumerate())
        ports << bridge.PortPath;
    if (ports.isEmpty()) {
        PrintMessage(CliLang().devNotExist);
        return exUnavailable;
    }
    QString chosen;
    if (!m_port.isEmpty()) {
        for (const QString &port : ports)
            if (port == m_port || Canonical(port) == Canonical(m_port))
                chosen = port;
        if (chosen.isEmpty()) {
            PrintMessage(FormatText(m_texts.notALogger, {m_port}) + QLatin1Char('\n') + ports.join(QLatin1Char('\n')));
            return exUnavailable;
        }
    } else if (ports.size() > 1) {
        PrintMessage(m_texts.severalLoggers + QLatin1Char('\n') + ports.join(QLatin1Char('\n')));
        return exUsage;
    } else {
        chosen = ports.front();
    }
    if (PermissionDenied(chosen)) {
        PrintMessage(FormatText(m_texts.noPermission, {chosen}));
        return exNoPerm;
    }
    m_host.PortChoice = chosen;

    m_driver->actConnExecute();
    if (m_driver->DeviceCount == 0) { // gone since it was listed
        PrintMessage(CliLang().devNotExist);
        return exUnavailable;
    }
    if (!m_driver->ComPort1.IsOpen() || m_driver->Cmd.PendingKind != pkConnect)
        return PortFailure();
    return Wait(pkReadInfo);
}

int TCliSession::PortFailure()
{
    const QString port = m_driver->PortName.isEmpty() ? m_host.PortChoice : m_driver->PortName;
    if (!m_driver->IsPortPresent(port)) {
        PrintMessage(FormatText(m_texts.portGone, {port}));
        return exIoErr;
    }
    if (PermissionDenied(port)) {
        PrintMessage(FormatText(m_texts.noPermission, {port}));
        return exNoPerm;
    }
    // The window's message, on one line.
    const QString why = TakeMessages().join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    PrintMessage(FormatText(m_texts.cannotOpenPort, {port, why}));
    return exIoErr;
}

int TCliSession::Exchange(int kind, const std::function<bool()> &send)
{
    if (!send())
        return PortFailure();
    return Wait(kind);
}

int TCliSession::Wait(int kind)
{
    QEventLoop loop;
    int result = exOk;
    auto finish = [&](int code) {
        result = code;
        loop.exit();
    };
    QObject context;
    connect(m_driver.get(), &TExchangeDriver::ReplyHandled, &context, [&](int handled, bool accepted) {
        if (accepted) {
            if (handled == kind)
                finish(exOk);
            return;
        }
        // The driver sent the request again: its reply decides.
        if (m_driver->tmr1.isActive())
            return;
        if (!m_driver->IsPortPresent(m_driver->PortName)) {
            PrintMessage(FormatText(m_texts.portGone, {m_driver->PortName}));
            finish(exIoErr);
        } else if (m_driver->RxBuffer.isEmpty()) {
            PrintMessage(m_texts.noAnswer);
            finish(exTempFail);
        } else if (TComPortCmd::IsRefusal(m_driver->RxBuffer)) {
            // Understood and declined: not a damaged reply, and asking again changes nothing.
            PrintMessage(m_texts.refused);
            finish(exRefused);
        } else {
            PrintMessage(m_texts.badReply);
            finish(exDataErr);
        }
    });
    auto lost = [&] {
        PrintMessage(FormatText(m_texts.portGone, {m_driver->PortName}));
        finish(exIoErr);
    };
    connect(&m_driver->ComPort1, &TSerialComPort::Exception, &context, lost);
    loop.exec();
    return result;
}
