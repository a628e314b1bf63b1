/*
 * Finds the logger's serial port among the bridges the driver lists, opens it through the exchange
 * driver, and waits in a local event loop for each reply, turning each outcome into an exit code
 * with its message already printed. TCliSession owns the driver and hooks its frame-sent and chunk
 * callbacks, so the last request is kept and, with --verbose, TExchangeTrace writes each request
 * and its gathered reply in hex on stderr. Open connects and reads the device info, and Exchange
 * sends later requests. Both end in Wait, which returns when the asked reply is accepted, the
 * driver gives up, or the port raises an exception.
 */
#include "uCliSession.h"

#include "uCliCommands.h"
#include "uCliTexts.h"
#include "uLangIniObj.h"
#include "uTextFormat.h"

#include <QElapsedTimer>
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
    // canonicalFilePath resolves links and relative parts but is empty for a path that does not
    // exist. The path as given is then kept, so comparisons still work.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Whether the port exists but this user may not read and write it.
bool PermissionDenied(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(Canonical(path));
    // access fails with EACCES only for a permission problem; a missing file gives ENOENT and
    // yields false, so a vanished port is not reported as a permission fault.
    return ::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES;
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

// --verbose: every request and every reply in hex on stderr, with the time since the session
// began and the time the reply took. A reply is written whole once it is handled (or the next
// request goes out), however many chunks it came in.
class TExchangeTrace
{
public:
    TExchangeTrace() { m_clock.start(); }
    ~TExchangeTrace() { FlushReply(); }

    void Sent(const QByteArray &frame)
    {
        // A reply that was never handled is printed before the next request line, so the trace
        // stays in the order things happened.
        FlushReply();
        m_sentMs = m_clock.nsecsElapsed() / 1e6;
        Write(QStringLiteral("-> %1 ms  request  %2").arg(m_sentMs, 9, 'f', 1).arg(Hex(frame)));
    }

    void Received(const QByteArray &chunk)
    {
        // Only the first chunk since the last flush sets m_firstMs, while every chunk moves
        // m_lastMs.
        if (m_reply.isEmpty())
            m_firstMs = m_clock.nsecsElapsed() / 1e6;
        m_reply += chunk;
        m_lastMs = m_clock.nsecsElapsed() / 1e6;
    }

    void FlushReply()
    {
        if (m_reply.isEmpty())
            return;
        // Example: request sent at 100.0 ms, chunks at 130.5 and 152.0 ms gives a line stamped
        // 152.0 with "first after 30.5 ms, last after 52.0 ms".
        Write(QStringLiteral("<- %1 ms  reply    %2 bytes, first after %3 ms, last after %4 ms  %5")
                  .arg(m_lastMs, 9, 'f', 1)
                  .arg(m_reply.size())
                  .arg(m_firstMs - m_sentMs, 0, 'f', 1)
                  .arg(m_lastMs - m_sentMs, 0, 'f', 1)
                  .arg(Hex(m_reply)));
        m_reply.clear();
    }

private:
    static QString Hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }
    static void Write(const QString &line)
    {
        const QByteArray bytes = line.toLatin1() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }

    QElapsedTimer m_clock;
    QByteArray m_reply;
    double m_sentMs = 0, m_firstMs = 0, m_lastMs = 0;
};

TCliSession::TCliSession(const TCliContext &ctx, std::unique_ptr<BridgeLibrary> bridges)
    : m_texts(ctx.Texts), m_port(ctx.Args.Port)
{
    // The driver keeps a pointer to m_host, which is declared before m_driver, so the host is
    // built before the driver and outlives it.
    m_driver = std::make_unique<TExchangeDriver>(&m_host, std::move(bridges));
    m_host.Setup.Driver = m_driver.get();
    if (ctx.Args.Verbose) {
        m_trace = std::make_unique<TExchangeTrace>();
        // These hooks exist only with --verbose, since m_trace is null otherwise.
        m_driver->ChunkReceived = [this](const QByteArray &chunk) { m_trace->Received(chunk); };
        connect(m_driver.get(), &TExchangeDriver::ReplyHandled, this, [this] { m_trace->FlushReply(); });
    }
    // Always installed, so LastFrame is kept even without tracing; m_trace is checked because it
    // may be null.
    m_driver->Cmd.FrameSent = [this](const QByteArray &frame) {
        m_lastFrame = frame;
        if (m_trace)
            m_trace->Sent(frame);
    };
    // Only this run's own port matters: its loss is reported by the port itself. The window's
    // watch over every device would end an exchange when any other device goes.
    m_driver->Watcher().Stop();
}

TCliSession::~TCliSession()
{
    // Like leaving the window: the exchange ends and the port closes, with no Disconnect.
    m_driver->AbortExchange();
    m_driver->ComPort1.Close();
    // Destroying the trace flushes any reply gathered before the close; the callbacks, which
    // capture this, are then cleared so the driver cannot call back into this session.
    m_trace.reset();
    m_driver->Cmd.FrameSent = nullptr;
    m_driver->ChunkReceived = nullptr;
}

QJsonObject TCliSession::Head() const
{
    // PortName is empty until the driver has opened a port; until then the port chosen by Open
    // stands in.
    return QJsonObject{{"port", m_driver->PortName.isEmpty() ? m_host.PortChoice : m_driver->PortName},
                       {"logger", m_driver->Cmd.DeviceInfo.DeviceName}};
}

QStringList TCliSession::TakeMessages()
{
    QStringList messages;
    // The swap leaves the host's list empty, so each message is returned once.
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
        // Exact and canonical comparison both count, so a link to the device and the device itself
        // match; if several match, the last one wins.
        for (const QString &port : ports)
            if (port == m_port || Canonical(port) == Canonical(m_port))
                chosen = port;
        if (chosen.isEmpty()) {
            PrintMessage(FormatText(m_texts.notALogger, {m_port}) + QLatin1Char('\n') + ports.join(QLatin1Char('\n')));
            return exUnavailable;
        }
    } else if (ports.size() > 1) {
        // Several loggers and no --port is a usage error that lists them all.
        PrintMessage(m_texts.severalLoggers + QLatin1Char('\n') + ports.join(QLatin1Char('\n')));
        return exUsage;
    } else {
        chosen = ports.front();
    }
    // Checked before connecting, so a permission problem gets its own text and exNoPerm rather
    // than a generic open failure.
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
    // An unopened port, or a pending request other than Connect, means the connect request never
    // went out.
    if (!m_driver->ComPort1.IsOpen() || m_driver->Cmd.PendingKind != pkConnect)
        return PortFailure();
    // Waiting for ReadInfo also covers Connect, because Wait keeps running through accepted
    // replies of other kinds.
    return Wait(pkReadInfo);
}

int TCliSession::PortFailure()
{
    // Order: a port that is gone gives exIoErr, then a permission problem gives exNoPerm, and
    // anything else gives cannotOpenPort with the driver's messages joined.
    const QString port = m_driver->PortName.isEmpty() ? m_host.PortChoice : m_driver->PortName;
    if (!m_driver->IsPortPresent(port)) {
        PrintMessage(FormatText(m_texts.portGone, {port}));
        return exIoErr;
    }
    if (PermissionDenied(port)) {
        PrintMessage(FormatText(m_texts.noPermission, {port}));
        return exNoPerm;
    }
    PrintMessage(FormatText(m_texts.cannotOpenPort, {port, TakeMessages().join(QLatin1Char(' '))}));
    return exIoErr;
}

int TCliSession::Exchange(int kind, const std::function<bool()> &send)
{
    // send returns false when no request went out, which is treated like a port that failed.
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
    // Both handlers capture locals by reference; destroying context at return disconnects them, so
    // no later signal reaches this finished frame.
    QObject context;
    connect(m_driver.get(), &TExchangeDriver::ReplyHandled, &context, [&](int handled, bool accepted) {
        if (accepted) {
            // An accepted reply of another kind, such as Connect while waiting for ReadInfo, keeps
            // the loop running.
            if (handled == kind)
                finish(exOk);
            return;
        }
        // The driver sent the request again: its reply decides.
        if (m_driver->tmr1.isActive())
            return;
        // A rejected reply is judged in this order: a lost port gives exIoErr, silence gives
        // exTempFail, and bytes that failed their check give exDataErr.
        if (!m_driver->IsPortPresent(m_driver->PortName)) {
            PrintMessage(FormatText(m_texts.portGone, {m_driver->PortName}));
            finish(exIoErr);
        } else if (m_driver->RxBuffer.isEmpty()) {
            PrintMessage(m_texts.noAnswer);
            finish(exTempFail);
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
