#pragma once

// Runs zr907 as a user would, for the benchmarks of whole runs: its own process, the emulated
// loggers given as ZR907_EXTRA_BRIDGES, stdout to a file or /dev/null, timed on CLOCK_MONOTONIC
// (the clock the emulator's --report-sent uses).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

inline int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Runs zr907 with `arguments`; answers its exit status, when it was started and when it ended.
// `stdoutPath` empty: stdout goes to /dev/null.
inline int RunProgram(const QStringList &arguments, const QString &bridges, int64_t *startedNs, int64_t *endedNs,
                      const QString &stdoutPath = QString())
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
    const QByteArray out = stdoutPath.isEmpty() ? QByteArray("/dev/null") : stdoutPath.toLocal8Bit();
    *startedNs = NowNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::putenv(const_cast<char *>(env.constData()));
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *endedNs = NowNs();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
