#pragma once

#include <QMap>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>
#include <vector>

// The command line: global options, a command (with its subcommand), the command's own options
// and its operands. Options may come before or after the command; "--opt=value" and
// "--opt value" are the same; a token that starts with "-" followed by a digit or "." is a
// number (an offset of -1.5), not an option.
struct TCliArgs
{
    QString Command; // "download", "config set", "offsets get" ...
    QStringList Operands;
    QMap<QString, QString> Options; // "--csv" -> "out.csv"; flags map to an empty text
    QString Port;                   // --port
    bool Json = false;              // --format json
    int Lang = 0;                   // --lang; 0 when not given
    bool Help = false;              // --help or -h
    bool Version = false;           // --version
    bool Quiet = false;             // --quiet: only data and errors
    bool Verbose = false;           // --verbose: every request and reply on stderr
    std::optional<bool> Progress;   // --progress / --no-progress; unset: only on a terminal

    bool Has(const QString &option) const { return Options.contains(option); }
    QString Value(const QString &option) const { return Options.value(option); }
};

struct TOptionDef
{
    const char *Name; // "--csv", "-o"
    const char *Arg;  // nullptr for a flag, else its placeholder ("FILE")
    const char *Help;
    bool Required = false; // shown without brackets in the usage line; the command checks it
};

struct TCommandDef
{
    const char *Name; // "offsets set"
    const char *Operands;
    int MinOperands;
    int MaxOperands;
    const char *Summary;
    const char *Help; // what it does, in more words
    std::vector<TOptionDef> Options;
};

// A usage error: the key of its text in the language files (section [cli]) and the values of
// its %s placeholders, so it can be told in the language of the run.
struct TCliError
{
    const char *Key = nullptr;
    QStringList Args;
};

class TCliTexts;

// Every command the program has, in the order the help lists them, and the options every
// command takes.
const std::vector<TCommandDef> &CommandDefs();
const std::vector<TOptionDef> &GlobalOptionDefs();
const TCommandDef *FindCommand(const QString &name);

// Parses `arguments` (without the program's name). On a usage error answers false with the
// reason in *error; --help is not an error, and neither is a command missing when --help or
// --version is given. What was read before the error (--lang, --format) stays in *args.
bool ParseCliArgs(const QStringList &arguments, TCliArgs *args, TCliError *error);

// The program's help, or one command's (also one that has subcommands: "offsets"), in the
// language of `texts`.
QString ProgramHelp(const TCliTexts &texts);
QString CommandHelp(const QString &command, const TCliTexts &texts);
// The keys of the help texts in the language files: "sum.<command>", "help.<command>",
// "opt.<command>.<option>" (spaces and leading dashes dropped: "opt.download.csv",
// "opt.global.port"), with their English text.
QList<QPair<QString, QString>> HelpTextKeys();
