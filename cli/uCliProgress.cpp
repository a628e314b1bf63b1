/*
 * Draws a one-line download progress on stderr. The constructor decides once whether to draw at
 * all and whether the erase-line escape can be used. Update stores the latest figures and draws at
 * most every 100 ms, but always at once when the total is reached. Draw measures the rate from the
 * first received byte and asks the static Line for the fullest variant that fits the terminal.
 * Finish redraws the last figures and ends the line.
 */
#include "uCliProgress.h"

#include "uCliCommands.h"
#include "uCliTexts.h"

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// The terminal's width: what the terminal says, else COLUMNS, else 80.
int TerminalColumns()
{
#ifdef Q_OS_UNIX
    winsize size{};
    // Asks stderr, the stream the bar is drawn on.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 80;
}

// Columns a text takes: the Chinese words of the progress take two each.
int Columns(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

} // namespace

TProgressBar::TProgressBar(const TCliContext &ctx)
    : m_bytesWord(ctx.Texts.progressBytes), m_leftWord(ctx.Texts.progressLeft)
{
    bool terminal = false;
#ifdef Q_OS_UNIX
    terminal = ::isatty(STDERR_FILENO) == 1;
#endif
    // An explicit --progress or --no-progress wins; otherwise the bar is drawn only on a terminal
    // without --quiet.
    m_enabled = ctx.Args.Progress ? *ctx.Args.Progress : terminal && !ctx.Args.Quiet;
    m_escapes = terminal && qgetenv("TERM") != "dumb";
    m_clock.start();
}

void TProgressBar::Update(qint64 received, qint64 total)
{
    if (!m_enabled)
        return;
    const qint64 now = m_clock.elapsed();
    // The rate clock starts at the first byte, so waiting for the reply does not lower the rate.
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

QString TProgressBar::Line(qint64 received, qint64 total, double rate, int columns, const QString &bytesWord,
                           const QString &leftWord)
{
    const int room = std::max(1, columns - 1); // the last column would wrap on some terminals
    QString figures = total > 0 ? QStringLiteral("%1/%2 %3").arg(received).arg(total).arg(bytesWord)
                                : QStringLiteral("%1 %2").arg(received).arg(bytesWord);
    QString speed, left;
    if (rate > 0)
        speed = QStringLiteral("  %1 kB/s").arg(rate / 1000.0, 0, 'f', 1);
    if (rate > 0 && total > received) {
        // Rounded to the nearest second: 60000 bytes left at 20000 B/s gives 3 s, shown as "0:03".
        const qint64 seconds = static_cast<qint64>((total - received) / rate + 0.5);
        left = QStringLiteral("  %1:%2 %3").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')).arg(leftWord);
    }
    if (total <= 0) {
        for (const QString &candidate : {figures + speed, figures})
            if (Columns(candidate) <= room)
                return candidate;
        return QString::number(received).left(room);
    }
    // Clamped so that more bytes than announced still shows 100% and a full bar.
    const double part = std::min(1.0, static_cast<double>(received) / total);
    const QString percent = QStringLiteral("%1%").arg(static_cast<int>(part * 100), 3);
    // The first that fits: the bar with everything, then without the time left, without the
    // rate, then the figures without the bar, then the percentage alone.
    for (const QString &tail : {figures + speed + left, figures + speed, figures}) {
        // The 4 columns are " [" and "] " around the bar. With 80 columns (room 79), a 4-column
        // percent and a 40-column tail give 31, which is capped at 30.
        const int barWidth = std::min(30, room - Columns(percent) - Columns(tail) - 4);
        if (barWidth >= 10) {
            // Truncated: 40% of 30 gives 12 '#' and 18 '.'.
            const int filled = static_cast<int>(part * barWidth);
            return percent + QStringLiteral(" [") + QString(filled, QLatin1Char('#')) +
                   QString(barWidth - filled, QLatin1Char('.')) + QStringLiteral("] ") + tail;
        }
    }
    if (Columns(percent + QLatin1Char(' ') + figures) <= room)
        return percent + QLatin1Char(' ') + figures;
    // trimmed drops the padding of the three-digit percent field.
    return percent.trimmed().left(room);
}

void TProgressBar::Draw(qint64 received, qint64 total)
{
    const double seconds = m_firstByteMs >= 0 ? (m_clock.elapsed() - m_firstByteMs) / 1000.0 : 0;
    // For the first 50 ms after the first byte the rate is 0, so the speed and the time left are
    // left out.
    const double rate = seconds > 0.05 ? received / seconds : 0;
    const QString line = Line(received, total, rate, TerminalColumns(), m_bytesWord, m_leftWord);
    const int width = Columns(line);
    QByteArray bytes = "\r" + line.toUtf8();
    if (m_escapes)
        bytes += "\x1b[K";
    else if (width < m_lastWidth)
        bytes += QByteArray(m_lastWidth - width, ' '); // what the longer line before left over
    m_lastWidth = width;
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    m_drawn = true;
}

void TProgressBar::Finish()
{
    if (!m_enabled || !m_drawn)
        return;
    // Redraws the last stored figures, which a throttled Update may not have drawn.
    Draw(m_received, m_total);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // Reset so that a second Finish writes no extra newline.
    m_drawn = false;
}
