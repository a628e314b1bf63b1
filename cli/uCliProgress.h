#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// The download's progress on stderr: bytes received of the announced total, the rate and the
// time left, redrawn in place at most ten times a second. It draws only when stderr is a
// terminal; otherwise it stays silent.
class TProgressBar
{
public:
    TProgressBar();
    bool Enabled() const { return m_enabled; }
    // `total` is 0 while the reply has not announced its length yet.
    void Update(qint64 received, qint64 total);
    // Ends the line (when anything was drawn).
    void Finish();

private:
    void Draw(qint64 received, qint64 total);

    bool m_enabled = false;
    class ICliOutputSink *m_sink = nullptr; // several loggers at once: the bar is one line of theirs
    bool m_drawn = false;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1000;
    qint64 m_firstByteMs = -1;
    qint64 m_received = 0;
    qint64 m_total = 0;
};
