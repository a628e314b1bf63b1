// The command line's grammar, its help and its manual page.
#include "CliTestUtil.h"
#include "uCliArgs.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>

#include <gtest/gtest.h>

// Parses in-process through ParseCliArgs, without starting the program. A port and a language that
// are not given stay empty and 0.
TEST(CliArgs, AcceptedCommandLines)
{
    struct Case
    {
        QStringList args;
        QString command;
        QStringList operands;
        QMap<QString, QString> options;
        QString port;
        bool json;
        int lang;
    };
    // Options go into the map with their value, or "" when they take none. "--json -" keeps "-" as
    // the option's value, and "t-low=-10" is an operand because it does not start with a dash.
    const Case cases[] = {
        {{"--port", "/dev/ttyUSB1", "info"}, "info", {}, {}, "/dev/ttyUSB1", false, 0},
        {{"info", "--format=json", "--lang", "2052"}, "info", {}, {}, "", true, 2052},
        {{"download", "-o", "a.log", "--json", "-"}, "download", {}, {{"-o", "a.log"}, {"--json", "-"}}, "", false, 0},
        // Negative offsets are numbers, not options.
        {{"offsets", "set", "--user", "-1.5", "-.5", "6"},
         "offsets set",
         {"-1.5", "-.5", "6"},
         {{"--user", ""}},
         "",
         false,
         0},
        {{"config", "set", "name=Lab2", "t-low=-10"}, "config set", {"name=Lab2", "t-low=-10"}, {}, "", false, 0},
    };
    for (const Case &c : cases) {
        TCliArgs args;
        TCliError error;
        const std::string line = c.args.join(' ').toStdString();
        // The loop stops at the first line that is rejected and prints the error's key.
        ASSERT_TRUE(ParseCliArgs(c.args, &args, &error)) << line << ": " << error.Key;
        EXPECT_EQ(args.Command, c.command) << line;
        EXPECT_EQ(args.Operands, c.operands) << line;
        EXPECT_EQ(args.Options, c.options) << line;
        EXPECT_EQ(args.Port, c.port) << line;
        EXPECT_EQ(args.Json, c.json) << line;
        EXPECT_EQ(args.Lang, c.lang) << line;
    }
}

// Each line runs the real program, so the checks cover the exit code, the "zr907: " prefix on
// stderr and an empty stdout. Even the empty case gets "--lang 1033" from RunCli.
TEST(CliArgs, UsageErrorsExit64WithTheReason)
{
    // Besides unknown commands and options, these lines include values the grammar rejects
    // outright: an unsupported language, an empty port or file, and progress flags that contradict
    // each other. They also include outputs that collide, such as one file under two spellings or
    // two outputs on stdout.
    const QStringList cases[] = {
        {},
        {"fly"},
        {"offsets"},
        {"offsets", "put"},
        {"info", "--bogus"},
        {"info", "extra"},
        {"download", "-o"},
        {"info", "--format", "xml"},
        {"info", "--lang", "1041"},
        {"show"},
        {"erase", "--yes=1"},
        {"offsets", "set", "--user", "1", "2"},
        {"download", "-o", "a", "-o", "b"},
        // An empty text names no file and no port.
        {"show", ""},
        {"--port", "", "info"},
        {"--port=", "info"},
        {"export", "a.log", "--json", ""},
        {"download", "-o", ""},
        {"report", "a.log", "-o", ""},
        {"info", "--progress", "--no-progress"},
        {"download", "-o", "b.log", "--json", "./b.log"},
        {"export", "a.log", "--json", "-", "--csv", "-"},
    };
    for (const QStringList &args : cases) {
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.Code, 64) << args.join(' ').toStdString() << "\n" << run;
        EXPECT_TRUE(run.Err.startsWith("zr907: ")) << run;
        EXPECT_TRUE(run.Out.isEmpty()) << run;
    }
}

// The program's help must list each command indented by two spaces and followed by a space. Each
// command's own help must begin with its usage line and name every one of its options.
TEST(CliArgs, EveryCommandHasItsHelp)
{
    const TCliRun program = RunCli({"--help"});
    ASSERT_EQ(program.Code, 0) << program;
    TCliRun run;
    for (const TCommandDef &command : CommandDefs()) {
        EXPECT_TRUE(program.Out.contains("  " + QByteArray(command.Name) + ' ')) << command.Name;
        // A two-word name such as a group's subcommand is split so that it becomes separate
        // arguments.
        run = RunCli(QString::fromLatin1(command.Name).split(' ') << "--help");
        EXPECT_EQ(run.Code, 0) << run;
        EXPECT_TRUE(run.Out.startsWith("Usage: zr907 " + QByteArray(command.Name))) << run;
        for (const TOptionDef &option : command.Options)
            EXPECT_TRUE(run.Out.contains(option.Name)) << command.Name << " " << option.Name;
    }
    // A required option is shown without brackets.
    run = RunCli({"report", "--help"});
    // The required -o FILE.pdf comes right after the command name, before the first bracketed
    // option.
    EXPECT_TRUE(run.Out.startsWith("Usage: zr907 report -o FILE.pdf [")) << run;
    // A group's help covers its subcommands.
    run = RunCli({"offsets", "--help"});
    EXPECT_TRUE(run.Out.contains("zr907 offsets get") && run.Out.contains("zr907 offsets set")) << run;
}

TEST(CliArgs, TheManualPageDescribesEveryCommandAndExitCode)
{
    QFile page(QStringLiteral(ZR907_CLI_MANPAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // roff escapes the hyphens of names; the text a reader sees has plain ones.
    const QString text = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    // The commands section runs from ".SH COMMANDS" up to ".SH JSON OUTPUT". mid takes the
    // distance between the two positions as its length.
    const QString commands =
        text.mid(text.indexOf("\n.SH COMMANDS"), text.indexOf("\n.SH JSON OUTPUT") - text.indexOf("\n.SH COMMANDS"));
    for (const TCommandDef &command : CommandDefs()) {
        // The synopsis is the one line after .TP, so the whole of it is the entry's tag.
        const QRegularExpressionMatch tag =
            QRegularExpression("\\n\\.TP\\n(\\.B " + QRegularExpression::escape(command.Name) + "[^\\n]*)\\n")
                .match(commands);
        ASSERT_TRUE(tag.hasMatch()) << command.Name;
        for (const TOptionDef &option : command.Options)
            EXPECT_TRUE(tag.captured(1).contains(QLatin1String(option.Name)) ||
                        commands.contains(QStringLiteral(".B %1 %2").arg(command.Name, option.Name)))
                << command.Name << " " << option.Name;
    }
    // Each exit code must stand alone on a ".B" line.
    for (int code : {0, 1, 64, 65, 66, 69, 73, 74, 75, 77})
        EXPECT_TRUE(text.contains(QStringLiteral("\n.B %1\n").arg(code))) << code;
}

TEST(CliArgs, TheManualPagesAreCleanAndShareOneVersion)
{
    const QString cliPage = QStringLiteral(ZR907_CLI_MANPAGE);
    // The two packaging pages sit in ../packaging relative to the directory of the CLI page.
    const QString packaging = QFileInfo(cliPage).absolutePath() + QStringLiteral("/../packaging/");
    const QStringList pages{cliPage, packaging + "ZR907ABC.1", packaging + "zr907-sim.1"};
    QStringList footers;
    for (const QString &path : pages) {
        QFile page(path);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString th = QString::fromUtf8(page.readLine());
        // Captures the third and fourth .TH arguments. Together they form the footer that must be
        // identical on all three pages.
        const QRegularExpressionMatch version = QRegularExpression("^\\.TH \\S+ 1 \"([^\"]+)\" \"([^\"]+)\"").match(th);
        ASSERT_TRUE(version.hasMatch()) << th.toStdString();
        footers << version.captured(1) + " " + version.captured(2);
    }
    footers.removeDuplicates();
    EXPECT_EQ(footers.size(), 1) << footers.join(" | ").toStdString();
    // Removing duplicates must leave one footer, and it must end with "ZR907 " plus the build's
    // version text.
    EXPECT_TRUE(footers.value(0).endsWith("ZR907 " ZR907_VERSION_TEXT)) << footers.value(0).toStdString();

    // The footer check above runs even without mandoc, and only the lint is skipped. The lint must
    // exit 0 at the warning level.
    if (QStandardPaths::findExecutable("mandoc").isEmpty())
        GTEST_SKIP() << "mandoc is not installed (scripts/deps.sh installs it)";
    for (const QString &path : pages) {
        QProcess lint;
        lint.start("mandoc", {"-T", "lint", "-W", "warning", path});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardOutput().toStdString()
                                      << lint.readAllStandardError().toStdString();
    }
}
