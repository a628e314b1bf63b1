// Times replies of zr907-sim through its pseudo-terminal: the paced line speed (115 200 baud
// 8N1 should give 11 520 bytes per second, within 2 %) and how fast an unpaced full-memory
// download goes. Exits with status 1 when the pacing is off by more than 2 %.

#include "SimProcess.h"

#include "uComPortBasic.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Filled by Download, then read by main to work out the line rate or the unpaced throughput.
struct TTransfer
{
    qsizetype Bytes = 0;
    qsizetype FirstRead = 0; // bytes of the first read, which start the clock
    double FirstToLastS = 0; // from the first arrival to the last
    double RequestToLastS = 0;
};

// Sends DownloadData and reads until `expected` bytes have come.
bool Download(const QString &device, qsizetype expected, TTransfer &t)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    const int fd = open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    termios tio;
    tcgetattr(fd, &tio);
    // Raw mode, so the terminal layer neither echoes nor translates any byte of the binary reply.
    cfmakeraw(&tio);
    cfsetspeed(&tio, B115200);
    tcsetattr(fd, TCSANOW, &tio);

    // The DownloadData request has an empty payload.
    const QByteArray request = TComPortCmd::BuildFrame(cmdDownloadData, {});
    const auto sent = Clock::now();
    if (write(fd, request.constData(), static_cast<size_t>(request.size())) != request.size()) {
        close(fd);
        return false;
    }
    Clock::time_point first, last;
    std::vector<char> buffer(1 << 16);
    while (t.Bytes < expected) {
        pollfd p{fd, POLLIN, 0};
        // A quiet spell of 10 s, or a poll error, ends the loop with fewer bytes than expected,
        // and Download then returns false.
        if (poll(&p, 1, 10000) <= 0)
            break;
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        last = Clock::now();
        // The clock starts when the first read returns, so the bytes of that read arrived before
        // it and cannot count toward the rate.
        if (t.Bytes == 0) {
            first = last;
            t.FirstRead = n;
        }
        t.Bytes += n;
    }
    close(fd);
    t.FirstToLastS = std::chrono::duration<double>(last - first).count();
    t.RequestToLastS = std::chrono::duration<double>(last - sent).count();
    return t.Bytes == expected;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool ok = true;

    for (int samples : {1000, 8000}) {
        TSimProcess sim;
        if (!sim.Start({"--samples", QString::number(samples)})) {
            std::fprintf(stderr, "%s\n", sim.ErrorText().toLocal8Bit().constData());
            return 2;
        }
        TTransfer t;
        // 10 bytes of framing plus 12 per sample: 1000 samples give 12 010 bytes, about 1.04 s at
        // 11 520 bytes per second.
        const qsizetype expected = 10 + 12 * qsizetype(samples);
        if (!Download(sim.DevicePath(), expected, t)) {
            std::fprintf(stderr, "paced download of %d samples: %lld of %lld bytes\n", samples,
                         static_cast<long long>(t.Bytes), static_cast<long long>(expected));
            return 2;
        }
        // The bytes after the first read, divided by the time from the first read to the last; for
        // example 11 300 bytes per second gives an error of −1.91 %, which is within 2 %.
        const double rate = static_cast<double>(t.Bytes - t.FirstRead) / t.FirstToLastS;
        const double error = (rate / 11520.0 - 1) * 100;
        const bool within = std::abs(error) <= 2.0;
        // Both paced runs must be within 2 % for the exit status to be 0.
        ok = ok && within;
        std::printf("paced, %5d samples: %7lld bytes in %.3f s: %.1f bytes/s (%+.2f %% from 11520) %s\n", samples,
                    static_cast<long long>(t.Bytes), t.FirstToLastS, rate, error, within ? "ok" : "OUTSIDE 2 %");
    }

    {
        TSimProcess sim;
        // Without pacing, the time is only printed and is held to no target.
        if (!sim.Start({"--samples", "65535", "--capacity", "65535", "--no-pacing"}))
            return 2;
        TTransfer t;
        const qsizetype expected = 10 + 12 * qsizetype(65535);
        if (!Download(sim.DevicePath(), expected, t))
            return 2;
        std::printf("unpaced, 65535 samples: %lld bytes %.3f s after the request (%.1f MB/s)\n",
                    static_cast<long long>(t.Bytes), t.RequestToLastS, t.Bytes / t.RequestToLastS / 1e6);
    }
    // Exit status 2 means an emulator failed to start or a download came up short; 1 means the
    // pacing was off.
    return ok ? 0 : 1;
}
