#pragma once

#include <QString>
#include <QStringList>

// The program's own command line, read before any window exists: --help and --version must
// answer without a display, and everything else names data files to open.
struct TCommandLine
{
    enum class TAction { Run, Help, Version, UsageError };
    TAction Action = TAction::Run;
    QStringList Files; // data files to open once the window is up, in the order given
    QString Error;     // for UsageError: what is wrong, in one line
};

// args as main() gets them, the program's name first. Qt's own options (-platform, -style, ...)
// must already be taken out for Run; --help and --version are found among them too, so this
// can be asked before QApplication reads its options. "--" ends the options: every argument
// after it is a file, also one named "--help".
TCommandLine ParseCommandLine(const QStringList &args);

// The texts for stdout: the usage with every option, and "<program> <version>".
QString CommandLineUsage(const QString &program);
QString CommandLineVersion(const QString &program);

// The arguments of main() as text.
QStringList ArgumentList(int argc, char **argv);
