#pragma once

#include "uLoggerModel.h"
#include "uSimOptions.h"

#include <QByteArray>
#include <QString>

#include <deque>

// Serves one LoggerModel on a pseudo-terminal: the program reading the device node sees a
// logger behind a serial bridge. Replies are paced at the line speed, and nothing is written
// while no one holds the device node open, so a later opener never reads a stale reply.
class TPtyServer
{
public:
    TPtyServer(LoggerModel &model, const TSimOptions &options);
    ~TPtyServer();
    TPtyServer(const TPtyServer &) = delete;
    TPtyServer &operator=(const TPtyServer &) = delete;

    // Makes the pseudo-terminal and the link and prints "LINK <path>"; false with `error` set
    // when either fails.
    bool Open(QString &error);
    // Serves until a signal, "quit" or an unplug; returns the exit status.
    int Run();
    QString SlavePath() const { return m_slavePath; }

private:
    struct TChunk
    {
        QByteArray Bytes;
        int DelayMs; // after the previous chunk has left the line, or after the request
        bool UnplugAfter;
        bool LastOfReply = false;
    };

    void ReadRequests(int64_t now);
    void ClientGone();
    void WriteDue(int64_t now);
    void StartHead(int64_t base);
    int64_t NextWakeNs(int64_t now) const;
    void HandleCommand(const QByteArray &line);
    bool Plug(QString &error);
    void Unplug();
    void RemoveLink();

    LoggerModel &m_model;
    const TSimOptions &m_options;
    int m_master = -1;
    int m_signalPipe[2] = {-1, -1};
    QString m_slavePath;
    bool m_linkMade = false;
    bool m_clientOpen = false;
    bool m_stdinOpen = true;
    QByteArray m_stdinLine;
    bool m_quit = false;
    bool m_unplugged = false;

    std::deque<TChunk> m_queue;
    int64_t m_headStartNs = 0; // when the head chunk's first byte may go (pacing anchor)
    qsizetype m_headSent = 0;
    bool m_headStarted = false;
    bool m_waitWritable = false;
    int64_t m_unplugAtNs = -1;
    int64_t m_replyFirstNs = -1; // when the first byte of the reply on its way was written
    qsizetype m_replyBytes = 0;  // bytes of that reply written so far
    int64_t m_replugAtNs = -1;
};
