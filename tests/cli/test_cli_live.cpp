// zr907 watch and --all against emulated loggers: readings as lines and as JSON Lines, ending
// by count, signal and closed pipe; every logger at once, each on its own, the worst exit code.
#include "CliTestUtil.h"
#include "SimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

// Only the bridged ports and the working folder are set. Every other field keeps its default.
TCliOptions Options(const QStringList &bridges, const QString &workDir)
{
    TCliOptions options;
    options.Bridges = bridges;
    options.WorkDir = workDir;
    return options;
}

// Empty pieces, such as the one after the final newline, are skipped. A line that is not JSON
// becomes an empty object rather than being dropped, so the counts still include it.
QList<QJsonObject> JsonLines(const QByteArray &out)
{
    QList<QJsonObject> objects;
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            objects << QJsonDocument::fromJson(line).object();
    return objects;
}

} // namespace

TEST(CliWatch, PrintsOneReadingALineUntilTheCount)
{
    QTemporaryDir dir;
    TSimProcess sim;
    // Model C reports pressure, which the hpa check below needs. Without --no-pacing the emulator
    // answers at its own pace.
    ASSERT_TRUE(sim.Start({"--model", "C", "--name", "Watch1", "--samples", "5"})) << sim.ErrorText().toStdString();
    const TCliOptions options = Options({sim.LinkPath()}, dir.path());

    // With --count 5 exactly five JSON Lines must appear before watch exits with 0.
    TCliRun run = RunCli({"watch", "--interval", "0.1", "--count", "5", "--format", "json"}, options);
    ASSERT_EQ(run.Code, 0) << run;
    const QList<QJsonObject> readings = JsonLines(run.Out);
    ASSERT_EQ(readings.size(), 5) << run;
    for (const QJsonObject &r : readings) {
        // Each reading's time must parse as ISO with milliseconds.
        EXPECT_TRUE(QDateTime::fromString(r.value("time").toString(), Qt::ISODateWithMs).isValid()) << run;
        EXPECT_GT(r.value("hpa").toDouble(), 900.0);
        EXPECT_GT(r.value("rh").toDouble(), 0.0);
        EXPECT_TRUE(r.contains("temp_c") && r.contains("dew_point_c"));
        EXPECT_EQ(r.value("logger").toString(), "Watch1");
    }

    // The text form separates its fields with the units and ends each line with the logger's name.
    run = RunCli({"watch", "--interval", "0.1", "--count", "2"}, options);
    ASSERT_EQ(run.Code, 0) << run;
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << run;
    EXPECT_TRUE(lines[0].contains(" ℃  ") && lines[0].contains(" %RH  ") && lines[0].contains(" hPa  ") &&
                lines[0].endsWith("  Watch1"))
        << run;

    // An interval of 0.01 s and a count of 0 are both refused as usage errors.
    run = RunCli({"watch", "--interval", "0.01"}, options);
    EXPECT_EQ(run.Code, 64) << run;
    run = RunCli({"watch", "--count", "0"}, options);
    EXPECT_EQ(run.Code, 64) << run;
}

TEST(CliWatch, EndsCleanlyOnASignalAndOnAClosedPipe)
{
    QTemporaryDir dir;
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "B", "--samples", "5", "--no-pacing"})) << sim.ErrorText().toStdString();
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess watch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This run uses QProcess directly rather than RunCli, so the emulated port is passed
        // through ZR907_EXTRA_BRIDGES.
        env.insert("ZR907_EXTRA_BRIDGES", sim.LinkPath());
        watch.setProcessEnvironment(env);
        watch.start(ZR907_CLI_EXECUTABLE, {"--lang", "1033", "watch", "--interval", "0.1"});
        ASSERT_TRUE(watch.waitForStarted(30000));
        // Lines arrive one by one while it runs: each is flushed as it is printed.
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Reading continues until two lines have arrived, for at most 30 s in all. A false
        // waitForReadyRead ends the loop early, and the ASSERT below then reports the output.
        while (out.count('\n') < 2 && clock.elapsed() < 30000 && watch.waitForReadyRead(30000))
            out += watch.readAllStandardOutput();
        ASSERT_GE(out.count('\n'), 2) << out.toStdString();
        ::kill(static_cast<pid_t>(watch.processId()), signal);
        ASSERT_TRUE(watch.waitForFinished(30000));
        EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(watch.exitCode(), 0) << signal;
    }

    // The reader goes away: watch notices at its next line and ends.
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZR907_EXTRA_BRIDGES", sim.LinkPath());
    shell.setProcessEnvironment(env);
    // head takes three lines and closes the pipe. pipefail makes $? nonzero if watch failed, so
    // "status=0" shows that watch also ended with 0 after its reader left.
    shell.start("bash", {"-c", QStringLiteral("set -o pipefail; '%1' watch --interval 0.1 | head -n 3; echo status=$?")
                                   .arg(ZR907_CLI_EXECUTABLE)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QByteArray out = shell.readAllStandardOutput();
    // Three lines of readings plus the status line.
    EXPECT_EQ(out.count('\n'), 4) << out.toStdString();
    EXPECT_TRUE(out.endsWith("status=0\n")) << out.toStdString();
}

TEST(CliAll, EveryLoggerAtOnceEachOnItsOwn)
{
    QTemporaryDir dir;
    TSimProcess a, b, silent;
    ASSERT_TRUE(a.Start({"--model", "B", "--name", "LabA", "--samples", "30", "--no-pacing"}));
    ASSERT_TRUE(b.Start({"--model", "C", "--name", "LabB", "--samples", "40", "--no-pacing"}));
    // This emulator never replies, so its logger fails while the other two succeed.
    ASSERT_TRUE(silent.Start({"--model", "B", "--name", "Mute", "--no-pacing", "--fault", "no-reply,count=always"}));
    const TCliOptions options = Options({a.LinkPath(), b.LinkPath(), silent.LinkPath()}, dir.path());

    // JSON: one object per logger in the order of the ports; the exit code is the worst.
    TCliRun run = RunCli({"info", "--all", "--format", "json"}, options);
    // The run's code is the worst of the per-logger codes: 0, 0 and 75 give 75.
    EXPECT_EQ(run.Code, 75) << run;
    const QJsonArray loggers = QJsonDocument::fromJson(run.Out).array();
    ASSERT_EQ(loggers.size(), 3) << run;
    EXPECT_EQ(loggers[0].toObject().value("name").toString(), "LabA");
    EXPECT_EQ(loggers[0].toObject().value("exit_code").toInt(), 0);
    EXPECT_EQ(loggers[1].toObject().value("name").toString(), "LabB");
    EXPECT_EQ(loggers[1].toObject().value("port").toString(), b.LinkPath());
    EXPECT_EQ(loggers[2].toObject().value("exit_code").toInt(), 75);
    EXPECT_FALSE(loggers[2].toObject().value("error").toString().isEmpty()) << run;
    // An error from one logger reaches stderr prefixed with its port.
    EXPECT_TRUE(run.Err.startsWith(silent.LinkPath().toUtf8() + ": ")) << run;

    // Text: every line carries its port.
    silent.Stop();
    run = RunCli({"--all", "info"}, Options({a.LinkPath(), b.LinkPath()}, dir.path()));
    ASSERT_EQ(run.Code, 0) << run;
    for (const QByteArray &line : run.Out.trimmed().split('\n'))
        EXPECT_TRUE(line.startsWith(a.LinkPath().toUtf8() + ": ") || line.startsWith(b.LinkPath().toUtf8() + ": "))
            << line.toStdString();
    EXPECT_TRUE(run.Out.contains(a.LinkPath().toUtf8() + ": Device name") && run.Out.contains("LabB")) << run;

    // download --all: one .log per logger in the folder.
    run = RunCli({"download", "--all", "-o", dir.filePath("logs") + "/"}, Options({a.LinkPath(), b.LinkPath()}, {}));
    ASSERT_EQ(run.Code, 0) << run;
    const QStringList saved = QDir(dir.filePath("logs")).entryList({"*.log"}, QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 2) << run;
    // Sorted by name, each file starts with its logger's name and an underscore.
    EXPECT_TRUE(saved[0].startsWith("LabA_") && saved[1].startsWith("LabB_")) << saved.join(' ').toStdString();

    // watch --all --format json: JSON Lines, each with its port.
    run = RunCli({"watch", "--all", "--count", "2", "--interval", "0.1", "--format", "json"},
                 Options({a.LinkPath(), b.LinkPath()}, dir.path()));
    ASSERT_EQ(run.Code, 0) << run;
    const QList<QJsonObject> lines = JsonLines(run.Out);
    // Two readings from each of two loggers make four lines. They may interleave, so the lines are
    // counted by port rather than by position.
    ASSERT_EQ(lines.size(), 4) << run;
    int fromB = 0;
    for (const QJsonObject &line : lines)
        fromB += line.value("port").toString() == b.LinkPath() && line.value("logger").toString() == "LabB";
    EXPECT_EQ(fromB, 2) << run;

    // What --all refuses before asking any logger.
    struct Refusal
    {
        QStringList args;
        int code;
    };
    // Each of these is a usage error, refused before any logger is asked.
    const Refusal refusals[] = {
        {{"--all", "erase"}, 64},                                   // still needs --yes
        {{"--all", "restore-defaults"}, 64},                        //
        {{"--all", "show", "x.log"}, 64},                           // not a logger command
        {{"--all", "--port", a.LinkPath(), "info"}, 64},            // one or all
        {{"--all", "download", "-o", dir.filePath("one.log")}, 64}, // one file for many loggers
        {{"--all", "download", "--csv", dir.filePath("x.csv")}, 64},
    };
    for (const Refusal &r : refusals) {
        run = RunCli(r.args, Options({a.LinkPath(), b.LinkPath()}, dir.path()));
        EXPECT_EQ(run.Code, r.code) << r.args.join(' ').toStdString() << "\n" << run;
    }
    // With no ports to ask, --all exits with 69.
    run = RunCli({"--all", "info"}, Options({}, dir.path()));
    EXPECT_EQ(run.Code, 69) << run;
}

TEST(CliAll, EachLoggerHasItsProgressBarOnATerminal)
{
    QTemporaryDir dir;
    TSimProcess a, b; // paced: about two seconds on the line each
    ASSERT_TRUE(a.Start({"--model", "B", "--name", "BarA", "--samples", "2000"})) << a.ErrorText().toStdString();
    ASSERT_TRUE(b.Start({"--model", "B", "--name", "BarB", "--samples", "2000"})) << b.ErrorText().toStdString();
    int master = -1, slave = -1;
    // The slave end stands in for a terminal on the child's stderr, and the master end receives
    // what the child draws there.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QByteArray drawn;
    // Drains the master until read returns 0 or an error. That happens only after every copy of
    // the slave end is closed, including the parent's copy closed below.
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            drawn.append(buffer, got);
    });
    TCliOptions options = Options({a.LinkPath(), b.LinkPath()}, dir.path());
    // Runs in the child before the program starts, so its stderr is the slave end of the pty.
    options.ChildSetup = [slave] { ::dup2(slave, STDERR_FILENO); };
    const TCliRun run = RunCli({"--all", "download", "-o", dir.filePath("bars") + "/"}, options);
    ::close(slave);
    reader.join();
    ::close(master);
    ASSERT_EQ(run.Code, 0) << run << drawn.toStdString();
    // One line each, drawn in place: the cursor goes up to the logger's line and back.
    for (const TSimProcess *sim : {&a, &b})
        EXPECT_TRUE(drawn.contains(sim->LinkPath().toUtf8() + ": 100% [##############################] 24010/24010"))
            << drawn.toStdString();
    // ESC[nA moves the cursor up n lines. Seeing both 2 and 1 shows the cursor returning to lines
    // at two distances, one for each bar.
    EXPECT_TRUE(drawn.contains("\x1b[2A") && drawn.contains("\x1b[1A")) << drawn.toStdString();
}
