// zr907 on a terminal and in scripts, against the emulated logger: the progress as wide as the
// terminal and without escapes where they mean nothing, --quiet, --progress, --verbose, the echo
// given back after Ctrl-C at the access-word prompt, every output checked before a download, the
// .log's path told when a later output fails, config get, and the bash completion.
#include "CliTestUtil.h"
#include "SimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets its own temporary directory and emulator. StartSim always uses model B named
// Lab1, and Options() points the program at that emulator with the directory as its working
// directory.
class CliConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void StartSim(const QStringList &extra = {})
    {
        ASSERT_TRUE(sim.Start(QStringList{"--model", "B", "--name", "Lab1"} << extra)) << sim.ErrorText().toStdString();
    }

    TCliOptions Options() const
    {
        TCliOptions options;
        options.Bridges = {sim.LinkPath()};
        options.WorkDir = dir.path();
        return options;
    }

    // Runs with stderr on a terminal of `columns` columns; answers the run and what the terminal
    // showed.
    std::pair<TCliRun, QByteArray> OnTerminal(const QStringList &args, int columns,
                                              const QMap<QString, QString> &environment = {})
    {
        // The size given to openpty is what the program reads as the terminal's width.
        int master = -1, slave = -1;
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 24;
        EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        QByteArray drawn;
        // read on the master returns 0 or an error only once every descriptor of the slave is
        // closed. The child's copy closes when it exits, and the parent's copy is closed before
        // the join so that the thread can end.
        std::thread reader([&] {
            char buffer[4096];
            for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
                drawn.append(buffer, got);
        });
        TCliOptions options = Options();
        // This replaces the whole added environment, for example to set TERM.
        options.Environment = environment;
        // Only stderr is the terminal. stdout stays a pipe, so run.Out is captured apart from what
        // the terminal showed.
        options.ChildSetup = [slave] { ::dup2(slave, STDERR_FILENO); };
        const TCliRun run = RunCli(args, options);
        ::close(slave);
        reader.join();
        ::close(master);
        return {run, drawn};
    }

    QTemporaryDir dir;
    TSimProcess sim;
};

// The widest line a terminal was given: the text between carriage returns and line feeds.
int WidestLine(const QByteArray &drawn)
{
    // Carriage returns count as line ends because progress redraws in place. For "ab\r 50%
    // [#]\x1b[K\n", the lines are "ab" and " 50% [#]" once the erase escape is removed, giving a
    // widest line of 9.
    int widest = 0;
    for (const QByteArray &line : QByteArray(drawn).replace('\r', '\n').split('\n'))
        widest = std::max(widest, static_cast<int>(QByteArray(line).replace("\x1b[K", "").size()));
    return widest;
}

} // namespace

// 1500 paced samples keep the download on the line long enough for the progress to redraw several
// times.
TEST_F(CliConsoleTest, TheProgressFitsTheTerminal)
{
    StartSim({"--samples", "1500"}); // paced: about a second and a half on the line
    struct Case
    {
        int columns;
        const char *term;
    };
    // Two widths on xterm, and one "dumb" terminal that must get no escapes.
    for (const Case &c : {Case{50, "xterm"}, Case{20, "xterm"}, Case{80, "dumb"}}) {
        const auto [run, drawn] =
            OnTerminal({"download", "-o", dir.filePath(QString("w%1%2.log").arg(c.columns).arg(c.term))}, c.columns,
                       {{"TERM", c.term}});
        ASSERT_EQ(run.Code, 0) << run << drawn.toStdString();
        // At 20 columns, the bar's "100% [" text is not required. What is checked is only that
        // nothing reaches the last column.
        if (c.columns >= 50) {
            EXPECT_TRUE(drawn.contains("100% [")) << drawn.toStdString();
        }
        // The check uses less-than, so even a full line leaves the last column empty.
        EXPECT_LT(WidestLine(drawn), c.columns) << c.columns << " " << c.term << "\n" << drawn.toStdString();
        if (QByteArray(c.term) == "dumb") {
            EXPECT_FALSE(drawn.contains('\x1b')) << drawn.toStdString();
        }
    }
}

TEST_F(CliConsoleTest, QuietProgressAndVerboseDecideWhatStderrShows)
{
    StartSim({"--samples", "50", "--no-pacing"});
    // On a terminal: the progress unless --no-progress or --quiet.
    auto [run, drawn] = OnTerminal({"download", "-o", dir.filePath("a.log"), "--no-progress"}, 80);
    EXPECT_EQ(run.Code, 0) << run;
    EXPECT_FALSE(drawn.contains("bytes")) << drawn.toStdString();
    std::tie(run, drawn) = OnTerminal({"download", "-o", dir.filePath("b.log"), "--quiet"}, 80);
    EXPECT_EQ(run.Code, 0) << run;
    // With --quiet, the terminal shows nothing at all.
    EXPECT_TRUE(drawn.isEmpty()) << drawn.toStdString();
    // Off a terminal only when asked, and then without escapes.
    run = RunCli({"download", "-o", dir.filePath("c.log"), "--progress"}, Options());
    EXPECT_EQ(run.Code, 0) << run;
    EXPECT_TRUE(run.Err.contains("100% [")) << run;
    EXPECT_FALSE(run.Err.contains('\x1b')) << run;

    // --quiet leaves out the success message; the data stays.
    run = RunCli({"clock", "sync"}, Options());
    EXPECT_FALSE(run.Err.isEmpty()) << run;
    run = RunCli({"clock", "sync", "--quiet"}, Options());
    EXPECT_EQ(run.Code, 0) << run;
    EXPECT_TRUE(run.Err.isEmpty()) << run;
    run = RunCli({"info", "--quiet"}, Options());
    EXPECT_TRUE(run.Out.contains("Lab1")) << run;

    // --verbose: each request and its reply in hex, with times.
    run = RunCli({"info", "--verbose"}, Options());
    ASSERT_EQ(run.Code, 0) << run;
    const QString trace = QString::fromLatin1(run.Err);
    EXPECT_TRUE(QRegularExpression("-> +[0-9.]+ ms  request  AB CD ").match(trace).hasMatch()) << run;
    EXPECT_TRUE(
        QRegularExpression("<- +[0-9.]+ ms  reply +\\d+ bytes, first after [0-9.]+ ms, last after [0-9.]+ ms  AB CD ")
            .match(trace)
            .hasMatch())
        << run;
    // info sends exactly two requests.
    EXPECT_EQ(trace.count("request"), 2) << "Connect and ReadInfo\n" << run;
    // Output is compared only up to "Device DateTime", because the clock moves between the two
    // runs.
    auto settings = [](const QByteArray &out) { return out.left(out.indexOf("Device DateTime")); };
    EXPECT_EQ(settings(run.Out), settings(RunCli({"info"}, Options()).Out)) << "the data stays as it was";
}

TEST_F(CliConsoleTest, CtrlCAtTheAccessWordPromptGivesTheEchoBack)
{
    StartSim({"--no-pacing"});
    int master = -1, slave = -1;
    // Default size, since only the prompt and the terminal modes matter here.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QByteArray shown;
    std::atomic<bool> prompted{false};
    std::thread reader([&] {
        char buffer[1024];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) {
            shown.append(buffer, got);
            if (shown.contains("Access word"))
                prompted = true;
        }
    });
    TCliOptions options = Options();
    // The terminal becomes the program's controlling terminal (/dev/tty), in its own session.
    options.ChildSetup = [slave] {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
    };
    // Waits at most 600 × 50 ms = 30 s for the prompt, then sends Ctrl-C whether or not the prompt
    // appeared.
    std::thread interrupter([&] {
        for (int i = 0; i < 600 && !prompted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const char ctrlC = 0x03;
        [[maybe_unused]] const ssize_t written = ::write(master, &ctrlC, 1);
    });
    // RunCli removes ZR907_ACCESS_WORD, and this write prompts for the access word.
    const TCliRun run = RunCli({"offsets", "set", "--factory", "1", "1", "1"}, options);
    interrupter.join();
    // The terminal's modes stay on the slave after the program has gone. Reading them before the
    // slave is closed shows whether echo was given back.
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    ::close(slave);
    reader.join();
    ::close(master);
    ASSERT_TRUE(prompted) << shown.toStdString();
    // RunCli reports -1 for any exit that is not normal, here the end by signal.
    EXPECT_EQ(run.Code, -1) << "ended by the signal\n" << run;
    EXPECT_TRUE(after.c_lflag & ECHO) << "the terminal was left without echo";
}

TEST_F(CliConsoleTest, EveryOutputIsCheckedBeforeTheDownload)
{
    // 3000 paced samples take about three seconds, so a refusal that waited for the download would
    // break the 2.5 s limit.
    StartSim({"--samples", "3000"}); // paced: three seconds, which a refusal must not wait for
    QFile taken(dir.filePath("taken.csv"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("keep");
    taken.close();
    // "plain" is a regular file, so no path inside it can be created.
    QFile file(dir.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case
    {
        QStringList args;
        int code;
    };
    // Code 64 covers one file named twice, even as "./s.csv" or as an absolute path. Code 73
    // covers an existing file, a missing folder, and paths below a regular file.
    const Case cases[] = {
        {{"-o", "b.log", "--json", "b.log"}, 64},
        {{"-o", "s.csv", "--csv", "./s.csv"}, 64},
        {{"--csv", "a.csv", "--txt", dir.filePath("a.csv")}, 64},
        {{"-o", "n.log", "--csv", "taken.csv"}, 73},
        {{"-o", "n.log", "--json", "missing/x.json"}, 73},
        {{"-o", "plain/sub/"}, 73},
        {{"-o", "plain/x.log"}, 73},
    };
    for (const Case &c : cases) {
        QElapsedTimer clock;
        clock.start();
        const TCliRun run = RunCli(QStringList{"download"} << c.args, Options());
        EXPECT_EQ(run.Code, c.code) << c.args.join(' ').toStdString() << "\n" << run;
        EXPECT_LT(clock.elapsed(), 2500) << "the refusal waited for the download: " << c.args.join(' ').toStdString();
    }
    // Only taken.csv and plain remain, so no case created any output.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2) << "nothing was written";
}

TEST_F(CliConsoleTest, ASavedLogIsToldWhenALaterOutputFails)
{
    StartSim({"--samples", "30", "--no-pacing"});
    // The CSV goes to a stdout that cannot be written: the .log is saved first and stays.
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZR907_EXTRA_BRIDGES", sim.LinkPath());
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(dir.path());
    shell.start("bash",
                {"-c", QString("'%1' --lang 1033 download -o kept.log --csv - > /dev/full").arg(ZR907_CLI_EXECUTABLE)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const QByteArray err = shell.readAllStandardError();
    // Exit 74, and the .log that was written before the CSV failed is still named and present.
    EXPECT_EQ(shell.exitCode(), 74) << err.toStdString();
    EXPECT_TRUE(err.contains("saved as kept.log")) << err.toStdString();
    EXPECT_TRUE(err.contains("No space left on device")) << err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("kept.log")));

    // The .log itself can go to stdout, and nothing else is printed there.
    const TCliRun piped = RunCli({"download", "-o", "-"}, Options());
    ASSERT_EQ(piped.Code, 0) << piped;
    EXPECT_EQ(piped.Out.left(4), QByteArray("\x01\x09\x01\x00", 4));
    // The size is a 196-byte base plus 48 per sample: 196 + 48 × 30 = 1636 for 30 samples.
    EXPECT_EQ(piped.Out.size(), 196 + 48 * 30);
}

TEST_F(CliConsoleTest, ConfigGetPrintsWhatConfigSetTakes)
{
    StartSim({"--no-pacing", "--interval", "30"});
    TCliRun run = RunCli({"config", "get"}, Options());
    ASSERT_EQ(run.Code, 0) << run;
    // The settings begin with name, interval and delay in that order, and interval shows the
    // emulator's 30.
    EXPECT_TRUE(run.Out.startsWith("name=Lab1\ninterval=30\ndelay=")) << run;
    EXPECT_TRUE(run.Out.contains("\nloop=")) << run;
    // Naming a single key prints only its value. An unknown key is a usage error (64).
    run = RunCli({"config", "get", "interval"}, Options());
    EXPECT_EQ(run.Out, "30\n") << run;
    run = RunCli({"config", "get", "interval", "--format", "json"}, Options());
    EXPECT_EQ(QJsonDocument::fromJson(run.Out).object().value("interval").toInt(), 30) << run;
    EXPECT_EQ(RunCli({"config", "get", "colour"}, Options()).Code, 64);
    // What it prints, config set takes back unchanged.
    const QStringList settings =
        QString::fromUtf8(RunCli({"config", "get"}, Options()).Out).split('\n', Qt::SkipEmptyParts);
    run = RunCli(QStringList{"config", "set"} << settings, Options());
    EXPECT_EQ(run.Code, 0) << run;
}

TEST_F(CliConsoleTest, BashCompletesCommandsOptionsKeysAndPorts)
{
    StartSim({"--no-pacing"});
    struct Case
    {
        QStringList words; // after "zr907"; the last one is completed
        QStringList expected;
    };
    const Case cases[] = {
        {{"re"}, {"report", "restore-defaults"}},
        {{"config", ""}, {"get", "set"}},
        {{"config", "set", "rh"}, {"rh-high=", "rh-low="}},
        {{"config", "set", "loop="}, {"loop=off", "loop=on"}},
        {{"--lang", "2052", "offsets", "set", "--f"}, {"--factory", "--format"}},
        {{"report", "x.log", "--no"}, {"--no-limits", "--no-progress", "--note"}},
        {{"--format", ""}, {"json", "text"}},
        {{"--port", ""}, {sim.LinkPath()}},
    };
    // The completion script is found next to the manual page, by replacing its file name.
    const QString script = QStringLiteral(ZR907_CLI_MANPAGE).replace("zr907.1", "zr907.bash-completion");
    for (const Case &c : cases) {
        // Each word is single-quoted for bash. For {"config","set","rh"}, COMP_WORDS=(zr907
        // 'config' 'set' 'rh') and COMP_CWORD=3, which is the index of the last word because zr907
        // is word 0.
        QStringList quoted{"zr907"};
        for (const QString &word : c.words)
            quoted << "'" + word + "'";
        // Defining a zr907 function makes any call the script makes to zr907 run the built
        // program. The replies are sorted so the comparison does not depend on their order.
        const QString line = QString("source '%1'; zr907() { '%2' \"$@\"; }; COMP_WORDS=(%3); COMP_CWORD=%4; _zr907; "
                                     "printf '%s\\n' \"${COMPREPLY[@]}\" | sort")
                                 .arg(script, ZR907_CLI_EXECUTABLE, quoted.join(' '))
                                 .arg(c.words.size());
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // ZR907_EXTRA_BRIDGES is what makes the emulator's link the port that --port completes to.
        env.insert("ZR907_EXTRA_BRIDGES", sim.LinkPath());
        bash.setProcessEnvironment(env);
        bash.setWorkingDirectory(dir.path());
        bash.start("bash", {"-c", line});
        ASSERT_TRUE(bash.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), c.expected)
            << c.words.join(' ').toStdString() << "\n"
            << bash.readAllStandardError().toStdString();
    }
}
