#include "uCliArgs.h"

#include <QRegularExpression>

namespace {

const std::vector<TOptionDef> kGlobalOptions = {
    {"--port", "PATH", "the logger's serial port, when several are connected"},
    {"--format", "text|json", "how results are printed on stdout (default text)"},
    {"--lang", "1033|2052|1028", "language of the messages: English, Simplified or Traditional Chinese"},
    {"--all", nullptr, "every attached logger at once (the commands that talk to a logger)"},
    {"--strict-timing", nullptr, "take a reply only after 800 ms of silence, as the window does by default"},
    {"--archive", "LOCATION",
     "the archive: a file (SQLite) or postgresql://user@host[:port]/db (default ZR907_ARCHIVE, else "
     "archive.sqlite in the data folder)"},
    {"--no-archive", nullptr, "neither store the download nor write the audit trail"},
    {"--help", nullptr, "this help; after a command, that command's help"},
    {"--version", nullptr, "the program's version"},
};

const std::vector<TCommandDef> kCommands = {
    {"scan",
     "",
     0,
     0,
     "list the loggers' USB bridges and their ports",
     "Lists every logger bridge the program finds (the same discovery as the window's Connect, "
     "ZR907_EXTRA_BRIDGES included): its port, vendor and product id and serial number.",
     {}},
    {"info",
     "",
     0,
     0,
     "connect and show the logger's settings",
     "Connects, reads the logger's information and prints every field of the device page: name, "
     "model, serial id, log interval, samples stored and capacity, flash time, start mode and delay, "
     "loop recording, alarm limits and clock.",
     {}},
    {"download",
     "",
     0,
     0,
     "download every sample and save it as a .log file",
     "Downloads the whole log and saves it like the window's Save: an existing file is never "
     "replaced. Without -o, or when -o names a folder, the file gets the generated name "
     "<logger>_yyyyMMdd_HHmmss.log (in the current folder without -o). The saved path is printed "
     "on stdout. A progress bar shows on stderr when it is a terminal.",
     {{"-o", "PATH", "the .log file, or the folder for the generated name"},
      {"--csv", "FILE", "also export the data list as CSV, as the window does"},
      {"--txt", "FILE", "also export the data list as fixed-width text"},
      {"--json", "FILE", "also export the samples as JSON (- for stdout)"}}},
    {"config set",
     "KEY=VALUE...",
     1,
     9,
     "change the logger's settings",
     "Reads the logger's settings, changes only the named ones and writes them back, after the "
     "checks of the setup dialog. Keys: name, interval (s), delay (s), start=nodelay|delay, "
     "loop=on|off, t-high, t-low (whole degrees C), rh-high, rh-low (whole %RH). A refused value "
     "changes nothing and exits with 1.",
     {}},
    {"clock sync", "", 0, 0, "set the logger's clock to this computer's time", "Sends the computer's local time.", {}},
    {"offsets get",
     "",
     0,
     0,
     "show the present readings and the offsets",
     "Reads the present readings and the user offsets (with --factory, the manufacturer offsets too).",
     {{"--factory", nullptr, "also show the manufacturer offsets"}}},
    {"offsets set",
     "T H P",
     3,
     3,
     "write the user or the manufacturer offsets",
     "Writes the temperature (C), humidity (%RH) and pressure (hPa) offsets, each from -6.0 to 6.0 "
     "in steps of 0.1. The manufacturer offsets need the access word, typed at a prompt without "
     "echo or taken from the environment variable ZR907_ACCESS_WORD.",
     {{"--user", nullptr, "write the user offsets"}, {"--factory", nullptr, "write the manufacturer offsets"}}},
    {"watch",
     "",
     0,
     0,
     "print the logger's present readings as they come",
     "Polls the logger's present readings (the offsets page's current values) and prints one line per "
     "reading: the computer's time, the temperature, the humidity, the pressure and the dew point (the "
     "channels the model measures) and the logger's name; with --format json one JSON object a line. "
     "Each line is flushed at once. Ends after --count readings, on Ctrl-C, SIGTERM or when the reader "
     "of stdout goes; three readings missed in a row end it with the failure's exit code.",
     {{"--interval", "S", "seconds between readings (default 2, at least 0.05)"},
      {"--count", "N", "stop after N readings"}}},
    {"erase",
     "",
     0,
     0,
     "delete every sample stored in the logger",
     "Refused without --yes.",
     {{"--yes", nullptr, "really delete"}}},
    {"restore-defaults",
     "",
     0,
     0,
     "restore the logger's factory settings",
     "Refused without --yes.",
     {{"--yes", nullptr, "really restore"}}},
    {"show",
     "FILE.log",
     1,
     1,
     "show a data set's header and statistics",
     "Prints the logger, model, sample count, first and last time and the statistics of every "
     "channel the model records, computed over all samples.",
     {}},
    {"export",
     "FILE.log",
     1,
     1,
     "export a data set",
     "Writes the samples of a .log file, all of them or those from --from to --to (both included). "
     "Times are the logger's clock, as yyyy-MM-dd[ HH:mm[:ss]]; an output file that exists is never "
     "replaced.",
     {{"--csv", "FILE", "the data list as CSV, the window's export byte for byte"},
      {"--txt", "FILE", "the data list as fixed-width text, as the window exports it"},
      {"--json", "FILE", "JSON for programs (- for stdout)"},
      {"--from", "TIME", "first time exported"},
      {"--to", "TIME", "last time exported"}}},
    {"report",
     "FILE.log",
     1,
     1,
     "the trip report of a data set as a PDF",
     "Writes the trip report the window's Report... saves: header, summary of every channel with the "
     "mean kinetic temperature, chart, alarm table and verdict, optionally every sample. Alarm limits "
     "not given are those last used for the logger in the window; --no-limits starts without. The "
     "texts follow --lang. An existing file is never replaced.",
     {{"-o", "FILE.pdf", "the report's file"},
      {"--t-high", "C", "high temperature limit (-100 to 200, tenths)"},
      {"--t-low", "C", "low temperature limit"},
      {"--rh-high", "%RH", "high humidity limit (0 to 100)"},
      {"--rh-low", "%RH", "low humidity limit"},
      {"--no-limits", nullptr, "forget the limits last used for the logger"},
      {"--energy", "KJ", "activation energy of the mean kinetic temperature (default 83.144)"},
      {"--from", "TIME", "first time reported"},
      {"--to", "TIME", "last time reported"},
      {"--title", "TEXT", "the report's title"},
      {"--note", "TEXT", "a note under the header"},
      {"--samples", nullptr, "add the table of every sample"}}},
    {"archive list",
     "",
     0,
     0,
     "list the data sets in the archive",
     "Lists the archived data sets, oldest first: id, logger, model, first and last sample, samples, "
     "verdict, who stored it and when (UTC). A set is listed when its samples reach into the range "
     "--from to --to (the logger's clock).",
     {{"--logger", "NAME", "only this logger's sets"},
      {"--from", "TIME", "sets with samples from this time on"},
      {"--to", "TIME", "sets with samples up to this time"},
      {"--verdict", "pass|fail|none", "only sets with this alarm verdict"}}},
    {"archive get",
     "ID|SHA256",
     1,
     1,
     "write an archived data set to a .log file",
     "Writes the set's bytes exactly as they were stored; a set whose bytes no longer match their "
     "SHA-256 is refused (65). An existing file is never replaced.",
     {{"-o", "FILE.log", "the file (- for stdout)"}}},
    {"archive import",
     "FILE.log...",
     1,
     100000,
     "store .log files in the archive",
     "Stores each file's bytes with its SHA-256; a file already archived is not stored twice. The "
     "verdict is taken against the alarm limits last used for that logger in a report.",
     {}},
    {"archive verify",
     "",
     0,
     0,
     "check the audit trail and every archived set",
     "Recomputes the chain of hashes of the audit trail and the SHA-256 of every stored set, and names "
     "the first entry that does not match (exit 65).",
     {}},
    {"archive sign",
     "ID|SHA256",
     1,
     1,
     "sign an archived data set",
     "Adds a signature to the audit trail: who, when, the meaning and the set's SHA-256. Trip reports "
     "of the set list its signatures.",
     {{"--meaning", "TEXT", "what the signature means: reviewed, approved, or your own words"}}},
    {"audit",
     "",
     0,
     0,
     "show the audit trail",
     "Lists the audit trail: every download, import, report, export, signature and change made to a "
     "logger, with who, which computer and when (UTC). --from and --to are this computer's local time.",
     {{"--logger", "NAME", "only this logger's entries"},
      {"--from", "TIME", "entries from this time on"},
      {"--to", "TIME", "entries up to this time"}}},
};

const QStringList kGroups = {QStringLiteral("config"), QStringLiteral("clock"), QStringLiteral("offsets"),
                             QStringLiteral("archive")};

bool IsNumber(const QString &token)
{
    static const QRegularExpression number(QStringLiteral("^-[0-9.]"));
    return number.match(token).hasMatch();
}

const TOptionDef *FindOption(const std::vector<TOptionDef> &options, const QString &name)
{
    for (const TOptionDef &option : options)
        if (name == QLatin1String(option.Name))
            return &option;
    return nullptr;
}

QString OptionLine(const TOptionDef &option)
{
    QString head = QStringLiteral("  ") + QLatin1String(option.Name);
    if (option.Arg)
        head += QLatin1Char(' ') + QLatin1String(option.Arg);
    return head.leftJustified(28) + QLatin1String(option.Help) + QLatin1Char('\n');
}

QString Wrapped(const QString &text, int width = 78)
{
    QString out, line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line + QLatin1Char('\n');
}

} // namespace

const std::vector<TCommandDef> &CommandDefs()
{
    return kCommands;
}

const TCommandDef *FindCommand(const QString &name)
{
    for (const TCommandDef &command : kCommands)
        if (name == QLatin1String(command.Name))
            return &command;
    return nullptr;
}

bool ParseCliArgs(const QStringList &arguments, TCliArgs *args, QString *error)
{
    *args = TCliArgs();
    const TCommandDef *command = nullptr;
    QString group;
    auto fail = [error](const QString &why) {
        *error = why;
        return false;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString token = arguments[i];
        if (token.startsWith(QLatin1Char('-')) && token.size() > 1 && !IsNumber(token) &&
            token != QLatin1String("--")) {
            QString value;
            bool inlineValue = false;
            const qsizetype eq = token.indexOf(QLatin1Char('='));
            if (token.startsWith(QLatin1String("--")) && eq > 0) {
                value = token.mid(eq + 1);
                token = token.left(eq);
                inlineValue = true;
            }
            if (token == QLatin1String("-h"))
                token = QStringLiteral("--help");
            const TOptionDef *option = FindOption(kGlobalOptions, token);
            if (!option && command)
                option = FindOption(command->Options, token);
            if (!option)
                return fail(QStringLiteral("unknown option %1").arg(token));
            if (option->Arg && !inlineValue) {
                if (i + 1 >= arguments.size())
                    return fail(QStringLiteral("%1 needs a value (%2)").arg(token, QLatin1String(option->Arg)));
                value = arguments[++i];
            } else if (!option->Arg && inlineValue) {
                return fail(QStringLiteral("%1 takes no value").arg(token));
            }
            if (token == QLatin1String("--help")) {
                args->Help = true;
            } else if (token == QLatin1String("--version")) {
                args->Version = true;
            } else if (token == QLatin1String("--strict-timing")) {
                args->StrictTiming = true;
            } else if (token == QLatin1String("--all")) {
                args->All = true;
            } else if (token == QLatin1String("--port")) {
                args->Port = value;
            } else if (token == QLatin1String("--format")) {
                if (value != QLatin1String("text") && value != QLatin1String("json"))
                    return fail(QStringLiteral("--format is text or json, not %1").arg(value));
                args->Json = value == QLatin1String("json");
            } else if (token == QLatin1String("--lang")) {
                if (value != QLatin1String("1033") && value != QLatin1String("2052") && value != QLatin1String("1028"))
                    return fail(QStringLiteral("--lang is 1033, 2052 or 1028, not %1").arg(value));
                args->Lang = value.toInt();
            } else {
                if (args->Options.contains(token))
                    return fail(QStringLiteral("%1 is given twice").arg(token));
                args->Options.insert(token, value);
            }
            continue;
        }
        if (token == QLatin1String("--") && i + 1 < arguments.size())
            token = arguments[++i];
        if (!command && group.isEmpty()) {
            if (kGroups.contains(token)) {
                group = token;
                continue;
            }
            command = FindCommand(token);
            if (!command)
                return fail(QStringLiteral("unknown command %1").arg(token));
            args->Command = token;
            continue;
        }
        if (!command) {
            command = FindCommand(group + QLatin1Char(' ') + token);
            if (!command)
                return fail(QStringLiteral("unknown command %1 %2").arg(group, token));
            args->Command = group + QLatin1Char(' ') + token;
            continue;
        }
        args->Operands << token;
    }

    if (args->Help || args->Version) {
        if (!command && !group.isEmpty())
            args->Command = group;
        return true;
    }
    if (!command)
        return fail(group.isEmpty() ? QStringLiteral("no command given")
                                    : QStringLiteral("%1 needs a subcommand").arg(group));
    if (args->Operands.size() < command->MinOperands || args->Operands.size() > command->MaxOperands)
        return fail(QStringLiteral("%1 takes %2")
                        .arg(args->Command, command->MaxOperands == 0 ? QStringLiteral("no operands")
                                                                      : QLatin1String(command->Operands)));
    return true;
}

QString ProgramHelp()
{
    QString text = QStringLiteral("Usage: zr907 [--port PATH | --all] [--format text|json] [--lang CODE] "
                                  "[--strict-timing] COMMAND ...\n\n"
                                  "The command-line companion of the ZR907 data loggers.\n\nCommands:\n");
    for (const TCommandDef &command : kCommands)
        text += (QStringLiteral("  ") + QLatin1String(command.Name)).leftJustified(22) +
                QLatin1String(command.Summary) + QLatin1Char('\n');
    text += QStringLiteral("\nOptions:\n");
    for (const TOptionDef &option : kGlobalOptions)
        text += OptionLine(option);
    text +=
        QStringLiteral("\nData goes to stdout, messages to stderr. Exit codes: 0 done, 1 a refused value, 64 usage,\n"
                       "65 bad data, 66 no such input, 69 no logger, 73 output exists, 74 I/O error,\n"
                       "75 the logger did not answer, 77 no permission.\n"
                       "\"zr907 COMMAND --help\" describes one command.\n");
    return text;
}

QString CommandHelp(const QString &name)
{
    QString text;
    for (const TCommandDef &command : kCommands) {
        const QString commandName = QLatin1String(command.Name);
        if (commandName != name && !commandName.startsWith(name + QLatin1Char(' ')))
            continue;
        QString usage = QStringLiteral("Usage: zr907 ") + commandName;
        for (const TOptionDef &option : command.Options)
            usage += QStringLiteral(" [") + QLatin1String(option.Name) +
                     (option.Arg ? QLatin1Char(' ') + QLatin1String(option.Arg) : QString()) + QLatin1Char(']');
        if (*command.Operands)
            usage += QLatin1Char(' ') + QLatin1String(command.Operands);
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += usage + QStringLiteral("\n\n") + Wrapped(QLatin1String(command.Help));
        if (!command.Options.empty()) {
            text += QStringLiteral("\nOptions:\n");
            for (const TOptionDef &option : command.Options)
                text += OptionLine(option);
        }
    }
    if (text.isEmpty())
        return ProgramHelp();
    return text +
           QStringLiteral("\nThe options of every command: --port, --all, --format, --lang, --strict-timing (see "
                          "zr907 --help).\n");
}
