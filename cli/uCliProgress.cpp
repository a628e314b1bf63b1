#include "uCliProgress.h"

#include "uCliOutput.h"

#include <QString>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

TProgressBar::TProgressBar()
{
#ifdef Q_OS_UNIX
    m_enabled = ::isatty(STDERR_FILENO) == 1;
    m_sink = ThreadOutputSink();
#endif
    m_clock.start();
}

void TProgressBar::Update(qint64 received, qint64 total)
{
    if (!m_enabled)
        return;
    const qint64 now = m_clock.elapsed();
    if (m_firstByteMs < 0 && received > 0)
        m_firstByteMs = now;
    m_received = received;
    m_total = total;
    // Redrawing after every chunk would cost more than the chunks do.
    if (now - m_lastDrawMs < 100 && (total == 0 || received < total))
        return;
    m_lastDrawMs = now;
    Draw(received, total);
}

void TProgressBar::Draw(qint64 received, qint64 total)
{
    constexpr int kWidth = 30;
    const double seconds = m_firstByteMs >= 0 ? (m_clock.elapsed() - m_firstByteMs) / 1000.0 : 0;
    const double rate = seconds > 0.05 ? received / seconds : 0;
    QString line;
    if (total > 0) {
        const double part = std::min(1.0, static_cast<double>(received) / total);
        const int filled = static_cast<int>(part * kWidth);
        line = QStringLiteral("%1% [%2%3] %4/%5 bytes")
                   .arg(static_cast<int>(part * 100), 3)
                   .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('.')))
                   .arg(received)
                   .arg(total);
    } else {
        line = QStringLiteral("%1 bytes").arg(received);
    }
    if (rate > 0)
        line += QStringLiteral("  %1 kB/s").arg(rate / 1000.0, 0, 'f', 1);
    if (rate > 0 && total > received) {
        const qint64 left = static_cast<qint64>((total - received) / rate + 0.5);
        line += QStringLiteral("  %1:%2 left").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
    }
    m_drawn = true;
    if (m_sink) { // one line of a board of bars, one per logger
        m_sink->Progress(line.toUtf8());
        return;
    }
    const QByteArray bytes = "\r" + line.toUtf8() + "\x1b[K";
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    m_drawn = true;
}

void TProgressBar::Finish()
{
    if (!m_enabled || !m_drawn)
        return;
    Draw(m_received, m_total);
    m_drawn = false;
    if (m_sink) {
        m_sink->Progress(QByteArray());
        return;
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
    m_drawn = false;
}
