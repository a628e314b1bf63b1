#include "uPtyServer.h"

#include "uLinePace.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int64_t kNsPerMs = 1000000;
// While no one holds the device node open the master reports a hang-up at every poll, so it is
// looked at on this period instead.
constexpr int64_t kIdleCheckNs = 20 * kNsPerMs;
// A paced writer keeps an absolute schedule: one that fell behind (a busy machine) catches up
// in packets of at most this many bytes, as a USB bridge delivers them, so the line keeps its
// rate on average.
constexpr qsizetype kMaxBurst = 64;
// Bytes written together when pacing, so the loop wakes about every 1.4 ms at 115 200 baud.
constexpr qsizetype kPaceBatch = 16;
// Time given to the reader to take the last bytes before a pulled cable discards them.
constexpr int64_t kUnplugSettleNs = 200 * kNsPerMs;

int g_signalWrite = -1;

void OnSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = write(g_signalWrite, &b, 1);
}

int64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool MakeRaw(int fd)
{
    termios t;
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

QString SysError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), strerror(errno));
}

void PrintLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

TPtyServer::TPtyServer(LoggerModel &model, const TSimOptions &options) : m_model(model), m_options(options) {}

TPtyServer::~TPtyServer()
{
    RemoveLink();
    if (m_master >= 0)
        close(m_master);
    for (int fd : m_signalPipe)
        if (fd >= 0)
            close(fd);
}

bool TPtyServer::Open(QString &error)
{
    if (pipe2(m_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = SysError("pipe");
        return false;
    }
    g_signalWrite = m_signalPipe[1];
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Started in the background of a shell, a read of the terminal must fail rather than stop us.
    std::signal(SIGTTIN, SIG_IGN);
    return Plug(error);
}

bool TPtyServer::Plug(QString &error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        error = SysError("posix_openpt");
        return false;
    }
    const char *slave = ptsname(m_master);
    if (!slave) {
        error = SysError("ptsname");
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(slave);
    // Raw on both sides: the line discipline must neither echo a request back nor hold bytes
    // until a line ends.
    if (!MakeRaw(m_master)) {
        error = SysError("tcsetattr on the master");
        return false;
    }
    const int slaveFd = open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd < 0 || !MakeRaw(slaveFd)) {
        error = SysError("setting the device node raw");
        if (slaveFd >= 0)
            close(slaveFd);
        return false;
    }
    close(slaveFd);

    // The link appears at once and whole: a symlink under a temporary name, renamed over the
    // final one.
    const QByteArray link = m_options.LinkPath.toLocal8Bit();
    struct stat st;
    if (lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        error = QStringLiteral("%1 exists and is not a symlink").arg(m_options.LinkPath);
        return false;
    }
    const QByteArray temp = link + ".tmp." + QByteArray::number(getpid());
    unlink(temp.constData());
    if (symlink(slave, temp.constData()) != 0) {
        error = SysError("symlink");
        return false;
    }
    if (rename(temp.constData(), link.constData()) != 0) {
        error = SysError("rename");
        unlink(temp.constData());
        return false;
    }
    m_linkMade = true;
    m_unplugged = false;
    m_clientOpen = false;
    PrintLine("LINK " + link);
    return true;
}

void TPtyServer::RemoveLink()
{
    if (!m_linkMade)
        return;
    m_linkMade = false;
    // Only our own link: another emulator may have taken the path over since.
    const QByteArray link = m_options.LinkPath.toLocal8Bit();
    char target[4096];
    const ssize_t n = readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QByteArray(target, n) == m_slavePath.toLocal8Bit())
        unlink(link.constData());
}

void TPtyServer::Unplug()
{
    if (m_master >= 0)
        close(m_master);
    m_master = -1;
    RemoveLink();
    m_queue.clear();
    m_replyBytes = 0;
    m_headStarted = false;
    m_waitWritable = false;
    m_clientOpen = false;
    m_unplugAtNs = -1;
    m_unplugged = true;
    // The logger keeps its memory; only the half-received request is lost with the power.
    m_model.ResetInput();
    if (m_options.ReplugAfterMs >= 0)
        m_replugAtNs = MonotonicNs() + int64_t(m_options.ReplugAfterMs) * kNsPerMs;
    std::fprintf(stderr, "zr907-sim: unplugged\n");
    PrintLine("UNPLUGGED");
}

void TPtyServer::ClientGone()
{
    // Whatever was on its way is lost with the closed port, as is half a request.
    m_clientOpen = false;
    m_queue.clear();
    m_replyBytes = 0;
    m_headStarted = false;
    m_waitWritable = false;
    m_model.ResetInput();
    tcflush(m_master, TCIOFLUSH);
    qCDebug(lcSim).noquote() << "port closed";
}

void TPtyServer::ReadRequests(int64_t now)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            for (TReplyPlan &plan : m_model.Receive(QByteArrayView(buffer, n))) {
                const bool wasIdle = m_queue.empty();
                for (size_t i = 0; i < plan.Chunks.size(); ++i)
                    m_queue.push_back({plan.Chunks[i], i == 0 ? m_options.ReplyDelayMs : plan.GapMs,
                                       plan.Unplug && i + 1 == plan.Chunks.size(), i + 1 == plan.Chunks.size()});
                if (plan.Chunks.empty() && plan.Unplug)
                    m_queue.push_back({QByteArray(), m_options.ReplyDelayMs, true});
                if (wasIdle && !m_queue.empty())
                    StartHead(now);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        ClientGone(); // EIO: the last holder of the device node closed it
        return;
    }
}

void TPtyServer::StartHead(int64_t base)
{
    m_headStartNs = base + int64_t(m_queue.front().DelayMs) * kNsPerMs;
    m_headSent = 0;
    m_headStarted = true;
}

void TPtyServer::WriteDue(int64_t now)
{
    const double nsPerByte = 1e9 / m_options.BytesPerSecond();
    while (!m_queue.empty() && m_master >= 0) {
        TChunk &head = m_queue.front();
        if (now < m_headStartNs)
            return;
        qsizetype allowed = head.Bytes.size() - m_headSent;
        if (m_options.Pacing) {
            // Everything the schedule says is due by now; the schedule itself never moves.
            allowed = std::min(allowed, PacedBytesDue(m_headStartNs, now, m_headSent, nsPerByte));
        }
        while (allowed > 0) {
            const qsizetype packet = m_options.Pacing ? std::min(allowed, kMaxBurst) : allowed;
            const ssize_t n = write(m_master, head.Bytes.constData() + m_headSent, static_cast<size_t>(packet));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                m_waitWritable = errno == EAGAIN || errno == EWOULDBLOCK;
                return;
            }
            if (n > 0 && m_replyBytes == 0)
                m_replyFirstNs = MonotonicNs();
            m_headSent += n;
            m_replyBytes += n;
            allowed -= n;
        }
        if (m_headSent < head.Bytes.size())
            return;
        if (head.LastOfReply) {
            if (m_options.ReportSent)
                PrintLine(QByteArray("SENT ") + QByteArray::number(m_replyBytes) + ' ' +
                          QByteArray::number(m_replyFirstNs) + ' ' + QByteArray::number(MonotonicNs()));
            m_replyBytes = 0;
        }
        // The chunk has left: the next one is timed from the end of its last byte.
        const int64_t end =
            m_options.Pacing ? m_headStartNs + static_cast<int64_t>(head.Bytes.size() * nsPerByte) : now;
        const bool unplug = head.UnplugAfter;
        m_queue.pop_front();
        m_headStarted = false;
        if (unplug) {
            m_unplugAtNs = std::max(end, now) + kUnplugSettleNs;
            m_queue.clear();
            return;
        }
        if (!m_queue.empty())
            StartHead(end);
    }
}

int64_t TPtyServer::NextWakeNs(int64_t now) const
{
    int64_t wake = now + (m_clientOpen ? 1000 * kNsPerMs : kIdleCheckNs);
    if (m_unplugAtNs >= 0)
        wake = std::min(wake, m_unplugAtNs);
    if (m_unplugged)
        return std::max(std::min(wake, m_replugAtNs), now);
    if (!m_queue.empty() && !m_waitWritable) {
        int64_t due = m_headStartNs;
        if (m_options.Pacing) {
            const qsizetype left = m_queue.front().Bytes.size() - m_headSent;
            const qsizetype batch = std::min(left, kPaceBatch);
            due += static_cast<int64_t>((m_headSent + batch - 1) * (1e9 / m_options.BytesPerSecond()));
        }
        wake = std::min(wake, due);
    }
    return std::max(wake, now);
}

void TPtyServer::HandleCommand(const QByteArray &raw)
{
    const QByteArray line = raw.trimmed();
    if (line.isEmpty())
        return;
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = line.left(space < 0 ? line.size() : space);
    const QString rest = space < 0 ? QString() : QString::fromLocal8Bit(line.mid(space + 1)).trimmed();
    if (word == "fault") {
        QString why;
        if (const auto f = ParseFault(rest, &why)) {
            m_model.AddFault(*f);
            PrintLine("OK");
        } else {
            PrintLine("ERROR " + why.toLocal8Bit());
        }
    } else if (word == "clear-faults") {
        m_model.ClearFaults();
        PrintLine("OK");
    } else if (word == "unplug") {
        if (m_unplugged) {
            PrintLine("ERROR already unplugged");
            return;
        }
        PrintLine("OK");
        Unplug();
    } else if (word == "plug") {
        if (!m_unplugged || m_options.ReplugAfterMs < 0) {
            PrintLine(m_unplugged ? "ERROR plugging in again needs --replug-after" : "ERROR already plugged in");
            return;
        }
        PrintLine("OK");
        m_replugAtNs = MonotonicNs();
    } else if (word == "quit") {
        PrintLine("OK");
        m_quit = true;
    } else {
        PrintLine("ERROR unknown command \"" + word + "\"");
    }
}

int TPtyServer::Run()
{
    while (!m_quit) {
        int64_t now = MonotonicNs();
        if (m_unplugged) {
            if (m_options.ReplugAfterMs < 0)
                break; // a pulled cable ends the program
            if (now >= m_replugAtNs) {
                QString error;
                if (!Plug(error)) {
                    std::fprintf(stderr, "zr907-sim: %s\n", error.toLocal8Bit().constData());
                    return 2;
                }
                std::fprintf(stderr, "zr907-sim: plugged in again on %s\n", m_slavePath.toLocal8Bit().constData());
            }
        }
        if (m_unplugAtNs >= 0 && now >= m_unplugAtNs) {
            Unplug();
            continue;
        }
        if (!m_unplugged && !m_clientOpen) {
            // A hang-up clears once someone opens the device node.
            pollfd probe{m_master, POLLIN, 0};
            if (poll(&probe, 1, 0) >= 0 && !(probe.revents & POLLHUP)) {
                m_clientOpen = true;
                qCDebug(lcSim).noquote() << "port opened";
            }
        }
        if (m_clientOpen)
            WriteDue(now);

        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {m_signalPipe[0], POLLIN, 0};
        const nfds_t stdinAt = m_stdinOpen ? count++ : 0;
        if (m_stdinOpen)
            fds[stdinAt] = {STDIN_FILENO, POLLIN, 0};
        const nfds_t masterAt = m_clientOpen ? count++ : 0;
        if (m_clientOpen)
            fds[masterAt] = {m_master, static_cast<short>(POLLIN | (m_waitWritable ? POLLOUT : 0)), 0};

        const int64_t waitNs = NextWakeNs(now) - now;
        const timespec timeout{static_cast<time_t>(waitNs / 1000000000), static_cast<long>(waitNs % 1000000000)};
        if (ppoll(fds, count, &timeout, nullptr) < 0 && errno != EINTR) {
            std::fprintf(stderr, "zr907-sim: poll: %s\n", strerror(errno));
            return 2;
        }
        now = MonotonicNs();
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(m_signalPipe[0], drain, sizeof drain) > 0) {
            }
            m_quit = true;
            break;
        }
        if (m_stdinOpen && fds[stdinAt].revents) {
            char buffer[1024];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                // interrupted by a signal: read again on the next round
            } else if (n <= 0) {
                m_stdinOpen = false; // no more commands; keep serving
            } else {
                m_stdinLine.append(buffer, n);
                qsizetype nl;
                while ((nl = m_stdinLine.indexOf('\n')) >= 0 && !m_quit) {
                    HandleCommand(m_stdinLine.left(nl));
                    m_stdinLine.remove(0, nl + 1);
                }
                if (m_quit)
                    break;
            }
        }
        if (m_clientOpen) {
            const short ev = fds[masterAt].revents;
            if (ev & POLLOUT)
                m_waitWritable = false;
            if (ev & POLLIN)
                ReadRequests(now);
            if (m_clientOpen && (ev & (POLLHUP | POLLERR)))
                ClientGone();
        }
    }
    RemoveLink();
    return 0;
}
