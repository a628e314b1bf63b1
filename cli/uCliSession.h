#pragma once

#include "uCliExit.h"
#include "uCliOutput.h"
#include "uCliHost.h"
#include "uExchangeDriver.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>

class TCliTexts;
struct TCliContext;
class TExchangeTrace;

// One run of the command line against one logger: finds its port, opens it, connects, and runs
// requests one at a time through the exchange driver, each to its end: the reply accepted, or
// given up after the driver's resend. Failures come back as exit codes, their message already
// written to stderr.
class TCliSession : public QObject
{
    Q_OBJECT
public:
    // The port is what --port named (empty: the only logger present); --verbose traces every
    // request and reply on stderr.
    explicit TCliSession(const TCliContext &ctx, std::unique_ptr<BridgeLibrary> bridges = nullptr);
    ~TCliSession() override;

    // Finds the logger, opens its port and runs Connect and ReadInfo.
    int Open();
    // Runs `send` (which answers whether a request went out) and waits until the reply of kind
    // `kind` is accepted or the driver gives up.
    int Exchange(int kind, const std::function<bool()> &send);

    TExchangeDriver &Driver() { return *m_driver; }
    THeadlessHost &Host() { return m_host; }
    // The messages of the driver since the last call (success texts, CmdFail).
    QStringList TakeMessages();
    // The last request written to the port, as it went out.
    const QByteArray &LastFrame() const { return m_lastFrame; }
    // The port of this session and the logger's name, which every document about a logger
    // starts with.
    QJsonObject Head() const;

private:
    int Wait(int kind);
    int PortFailure();

    const TCliTexts &m_texts;
    QString m_port;
    THeadlessHost m_host;
    std::unique_ptr<TExchangeDriver> m_driver;
    std::unique_ptr<TExchangeTrace> m_trace;
    QByteArray m_lastFrame;
};
