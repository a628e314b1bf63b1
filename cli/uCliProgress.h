#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

struct TCliContext;

// The download's progress on stderr: bytes received of the announced total, the rate and the
// time left, redrawn in place at most ten times a second, never wider than the terminal (the
// bar shrinks first, then the rate and the time left go). By default it draws only when stderr
// is a terminal and --quiet is not given; --progress and --no-progress decide otherwise. On a
// terminal that knows no escape sequences (TERM=dumb) or off a terminal, the line is redrawn
// with a carriage return and spaces only.
class TProgressBar
{
public:
    explicit TProgressBar(const TCliContext &ctx);
    bool Enabled() const { return m_enabled; }
    // `total` is 0 while the reply has not announced its length yet.
    void Update(qint64 received, qint64 total);
    // Ends the line (when anything was drawn).
    void Finish();

    // The line for the figures given, at most `columns` wide (tested without a terminal).
    static QString Line(qint64 received, qint64 total, double rate, int columns, const QString &bytesWord,
                        const QString &leftWord);

private:
    void Draw(qint64 received, qint64 total);

    bool m_enabled = false;
    bool m_escapes = false;
    bool m_drawn = false;
    int m_lastWidth = 0;
    QString m_bytesWord, m_leftWord;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1000;
    qint64 m_firstByteMs = -1;
    qint64 m_received = 0;
    qint64 m_total = 0;
};
