#pragma once

// Runs zr907-sim, the emulated logger, for a test or a benchmark.
//
//     TSimProcess sim;
//     ASSERT_TRUE(sim.Start({"--model", "B", "--samples", "200", "--no-pacing"})) << sim.ErrorText();
//     port.setPortName(sim.DevicePath());   // or put sim.LinkPath() in ZR907_EXTRA_BRIDGES
//     ...
//     EXPECT_EQ(sim.Command("fault no-reply,cmd=readinfo"), "OK");
//     sim.Command("unplug");                  // the device node and the link vanish
//
// Started with --replug-after MS, the logger comes back MS milliseconds after an unplug (or at
// the command "plug") on a new device node behind the same link: WaitForLine("LINK").
//
// The link lives in a temporary folder of its own, so tests may run side by side. The emulator
// is told --die-with-parent and is ended with SIGTERM when the object goes, so none outlives
// the test. Its stderr goes to the test's stderr.
//
// CMake: zr907_use_simulator(<test target>) (defined in sim/CMakeLists.txt) sets
// ZR907_SIM_EXECUTABLE and the include path.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class TSimProcess
{
public:
    explicit TSimProcess(QString program = DefaultProgram()) : m_program(std::move(program))
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~TSimProcess() { Stop(); }
    TSimProcess(const TSimProcess &) = delete;
    TSimProcess &operator=(const TSimProcess &) = delete;

    static QString DefaultProgram()
    {
        const QString fromEnv = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZR907_SIM"));
        if (!fromEnv.isEmpty())
            return fromEnv;
#ifdef ZR907_SIM_EXECUTABLE
        return QStringLiteral(ZR907_SIM_EXECUTABLE);
#else
        return QStringLiteral("zr907-sim");
#endif
    }

    // Where the link is made; by default a temporary folder of this object's own. Set it
    // before Start, for instance to bring a logger back at the path another one used.
    void SetLinkPath(const QString &path)
    {
        m_link = path;
    }

    // Starts the emulator with `arguments` (--link and --die-with-parent are added) and waits
    // for its "LINK <path>" line. False, with ErrorText() set, when it did not come up.
    bool Start(const QStringList &arguments = {}, int timeoutMs = 15000)
    {
        if (m_link.isEmpty() && !m_dir.isValid())
            return Failed(QStringLiteral("no temporary folder"));
        if (m_link.isEmpty())
            m_link = m_dir.filePath(QStringLiteral("zr907-sim"));
        m_process.start(m_program, QStringList(arguments)
                                       << QStringLiteral("--link") << m_link << QStringLiteral("--die-with-parent"));
        if (!m_process.waitForStarted(timeoutMs))
            return Failed(QStringLiteral("%1 did not start: %2").arg(m_program, m_process.errorString()));
        const auto line = ReadLine(timeoutMs);
        if (!line)
            return Failed(QStringLiteral("%1 printed no LINK line").arg(m_program));
        if (*line != "LINK " + m_link.toLocal8Bit())
            return Failed(QStringLiteral("unexpected first line: %1").arg(QString::fromLocal8Bit(*line)));
        return true;
    }

    // The symlink, as a user would name the port.
    QString LinkPath() const
    {
        return m_link;
    }
    // The pseudo-terminal the link points to; empty once it is gone.
    QString DevicePath() const
    {
        return QFileInfo(m_link).canonicalFilePath();
    }

    // Sends one control line ("fault TEXT", "clear-faults", "unplug", "plug", "quit") and
    // returns the answer ("OK" or "ERROR ..."), or an empty text when none came.
    QString Command(const QString &line, int timeoutMs = 10000)
    {
        m_process.write(line.toLocal8Bit() + '\n');
        m_process.waitForBytesWritten(timeoutMs);
        const auto answer = ReadLine(timeoutMs);
        return answer ? QString::fromLocal8Bit(*answer) : QString();
    }

    // Waits for a line on stdout that begins with `prefix`, such as "UNPLUGGED", or "LINK" when
    // a logger started with --replug-after comes back; `found` receives the whole line.
    bool WaitForLine(const QByteArray &prefix, int timeoutMs = 15000, QByteArray *found = nullptr)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (const auto line = ReadLine(static_cast<int>(deadline.remainingTime())))
            if (line->startsWith(prefix)) {
                if (found)
                    *found = *line;
                return true;
            }
        return false;
    }

    // With --report-sent: waits for the "SENT <bytes> <first ns> <last ns>" line of the reply of
    // `bytes` bytes (passing over those of other replies) and gives when its first and last
    // bytes were written, on CLOCK_MONOTONIC.
    bool WaitForSent(qint64 bytes, qint64 *firstNs, qint64 *lastNs, int timeoutMs = 5000)
    {
        QByteArray line;
        while (WaitForLine("SENT", timeoutMs, &line)) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 4 && fields[1].toLongLong() == bytes) {
                *firstNs = fields[2].toLongLong();
                *lastNs = fields[3].toLongLong();
                return true;
            }
        }
        return false;
    }

    // Ends it with SIGTERM; true when it ended cleanly (status 0), or had already.
    bool Stop(int timeoutMs = 10000)
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(timeoutMs)) {
                m_process.kill();
                m_process.waitForFinished(timeoutMs);
                return false;
            }
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // Waits for it to end by itself (after an unplug or "quit"); its exit status, or -1.
    int WaitForExit(int timeoutMs = 15000)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QProcess &Process()
    {
        return m_process;
    }
    QString ErrorText() const
    {
        return m_error;
    }

private:
    bool Failed(const QString &why)
    {
        m_error = why;
        return false;
    }

    std::optional<QByteArray> ReadLine(int timeoutMs)
    {
        const QDeadlineTimer deadline(std::max(timeoutMs, 0));
        for (;;) {
            const qsizetype nl = m_pending.indexOf('\n');
            if (nl >= 0) {
                const QByteArray line = m_pending.left(nl).trimmed();
                m_pending.remove(0, nl + 1);
                return line;
            }
            if (m_process.bytesAvailable() == 0 &&
                (m_process.state() == QProcess::NotRunning ||
                 !m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)))))
                if (m_process.bytesAvailable() == 0)
                    return std::nullopt;
            m_pending += m_process.readAllStandardOutput();
            if (deadline.hasExpired() && m_pending.indexOf('\n') < 0)
                return std::nullopt;
        }
    }

    QString m_program;
    QTemporaryDir m_dir;
    QString m_link;
    QProcess m_process;
    QByteArray m_pending;
    QString m_error;
};
