#pragma once

#include "uBridgeLibrary.h"
#include "uComPortBasic.h"
#include "uDeviceWatcher.h"
#include "uExchangeHost.h"
#include "uSerialComPort.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class TLangIniObj;

// The exchange with the logger: turns user actions into requests, collects the reply bytes
// until 800 ms of silence, hands the reply to the right decoder, resends once on failure,
// reports the outcome and chains follow-up requests (Connect then ReadInfo, the download, the
// factory sequence). It also finds the bridge, opens its port and watches for unplugging.
//
// It owns the port, the timers, the link flags and the command set, and reaches the windows
// only through IExchangeHost.
class TExchangeDriver : public QObject
{
    Q_OBJECT
public:
    explicit TExchangeDriver(IExchangeHost *host, std::unique_ptr<BridgeLibrary> bridges = nullptr,
                             QObject *parent = nullptr);
    ~TExchangeDriver() override;

    // --- link state --------------------------------------------------------------------------
    bool Linked = false;
    bool Ready = false;   // no SyncTime reply is awaited
    int32_t Attempts = 0; // sends of the request in progress
    QByteArray RxBuffer;  // bytes received since the last request
    int32_t RxTotal = 0;  // bytes received during a download
    bool LastOk = false;
    bool Announce = true; // success messages are shown (false while the factory sequence runs)
    QString PortName;
    uint32_t DeviceCount = 0;
    bool FactoryBuild = false;
    // Set once a device was pulled out while linked: connecting again needs a restart.
    bool ConnectDisabled = false;

    TComPortCmd Cmd;
    TSerialComPort ComPort1;
    QTimer tmr1;                               // reply timer, 800 ms after the last received chunk
    QTimer tmr2, tmr3, tmr4, tmr5, tmr6, tmr7; // factory sequence steps, 1000 ms
    // Told every chunk read from the port, also those no request awaits (a trace of the
    // exchange); changes nothing.
    std::function<void(const QByteArray &chunk)> ChunkReceived;

    BridgeLibrary &Bridges() { return *m_bridges; }
    TDeviceWatcher &Watcher() { return m_watcher; }

    // --- request routines (the setup dialog, the calibration window and the actions call
    // these). Each answers whether it sent the request. ------------------------------------
    bool SendConnect();
    bool SendReadInfo();
    bool SendSyncTime();
    bool SendReadOffset();
    bool SendWriteUserOffset(double temp, double humi, double press);
    bool SendWriteFactoryOffset(double temp, double humi, double press);
    bool SendWriteInfo(const QString &name, const QString &logInterval, int loopRecord, int startMode,
                       const QString &delay, const QString &ch1High, const QString &ch1Low, const QString &ch2High,
                       const QString &ch2Low);
    bool SendDeleteData();
    bool SendDownloadData();
    bool SendRestoreDefaults();
    bool SendDisconnect();
    bool StartFactorySequence();
    // Ends the exchange in progress without a decode (the program is closing): the reply timer
    // stops, a download releases its status window and the actions, the factory sequence ends.
    void AbortExchange();
    bool FactorySequenceRunning() const { return m_factoryStep != FactoryIdle; }

    // --- actions whose bodies belong to the link -------------------------------------------
    void actConnExecute();
    void actDownLoadExecute();
    void actDisConnExecute();
    void actDeleteExecute();
    void actRestoryFactExecute();

    // --- port discovery -----------------------------------------------------------------------
    bool IsPortPresent(const QString &name) const;
    void ShowPortError();
    bool OpenLink();
    // The link-dependent actions as the link state makes them; applied through the host.
    TLinkActions LinkActions() const;
    void RefreshLinkActions();
    // The program's caption from the language file (without the port).
    QString ProgramCaption() const;

    // --- events (public so the windows and tests can drive them) ---------------------------
    void ComPort1RxChar();
    void ComPort1Exception();
    void tmr1Timer();
    void OnDeviceRemoved();

signals:
    // After every dispatcher run: which kind was handled and whether its reply was accepted.
    void ReplyHandled(int kind, bool accepted);
    void FactorySequenceEnded(bool completed);

private:
    enum FactoryStep {
        FactoryIdle,
        FactoryRestore,
        FactoryRelink,
        FactoryDelete,
        FactoryRead,
        FactoryWriteInfo,
        FactorySyncTime,
        FactoryFinalRead
    };

    // The common steps of every routine that sends: busy cursor (when asked), clear the
    // receive buffer, write the request, start the reply timer, count the attempt.
    template <typename Request> bool Send(bool busy, Request &&request);
    bool Guard(bool needReady = false);
    void Dispatch();
    void Accepted(int kind);
    void Rejected(int kind);
    void GiveUp(int kind);
    // The texts of the language file of this run.
    static const TLangIniObj &Lang();
    void Tell(const QString &text);
    void DownloadAccepted();
    // Releases the status window and the suspended actions of a download in progress.
    void EndDownload();
    // Runs follow-up requests (resends, chained requests) as part of the exchange being handled.
    template <typename Fn> void Chain(Fn &&fn);

    void FactoryTick(QTimer &timer);
    void FactoryAdvance(FactoryStep next, QTimer &from, QTimer *to);
    void AbandonFactory();
    // Runs `press` as a step of the factory sequence and answers whether it sent a request.
    template <typename Press> bool FactorySend(Press &&press);

    void OnAfterOpen();
    void OnAfterClose();

    IExchangeHost *m_host;
    std::unique_ptr<BridgeLibrary> m_bridges;
    TDeviceWatcher m_watcher;

    // Who started the exchange in progress: the factory sequence owns the requests its steps
    // send, their resends and what their replies chain; a request started any other way takes
    // the exchange over and ends the sequence.
    bool m_factoryOwned = false;
    bool m_factorySending = false;
    bool m_dispatching = false;
    bool m_factoryAccepted = false;
    int m_factoryExpect = pkNone;
    FactoryStep m_factoryStep = FactoryIdle;
    uint64_t m_sent = 0; // requests written so far
    bool m_downloadActive = false;
    // A reply is awaited: set when a request goes out, cleared once its reply was handled or
    // the exchange ended. Bytes arriving while it is clear belong to no request.
    bool m_awaitingReply = false;
    QElapsedTimer m_lastByte; // when the last chunk of the reply arrived
};
