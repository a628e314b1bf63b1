#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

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
    bool StrictTiming = false;      // --strict-timing: every reply ends with 800 ms of silence
    bool All = false;               // --all: every attached logger at once

    bool Has(const QString &option) const { return Options.contains(option); }
    QString Value(const QString &option) const { return Options.value(option); }
};

struct TOptionDef
{
    const char *Name; // "--csv", "-o"
    const char *Arg;  // nullptr for a flag, else its placeholder ("FILE")
    const char *Help;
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

// Every command the program has, in the order the help lists them.
const std::vector<TCommandDef> &CommandDefs();
const TCommandDef *FindCommand(const QString &name);

// Parses `arguments` (without the program's name). On a usage error answers false with the
// reason in *error; --help is not an error, and neither is a command missing when --help or
// --version is given.
bool ParseCliArgs(const QStringList &arguments, TCliArgs *args, QString *error);

// The program's help, or one command's (also one that has subcommands: "offsets").
QString ProgramHelp();
QString CommandHelp(const QString &command);
