#include "uCommandLine.h"

#include "zr907_version.h"

TCommandLine ParseCommandLine(const QStringList &args)
{
    TCommandLine line;
    bool options = true;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            // The first of --help and --version wins, as with most programs.
            if (line.Action == TCommandLine::TAction::Run)
                line.Action = TCommandLine::TAction::Help;
        } else if (options && arg == QLatin1String("--version")) {
            if (line.Action == TCommandLine::TAction::Run)
                line.Action = TCommandLine::TAction::Version;
        } else if (options && arg.size() > 1 && arg.startsWith(u'-')) {
            // Not a file: a misspelt option would otherwise be "opened" as one.
            if (line.Error.isEmpty())
                line.Error = QStringLiteral("unknown option %1").arg(arg);
        } else if (!arg.isEmpty()) {
            line.Files.append(arg);
        }
    }
    // Help and version answer whatever else is there (Qt's options among it, before QApplication
    // has taken them out).
    if (line.Action != TCommandLine::TAction::Run)
        line.Error.clear();
    else if (!line.Error.isEmpty())
        line.Action = TCommandLine::TAction::UsageError;
    return line;
}

QString CommandLineUsage(const QString &program)
{
    return QStringLiteral("Usage: %1 [OPTION]... [FILE.log]...\n"
                          "The ZR907 data logger program: connects to ZR907A, ZR907B and ZR907C loggers, reads and\n"
                          "changes their settings, downloads their samples and shows them as a table and a chart,\n"
                          "saves, exports and prints them and writes trip reports. Each FILE.log named on the\n"
                          "command line opens as File > Open opens it.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "      --version  show the version and exit\n"
                          "      --         end of the options: every argument after it is a file\n"
                          "\n"
                          "Qt's own options (-platform, -style, ...) are accepted too. The command-line program\n"
                          "zr907 does the same work without a window; see zr907(1).\n")
        .arg(program);
}

QString CommandLineVersion(const QString &program)
{
    return QStringLiteral("%1 %2\n").arg(program, QStringLiteral(ZR907_VERSION_TEXT));
}

QStringList ArgumentList(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}
