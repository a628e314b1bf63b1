// The program's command line: --help and --version answer on stdout without a display, a
// misspelt option is a usage error rather than a file that cannot be opened, and files are
// still files (also after "--").
#include "uCommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using TAction = TCommandLine::TAction;

// Each case runs ParseCommandLine on a prepared argument list and checks the action, the files
// kept and whether an error text was set.
TEST(CommandLine, TellsOptionsFromFiles)
{
    struct Case
    {
        const char *name;
        QStringList args; // after the program's name
        TAction action;
        QStringList files;
    };
    // The cases pin down the rules: the first of --help and --version decides, files given beside
    // an option are still kept, the value after -platform counts as a file, everything after -- is
    // a file, a lone dash is a file name and empty strings are dropped.
    const Case cases[] = {
        {"nothing", {}, TAction::Run, {}},
        {"files from the desktop", {"/home/u/a b.log", "c.log"}, TAction::Run, {"/home/u/a b.log", "c.log"}},
        {"help", {"--help"}, TAction::Help, {}},
        {"short help among files", {"a.log", "-h"}, TAction::Help, {"a.log"}},
        {"version", {"--version"}, TAction::Version, {}},
        {"the first of help and version wins", {"--version", "--help"}, TAction::Version, {}},
        {"help beside Qt's own options", {"-platform", "offscreen", "--help"}, TAction::Help, {"offscreen"}},
        {"a misspelt option", {"--hepl", "a.log"}, TAction::UsageError, {"a.log"}},
        {"files after --", {"--", "--help", "-h.log"}, TAction::Run, {"--help", "-h.log"}},
        {"a lone dash is a name", {"-"}, TAction::Run, {"-"}},
        {"empty arguments are dropped", {"", "a.log"}, TAction::Run, {"a.log"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The program's name is put in front, since the cases list only what follows it.
        const TCommandLine line = ParseCommandLine(QStringList{QStringLiteral("ZR907ABC")} + c.args);
        EXPECT_EQ(static_cast<int>(line.Action), static_cast<int>(c.action));
        // The lists are joined with | so that a mismatch prints each list in full as one string.
        EXPECT_EQ(line.Files.join(u'|').toStdString(), c.files.join(u'|').toStdString());
        // An error text is set exactly when the action is UsageError.
        EXPECT_EQ(line.Error.isEmpty(), c.action != TAction::UsageError) << line.Error.toStdString();
    }
}

namespace {

struct Outcome
{
    // Stays -1 when the program did not end in time or did not exit normally.
    int code = -1;
    QString out, err;
};

// The built program, run as from a terminal without any display: no X, no Wayland, no
// platform chosen, so making a window would fail.
Outcome RunProgram(const QStringList &args, const QProcessEnvironment &extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    // The extra variables go in after the display ones are removed, so a test can put a platform
    // back.
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QStringLiteral(ZR907_RUNTIME_DIR "/ZR907ABC"), args);
    Outcome outcome;
    // After two minutes the program is killed and reaped, err says why, and code stays -1.
    if (!run.waitForFinished(120000)) {
        run.kill();
        run.waitForFinished();
        outcome.err = QStringLiteral("did not end: ") + run.errorString();
        return outcome;
    }
    outcome.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    outcome.out = QString::fromLocal8Bit(run.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(run.readAllStandardError());
    return outcome;
}

} // namespace

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    const Outcome help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0) << help.err.toStdString();
    // Help must start with the usage line and name --version, with nothing on stderr.
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: ZR907ABC [OPTION]... [FILE.log]...")))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--version"))) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    const Outcome version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0) << version.err.toStdString();
    // The version output must equal what CommandLineVersion builds for the same program name.
    EXPECT_EQ(version.out.toStdString(), CommandLineVersion(QStringLiteral("ZR907ABC")).toStdString());
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
}

TEST(CommandLine, AMisspeltOptionIsAUsageError)
{
    // On the offscreen platform the program gets as far as reading its own options.
    QProcessEnvironment offscreen;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome wrong = RunProgram({QStringLiteral("--hepl")}, offscreen);
    // 64 is the sysexits usage code; the message goes to stderr only and points to --help under
    // the program's name.
    EXPECT_EQ(wrong.code, 64);
    EXPECT_TRUE(wrong.out.isEmpty()) << wrong.out.toStdString();
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("unknown option --hepl"))) << wrong.err.toStdString();
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("ZR907ABC --help"))) << wrong.err.toStdString();
}
