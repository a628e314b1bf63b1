#pragma once

// Runs the zr907 program as a user or a script would: its own process, no display, the
// emulated loggers given as ZR907_EXTRA_BRIDGES, messages in English unless a test says.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

struct TCliRun
{
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

inline std::ostream &operator<<(std::ostream &os, const TCliRun &run)
{
    return os << "exit " << run.Code << "\nstdout: " << run.Out.toStdString() << "\nstderr: " << run.Err.toStdString();
}

struct TCliOptions
{
    QStringList Bridges;
    QString WorkDir;
    QMap<QString, QString> Environment; // added to the environment
    QStringList Unset;                  // removed from the environment
    std::function<void()> ChildSetup;   // runs in the child before exec (for a terminal on stderr)
    QByteArray Input;                   // written to stdin through a pipe, which is then closed
    bool NoLang = false;                // without the --lang 1033 every other run gets
    int TimeoutMs = 120000;
};

inline TCliRun RunCli(const QStringList &arguments, const TCliOptions &options = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ZR907_ACCESS_WORD"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ZR907_EXTRA_BRIDGES"), options.Bridges.join(QLatin1Char(':')));
    for (auto it = options.Environment.begin(); it != options.Environment.end(); ++it)
        env.insert(it.key(), it.value());
    for (const QString &name : options.Unset)
        env.remove(name);
    process.setProcessEnvironment(env);
    if (!options.WorkDir.isEmpty())
        process.setWorkingDirectory(options.WorkDir);
    if (options.ChildSetup)
        process.setChildProcessModifier(options.ChildSetup);
    process.start(QStringLiteral(ZR907_CLI_EXECUTABLE),
                  options.NoLang ? arguments
                                 : QStringList{QStringLiteral("--lang"), QStringLiteral("1033")} << arguments);
    TCliRun run;
    const bool started = process.waitForStarted(30000);
    if (started) {
        process.write(options.Input);
        process.closeWriteChannel();
    }
    if (!started || !process.waitForFinished(options.TimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.Err = "did not finish";
        return run;
    }
    run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

// Runs `program` (a shell, an installed copy of zr907) in `env` with `more` added, to its end.
inline TCliRun RunProgram(const QString &program, const QStringList &arguments, QProcessEnvironment env,
                          const QMap<QString, QString> &more = {})
{
    for (auto it = more.begin(); it != more.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    TCliRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}
