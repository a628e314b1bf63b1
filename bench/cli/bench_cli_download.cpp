// `zr907 download` of a paced 16 000-sample log: the program's own overhead, from the moment
// the reply's last byte reaches its port to the moment the program has ended (the .log saved,
// everything freed), less the 800 ms of silence that ends every reply.
//
// The emulator serves the reply at the line rate; between it and the program sits a relay of
// this benchmark's own (a second pseudo-terminal) that passes every byte on at once and notes
// when it passed the last one. So the figure is the program's, whatever the machine's load
// does to the emulator's pace. Target: at most 25 ms (the median of the runs); exits with 1
// above it.
//
//     bench_cli_download [samples=16000] [runs=3]
#include "SimProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

bool MakeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Passes bytes both ways between the emulator's device node and a pseudo-terminal of its own,
// whose slave the program opens through a link.
class Relay
{
public:
    bool Start(const QString &loggerDevice, const QString &link)
    {
        m_logger = ::open(QFile::encodeName(loggerDevice).constData(), O_RDWR | O_NOCTTY);
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_logger < 0 || m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return false;
        if (!MakeRaw(m_logger) || !MakeRaw(m_master))
            return false;
        const char *slave = ::ptsname(m_master);
        // Held open here so the master sees no hang-up between the program's opens.
        m_slaveKeep = ::open(slave, O_RDWR | O_NOCTTY);
        if (m_slaveKeep < 0 || !MakeRaw(m_slaveKeep) || ::symlink(slave, QFile::encodeName(link).constData()) != 0)
            return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    ~Relay()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_logger, m_master, m_slaveKeep})
            if (fd >= 0)
                ::close(fd);
    }

    double LastToProgramMs() const { return m_lastToProgram.load(); }
    void ResetLast() { m_lastToProgram = -1; }

private:
    void Run()
    {
        char buffer[4096];
        while (!m_stop) {
            pollfd fds[2] = {{m_logger, POLLIN, 0}, {m_master, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const ssize_t got = ::read(m_logger, buffer, sizeof buffer);
                if (got > 0 && Write(m_master, buffer, got))
                    m_lastToProgram = NowMs();
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t got = ::read(m_master, buffer, sizeof buffer);
                if (got > 0)
                    Write(m_logger, buffer, got);
            }
        }
    }

    static bool Write(int fd, const char *data, ssize_t size)
    {
        while (size > 0) {
            const ssize_t put = ::write(fd, data, static_cast<size_t>(size));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            data += put;
            size -= put;
        }
        return true;
    }

    int m_logger = -1, m_master = -1, m_slaveKeep = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_lastToProgram{-1};
};

// Runs zr907 and answers its exit status and the moment it ended.
int RunProgram(const QStringList &arguments, const QString &bridges, double *endedMs)
{
    std::vector<QByteArray> storage;
    storage.push_back(QByteArrayLiteral(ZR907_CLI_EXECUTABLE));
    for (const QString &a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray env = "ZR907_EXTRA_BRIDGES=" + bridges.toLocal8Bit();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::putenv(const_cast<char *>(env.constData()));
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *endedMs = NowMs();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::atoi(argv[1]) : 16000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    TSimProcess sim;
    if (!sim.Start({"--model", "B", "--name", "Bench", "--samples", QString::number(samples)})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.ErrorText()));
        return 2;
    }
    QTemporaryDir dir;
    const QString link = dir.filePath("relay");
    Relay relay;
    if (!relay.Start(sim.DevicePath(), link)) {
        std::fprintf(stderr, "the relay could not be set up\n");
        return 2;
    }

    std::vector<double> overheads;
    for (int run = 0; run < runs; ++run) {
        relay.ResetLast();
        const QString out = dir.filePath(QStringLiteral("run%1.log").arg(run));
        double ended = 0;
        const int code = RunProgram({"download", "-o", out}, link, &ended);
        const qint64 size = QFileInfo(out).size();
        if (code != 0 || size != 196 + 48LL * samples) {
            std::fprintf(stderr, "run %d: exit %d, file of %lld bytes\n", run, code, size);
            return 2;
        }
        const double overhead = ended - relay.LastToProgramMs() - 800.0;
        overheads.push_back(overhead);
        std::printf("run %d: %.1f ms after the last byte + 800 ms silence\n", run, overhead);
    }
    std::sort(overheads.begin(), overheads.end());
    const double median = overheads[overheads.size() / 2];
    std::printf("zr907 download of %d samples: overhead over the last byte + 800 ms silence: median %.1f ms, "
                "max %.1f ms (target <= 25 ms)\n",
                samples, median, overheads.back());
    return median <= 25.0 ? 0 : 1;
}
