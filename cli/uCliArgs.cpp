/*
 * Holds the command line's grammar as constant tables of global options and commands, parses an
 * argument list against them, and builds the help from the same tables. ParseCliArgs reads the
 * tokens once, left to right. Options are looked up in the global table first, then in the table
 * of the command read so far. Other tokens pick a group, then the subcommand, then the operands.
 * The help builders and HelpTextKeys derive each text's key from the table entries and fall back
 * to the English text in the tables, so the language files and the help draw on one set of keys.
 */
#include "uCliArgs.h"

#include "uCliTexts.h"

#include <QRegularExpression>

namespace {

// This is the English fallback for "help.exit" in ProgramHelp and the English text that
// HelpTextKeys lists for that key, so both read this one constant.
const char kExitHelp[] =
    "Data goes to stdout, messages to stderr. Exit codes: 0 done, 1 a refused value or an empty range, 64 usage, "
    "65 bad data, 66 no such input or a logger without samples, 69 no logger, 73 an output exists or cannot be "
    "made, 74 I/O error, 75 the logger did not answer, 77 no permission. \"zr907 COMMAND --help\" describes one "
    "command.";

// The order here is the order of the help's option list. These are matched before a command's own
// options, so a command option with the same name as one of these would never be reached.
const std::vector<TOptionDef> kGlobalOptions = {
    {"--port", "PATH", "the logger's serial port, when several are connected"},
    {"--format", "text|json", "how results are printed on stdout (default text)"},
    {"--lang", "1033|2052|1028", "language of the messages: English, Simplified or Traditional Chinese"},
    {"--quiet", nullptr, "print only data and errors"},
    {"--progress", nullptr, "draw the download's progress on stderr (default: only on a terminal)"},
    {"--no-progress", nullptr, "never draw the progress"},
    {"--verbose", nullptr, "every request and reply in hex on stderr, with its timing"},
    {"--help", nullptr, "this help; after a command, that command's help"},
    {"--version", nullptr, "the program's version"},
};

// This order is the help's listing order. A two-word name can only be reached through a group in
// kGroups. MinOperands and MaxOperands are checked after all tokens are read, and Required only
// changes how the usage line shows the option.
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
     "on stdout. A progress bar shows on stderr when it is a terminal. Every output is checked "
     "before the download starts. A logger without samples exits with 66.",
     {{"-o", "PATH", "the .log file, or the folder for the generated name"},
      {"--csv", "FILE", "also export the data list as CSV, as the window does (- for stdout)"},
      {"--txt", "FILE", "also export the data list as fixed-width text (- for stdout)"},
      {"--json", "FILE", "also export the samples as JSON (- for stdout)"}}},
    {"config get",
     "[KEY]",
     0,
     1,
     "show the logger's settings, or one of them",
     "Reads the settings config set can change and prints them, or only the value of KEY (name, "
     "interval, delay, start, loop, t-high, t-low, rh-high, rh-low), in the form config set takes.",
     {}},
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
     "FILE.log|-",
     1,
     1,
     "show a data set's header and statistics",
     "Prints the logger, model, sample count, first and last time and the statistics of every "
     "channel the model records, computed over all samples.",
     {}},
    {"export",
     "FILE.log|-",
     1,
     1,
     "export a data set",
     "Writes the samples of a .log file, all of them or those from --from to --to (both included). "
     "Times are the logger's clock, as yyyy-MM-dd[ HH:mm[:ss]]; an output file that exists is never "
     "replaced. A range without samples writes nothing and exits with 1, as report does. - reads "
     "the .log from stdin.",
     {{"--csv", "FILE", "the data list as CSV, the window's export byte for byte (- for stdout)"},
      {"--txt", "FILE", "the data list as fixed-width text, as the window exports it (- for stdout)"},
      {"--json", "FILE", "JSON for programs (- for stdout)"},
      {"--from", "TIME", "first time exported"},
      {"--to", "TIME", "last time exported"}}},
    {"report",
     "FILE.log|-",
     1,
     1,
     "the trip report of a data set as a PDF",
     "Writes the trip report the window's Report... saves: header, summary of every channel with the "
     "mean kinetic temperature, chart, alarm table and verdict, optionally every sample. Alarm limits "
     "not given are those last used for the logger in the window; --no-limits starts without. The "
     "texts follow --lang. An existing file is never replaced. A range without samples writes nothing "
     "and exits with 1, as export does.",
     {{"-o", "FILE.pdf", "the report's file (- for stdout)", true},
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
};

// These are the first words of the two-word commands. A token found here is held until the next
// non-option token completes the name. A group alone is no command, so "config" alone ends in
// usageNeedsSubcommand.
const QStringList kGroups = {QStringLiteral("config"), QStringLiteral("clock"), QStringLiteral("offsets")};

bool IsNumber(const QString &token)
{
    // Matches a dash followed by a digit or a dot, so "-1.5" and "-.5" pass as operands while "-o"
    // and "--5" do not.
    static const QRegularExpression number(QStringLiteral("^-[0-9.]"));
    return number.match(token).hasMatch();
}

const TOptionDef *FindOption(const std::vector<TOptionDef> &options, const QString &name)
{
    // This is a linear search where the first entry with that exact name wins.
    for (const TOptionDef &option : options)
        if (name == QLatin1String(option.Name))
            return &option;
    return nullptr;
}

// An option's value that names a file or a port: an empty one names nothing.
bool NamesAFile(const TOptionDef &option)
{
    const QLatin1String arg(option.Arg);
    // True for PATH (--port, download's -o) and for any placeholder starting with FILE (--csv
    // FILE, report's -o FILE.pdf). TIME, TEXT and number arguments may be empty.
    return arg == QLatin1String("PATH") || arg.startsWith(QLatin1String("FILE"));
}

// The part of a help key that names a command or an option: "config set" -> "config-set",
// "--t-high" -> "t-high".
QString KeyPart(const char *name)
{
    QString part = QLatin1String(name);
    // Every leading dash is removed, not only the first: "--csv" becomes "csv".
    while (part.startsWith(QLatin1Char('-')))
        part.remove(0, 1);
    return part.replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString OptionKey(const char *command, const TOptionDef &option)
{
    // Without a command the middle part is "global": --port gives "opt.global.port", and report's
    // --t-high gives "opt.report.t-high".
    return QStringLiteral("opt.%1.%2").arg(command ? KeyPart(command) : QStringLiteral("global"), KeyPart(option.Name));
}

QString HelpText(const TCliTexts &texts, const QString &key, const char *english)
{
    // The key goes to the texts as Latin-1; it is built only from the ASCII names in the tables.
    return texts.Get(key.toLatin1().constData(), QString::fromUtf8(english));
}

// Columns a text takes on a terminal: Chinese characters take two.
qsizetype Columns(const QString &text)
{
    qsizetype width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

QString OptionLine(const TCliTexts &texts, const char *command, const TOptionDef &option)
{
    QString head = QStringLiteral("  ") + QLatin1String(option.Name);
    if (option.Arg)
        head += QLatin1Char(' ') + QLatin1String(option.Arg);
    // The option and its placeholder are padded to 28 characters. leftJustified does not cut a
    // longer head, so it stays whole and pushes the help text right.
    return head.leftJustified(28) + HelpText(texts, OptionKey(command, option), option.Help) + QLatin1Char('\n');
}

// Wraps at spaces, and between any two Chinese characters (which have no spaces between them).
QString Wrapped(const QString &text, int width = 78)
{
    QString out, line;
    qsizetype lineWidth = 0;
    // A piece goes on a new line when it would pass the width. The space counts only for a spaced
    // piece, and it is dropped after a break so no line starts with a space. A piece wider than
    // the width still goes whole onto an empty line. With the width at 78 and 75 used, a spaced
    // 4-column word gives 75+1+4=80, so it breaks.
    auto add = [&](const QString &piece, bool spaced) {
        const qsizetype w = Columns(piece);
        if (!line.isEmpty() && lineWidth + (spaced ? 1 : 0) + w > width) {
            out += line + QLatin1Char('\n');
            line.clear();
            lineWidth = 0;
            spaced = false;
        }
        if (spaced && !line.isEmpty()) {
            line += QLatin1Char(' ');
            ++lineWidth;
        }
        line += piece;
        lineWidth += w;
    };
    // Each word is cut into pieces: runs of narrow characters stay together, and each wide
    // character is a piece of its own. Only the word's first piece carries the space, so the
    // pieces of one word join without spaces but may break between them.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool first = true;
        QString latin;
        for (const QChar c : word) {
            if (c.unicode() < 0x1100) {
                latin += c;
                continue;
            }
            if (!latin.isEmpty()) {
                add(latin, first);
                first = false;
                latin.clear();
            }
            add(QString(c), first);
            first = false;
        }
        if (!latin.isEmpty())
            add(latin, first);
    }
    // The last line is always appended with a newline, so an empty text gives a single newline.
    return out + line + QLatin1Char('\n');
}

} // namespace

const std::vector<TCommandDef> &CommandDefs()
{
    return kCommands;
}

const std::vector<TOptionDef> &GlobalOptionDefs()
{
    return kGlobalOptions;
}

// The whole name must match exactly, so a subcommand is found only as "group sub" with one space.
const TCommandDef *FindCommand(const QString &name)
{
    for (const TCommandDef &command : kCommands)
        if (name == QLatin1String(command.Name))
            return &command;
    return nullptr;
}

bool ParseCliArgs(const QStringList &arguments, TCliArgs *args, TCliError *error)
{
    *args = TCliArgs();
    const TCommandDef *command = nullptr;
    QString group;
    // Stores the key and its placeholder values and always answers false, so each use is "return
    // fail(...)". What was set in *args before the error stays there.
    auto fail = [error](const char *key, QStringList values = {}) {
        *error = TCliError{key, std::move(values)};
        return false;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString token = arguments[i];
        // A token is an option only if it starts with a dash, is longer than one character, is not
        // a number and is not "--". A lone "-" therefore reaches the operands, as the FILE.log|-
        // operand needs.
        if (token.startsWith(QLatin1Char('-')) && token.size() > 1 && !IsNumber(token) &&
            token != QLatin1String("--")) {
            QString value;
            bool inlineValue = false;
            const qsizetype eq = token.indexOf(QLatin1Char('='));
            // Only a long option splits at "=": "--csv=out.csv" gives "--csv" and "out.csv".
            // "-o=x" stays one token and is refused as unknown.
            if (token.startsWith(QLatin1String("--")) && eq > 0) {
                value = token.mid(eq + 1);
                token = token.left(eq);
                inlineValue = true;
            }
            // "-h" is the only short alias; it then goes through the same lookup as --help.
            if (token == QLatin1String("-h"))
                token = QStringLiteral("--help");
            const TOptionDef *option = FindOption(kGlobalOptions, token);
            // A command's own options are found only once its command has been read, so such an
            // option placed before the command is refused as unknown.
            if (!option && command)
                option = FindOption(command->Options, token);
            if (!option)
                return fail("usageUnknownOption", {token});
            // The next argument becomes the value whatever it looks like, so "--note --x" takes
            // "--x" as the note.
            if (option->Arg && !inlineValue) {
                if (i + 1 >= arguments.size())
                    return fail("usageNeedsValue", {token, QLatin1String(option->Arg)});
                value = arguments[++i];
            } else if (!option->Arg && inlineValue) {
                return fail("usageNoValue", {token});
            }
            // An empty value is refused only for options that name a file or a port; "--title=" is
            // accepted with an empty title.
            if (option->Arg && value.isEmpty() && NamesAFile(*option))
                return fail("usageEmptyValue", {token});
            if (token == QLatin1String("--help")) {
                args->Help = true;
            } else if (token == QLatin1String("--version")) {
                args->Version = true;
            } else if (token == QLatin1String("--quiet")) {
                args->Quiet = true;
            } else if (token == QLatin1String("--verbose")) {
                args->Verbose = true;
            } else if (token == QLatin1String("--progress") || token == QLatin1String("--no-progress")) {
                const bool on = token == QLatin1String("--progress");
                if (args->Progress && *args->Progress != on)
                    return fail("usageProgress");
                args->Progress = on;
            } else if (token == QLatin1String("--port")) {
                args->Port = value;
            } else if (token == QLatin1String("--format")) {
                if (value != QLatin1String("text") && value != QLatin1String("json"))
                    return fail("usageFormat", {value});
                args->Json = value == QLatin1String("json");
            } else if (token == QLatin1String("--lang")) {
                if (value != QLatin1String("1033") && value != QLatin1String("2052") && value != QLatin1String("1028"))
                    return fail("usageLang", {value});
                args->Lang = value.toInt();
            } else {
                // Command options go into the map, flags with an empty value. A second use of any
                // command option is refused, even a flag.
                if (args->Options.contains(token))
                    return fail("usageTwice", {token});
                args->Options.insert(token, value);
            }
            continue;
        }
        // After "--" the next token is taken as it stands, so a file named "-x.log" can be an
        // operand. A trailing "--" stays as the token itself and is read as a command name or an
        // operand.
        if (token == QLatin1String("--") && i + 1 < arguments.size())
            token = arguments[++i];
        // The first non-option token is either a group, held for the next token, or a whole
        // command.
        if (!command && group.isEmpty()) {
            if (kGroups.contains(token)) {
                group = token;
                continue;
            }
            command = FindCommand(token);
            if (!command)
                return fail("usageUnknownCommand", {token});
            args->Command = token;
            continue;
        }
        // With a group held, this token completes the name: "config" then "set" gives "config
        // set".
        if (!command) {
            command = FindCommand(group + QLatin1Char(' ') + token);
            if (!command)
                return fail("usageUnknownCommand", {group + QLatin1Char(' ') + token});
            args->Command = group + QLatin1Char(' ') + token;
            continue;
        }
        args->Operands << token;
    }

    // Help and version skip the command and operand checks. A group alone becomes the Command, so
    // CommandHelp("offsets") can list both offsets commands.
    if (args->Help || args->Version) {
        if (!command && !group.isEmpty())
            args->Command = group;
        return true;
    }
    if (!command)
        return group.isEmpty() ? fail("usageNoCommand") : fail("usageNeedsSubcommand", QStringList{group});
    // For example, "offsets set 1 2" has two operands where three are needed and gives
    // usageOperands; "info x" gives usageNoOperands.
    if (args->Operands.size() < command->MinOperands || args->Operands.size() > command->MaxOperands) {
        if (command->MaxOperands == 0)
            return fail("usageNoOperands", QStringList{args->Command});
        return fail("usageOperands", QStringList{args->Command, QLatin1String(command->Operands)});
    }
    // Only a FILE operand is checked for an empty text; "-" passes here.
    if (QLatin1String(command->Operands).startsWith(QLatin1String("FILE")) && args->Operands.value(0).isEmpty())
        return fail("usageEmptyOperand", {args->Command});
    return true;
}

// Command names are padded to 22 characters ahead of their summaries, and the exit-code text is
// wrapped at 78 columns.
QString ProgramHelp(const TCliTexts &texts)
{
    QString text = texts.Get("help.usage", QStringLiteral("Usage:")) +
                   QStringLiteral(" zr907 [--port PATH] [--format text|json] [--lang CODE] COMMAND ...\n\n") +
                   texts.Get("help.program", QStringLiteral("The command-line companion of the ZR907 data loggers.")) +
                   QStringLiteral("\n\n") + texts.Get("help.commands", QStringLiteral("Commands:")) + QLatin1Char('\n');
    for (const TCommandDef &command : kCommands)
        text += (QStringLiteral("  ") + QLatin1String(command.Name)).leftJustified(22) +
                HelpText(texts, QStringLiteral("sum.") + KeyPart(command.Name), command.Summary) + QLatin1Char('\n');
    text += QLatin1Char('\n') + texts.Get("help.options", QStringLiteral("Options:")) + QLatin1Char('\n');
    for (const TOptionDef &option : kGlobalOptions)
        text += OptionLine(texts, nullptr, option);
    text += QLatin1Char('\n') + Wrapped(texts.Get("help.exit", QString::fromUtf8(kExitHelp)));
    return text;
}

// A name matches a command exactly or as its group: "offsets" selects "offsets get" and "offsets
// set", and their helps are joined by a blank line. A name that selects nothing gives the
// program's help instead.
QString CommandHelp(const QString &name, const TCliTexts &texts)
{
    QString text;
    for (const TCommandDef &command : kCommands) {
        const QString commandName = QLatin1String(command.Name);
        if (commandName != name && !commandName.startsWith(name + QLatin1Char(' ')))
            continue;
        QString usage = texts.Get("help.usage", QStringLiteral("Usage:")) + QStringLiteral(" zr907 ") + commandName;
        for (const TOptionDef &option : command.Options) {
            const QString shown =
                QLatin1String(option.Name) + (option.Arg ? QLatin1Char(' ') + QLatin1String(option.Arg) : QString());
            // In the usage line options come before the operands; a Required option is shown bare
            // and the others in brackets.
            usage += option.Required ? QLatin1Char(' ') + shown : QStringLiteral(" [") + shown + QLatin1Char(']');
        }
        // Commands without operands have an empty string here, so testing the first character is
        // enough.
        if (*command.Operands)
            usage += QLatin1Char(' ') + QLatin1String(command.Operands);
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += usage + QStringLiteral("\n\n") +
                Wrapped(HelpText(texts, QStringLiteral("help.") + KeyPart(command.Name), command.Help));
        if (!command.Options.empty()) {
            text += QLatin1Char('\n') + texts.Get("help.options", QStringLiteral("Options:")) + QLatin1Char('\n');
            for (const TOptionDef &option : command.Options)
                text += OptionLine(texts, command.Name, option);
        }
    }
    if (text.isEmpty())
        return ProgramHelp(texts);
    return text + QLatin1Char('\n') +
           Wrapped(
               texts.Get("help.common",
                         QStringLiteral("The options of every command: --port, --format, --lang, --quiet, --progress, "
                                        "--no-progress, --verbose (see zr907 --help).")));
}

QList<QPair<QString, QString>> HelpTextKeys()
{
    // These are the same keys and English texts that ProgramHelp and CommandHelp use as fallbacks,
    // so a language file built from this list covers every text the help can ask for.
    QList<QPair<QString, QString>> keys = {
        {QStringLiteral("help.program"), QStringLiteral("The command-line companion of the ZR907 data loggers.")},
        {QStringLiteral("help.usage"), QStringLiteral("Usage:")},
        {QStringLiteral("help.commands"), QStringLiteral("Commands:")},
        {QStringLiteral("help.options"), QStringLiteral("Options:")},
        {QStringLiteral("help.exit"), QString::fromUtf8(kExitHelp)},
        {QStringLiteral("help.common"),
         QStringLiteral("The options of every command: --port, --format, --lang, --quiet, --progress, "
                        "--no-progress, --verbose (see zr907 --help).")},
    };
    for (const TOptionDef &option : kGlobalOptions)
        keys << qMakePair(OptionKey(nullptr, option), QString::fromUtf8(option.Help));
    // Each command gives its "sum." and "help." keys, then one "opt." key per option, in table
    // order after the global options.
    for (const TCommandDef &command : kCommands) {
        keys << qMakePair(QStringLiteral("sum.") + KeyPart(command.Name), QString::fromUtf8(command.Summary))
             << qMakePair(QStringLiteral("help.") + KeyPart(command.Name), QString::fromUtf8(command.Help));
        for (const TOptionDef &option : command.Options)
            keys << qMakePair(OptionKey(command.Name, option), QString::fromUtf8(option.Help));
    }
    return keys;
}
