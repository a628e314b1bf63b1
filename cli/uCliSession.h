#pragma once

#include "uCliExit.h"
#include "uCliHost.h"
#include "uExchangeDriver.h"

#include <QObject>

#include <functional>
#include <memory>

class TCliTexts;

// One run of the command line against one logger: finds its port, opens it, connects, and runs
// requests one at a time through the exchange driver, each to its end: the reply accepted, or
// given up after the driver's resend. Failures come back as exit codes, their message already
// written to stderr.
class TCliSession : public QObject
{
    Q_OBJECT
public:
    // `port` is what --port named (empty: the only logger present); `fastReplies` takes each
    // reply as soon as it is a complete frame (off: --strict-timing, 800 ms of silence).
    TCliSession(const TCliTexts &texts, QString port, bool fastReplies = true,
                std::unique_ptr<BridgeLibrary> bridges = nullptr);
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

private:
    int Wait(int kind);
    int PortFailure();

    const TCliTexts &m_texts;
    QString m_port;
    THeadlessHost m_host;
    std::unique_ptr<TExchangeDriver> m_driver;
};

// Writes a message line to stderr (UTF-8).
void PrintMessage(const QString &text);
