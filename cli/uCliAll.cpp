// --all: a command run against every attached logger at once. Each logger gets a thread of its
// own running the command as `--port <its port>` would, with its own exchange driver, port and
// timers, so a slow or failing logger holds up no other. What each run prints is collected
// per logger: text lines go out as they come, prefixed with the port; JSON becomes one array
// with an object per logger; progress bars share the terminal, one line each.
#include "uCliCommands.h"

#include "uCliOutput.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uLangIniObj.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const char *const kLoggerCommands[] = {"info",        "download", "config set", "clock sync",      "offsets get",
                                       "offsets set", "erase",    "watch",      "restore-defaults"};

std::mutex gTerminal; // stdout and stderr, shared by every logger's thread

void Write(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The progress bars of every logger, one line each, redrawn in place. Messages that come while
// the bars are up wait below them until the last bar is finished.
class TProgressBoard
{
public:
    explicit TProgressBoard(int lines) : m_lines(lines), m_finished(lines, false) {}

    // Under gTerminal.
    void Draw(int line, const QByteArray &label, const QByteArray &text)
    {
        if (!m_started) {
            Write(stderr, QByteArray(m_lines, '\n'));
            m_started = true;
        }
        if (text.isEmpty()) {
            m_finished[line] = true;
            if (std::all_of(m_finished.begin(), m_finished.end(), [](bool f) { return f; }))
                Flush();
            return;
        }
        const int up = m_lines - line;
        Write(stderr,
              "\x1b[" + QByteArray::number(up) + "A\r" + label + text + "\x1b[K\x1b[" + QByteArray::number(up) + "B\r");
    }

    // Under gTerminal: false when the message was kept for later.
    bool Message(const QByteArray &line)
    {
        if (!m_started || m_flushed)
            return true;
        m_held << line;
        return false;
    }

    void Flush()
    {
        m_flushed = true;
        for (const QByteArray &line : m_held)
            Write(stderr, line);
        m_held.clear();
    }

private:
    int m_lines;
    std::vector<bool> m_finished;
    bool m_started = false;
    bool m_flushed = false;
    QList<QByteArray> m_held;
};

// One logger's output while the command runs for it.
class TLoggerSink : public ICliOutputSink
{
public:
    TLoggerSink(QString port, bool json, bool jsonLines, int line, TProgressBoard *board)
        : m_port(std::move(port)), m_label(m_port.toUtf8() + ": "), m_json(json), m_jsonLines(jsonLines), m_line(line),
          m_board(board)
    {
    }

    void Data(const QByteArray &bytes) override
    {
        if (m_json && !m_jsonLines) {
            m_document += bytes; // printed in the array at the end
            return;
        }
        m_pending += bytes;
        for (qsizetype nl; (nl = m_pending.indexOf('\n')) >= 0;) {
            const QByteArray line = m_pending.left(nl);
            m_pending.remove(0, nl + 1);
            EmitLine(line);
        }
    }

    void Message(const QByteArray &line) override
    {
        QByteArray text;
        for (const QByteArray &part : line.split('\n'))
            text += m_label + part + '\n';
        const std::lock_guard lock(gTerminal);
        if (!m_board || m_board->Message(text))
            Write(stderr, text);
        m_lastMessage = line;
    }

    void Progress(const QByteArray &line) override
    {
        if (!m_board)
            return;
        const std::lock_guard lock(gTerminal);
        m_board->Draw(m_line, m_label, line);
    }

    // What is left when the run has ended: a last line without its newline.
    void Finish()
    {
        if (!m_pending.isEmpty())
            EmitLine(m_pending);
        m_pending.clear();
    }

    QJsonObject Result(int code) const
    {
        QJsonObject object = QJsonDocument::fromJson(m_document).object();
        object.insert(QStringLiteral("port"), m_port);
        object.insert(QStringLiteral("exit_code"), code);
        if (code != exOk && !m_lastMessage.isEmpty())
            object.insert(QStringLiteral("error"), QString::fromUtf8(m_lastMessage));
        return object;
    }

private:
    void EmitLine(const QByteArray &line)
    {
        QByteArray out;
        if (m_jsonLines) { // one JSON object a line: the port goes in as a key
            QJsonObject object = QJsonDocument::fromJson(line).object();
            object.insert(QStringLiteral("port"), m_port);
            out = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
        } else {
            out = m_label + line + '\n';
        }
        const std::lock_guard lock(gTerminal);
        WriteStdout(out);
    }

    QString m_port;
    QByteArray m_label;
    bool m_json, m_jsonLines;
    int m_line;
    TProgressBoard *m_board;
    QByteArray m_pending, m_document, m_lastMessage;
};

bool TalksToALogger(const QString &command)
{
    for (const char *name : kLoggerCommands)
        if (command == QLatin1String(name))
            return true;
    return false;
}

// The refusals of --all before any logger is asked.
int CheckAllUsage(const TCliArgs &args)
{
    auto refuse = [](const QString &why) {
        PrintMessage(QStringLiteral("zr907: ") + why);
        return exUsage;
    };
    if (!TalksToALogger(args.Command))
        return refuse(QStringLiteral("--all goes with the commands that talk to a logger, not %1").arg(args.Command));
    if (!args.Port.isEmpty())
        return refuse(QStringLiteral("--all and --port exclude each other"));
    if (args.Command == QLatin1String("download")) {
        for (const char *option : {"--csv", "--txt", "--json"})
            if (args.Has(QLatin1String(option)))
                return refuse(QStringLiteral("download --all saves one .log per logger; %1 is for one logger")
                                  .arg(QLatin1String(option)));
        const QString out = args.Value(QStringLiteral("-o"));
        if (args.Has(QStringLiteral("-o")) && !QFileInfo(out).isDir() && !out.endsWith(QLatin1Char('/')))
            return refuse(QStringLiteral("download --all takes a folder for -o (one .log per logger)"));
    }
    return exOk;
}

// Larger codes are the worse failures; every failure is worse than success.
int Worst(int a, int b)
{
    return std::max(a, b);
}

} // namespace

bool InParallelRun()
{
    return ThreadOutputSink() != nullptr;
}

int RunForAll(const TCliContext &ctx)
{
    if (const int refused = CheckAllUsage(ctx.Args))
        return refused;
    if (const int word = PrepareAccessWord(ctx))
        return word;
    QStringList ports;
    for (const BridgeLibrary::Bridge &bridge : BridgeLibrary().Enumerate())
        ports << bridge.PortPath;
    if (ports.isEmpty()) {
        PrintMessage(CliLang().devNotExist);
        return exUnavailable;
    }

    const bool json = ctx.Args.Json;
    const bool jsonLines = json && ctx.Args.Command == QLatin1String("watch");
    std::unique_ptr<TProgressBoard> board;
#ifdef Q_OS_UNIX
    if (ctx.Args.Command == QLatin1String("download") && ::isatty(STDERR_FILENO) == 1)
        board = std::make_unique<TProgressBoard>(static_cast<int>(ports.size()));
#endif
    struct TRun
    {
        TCliArgs Args;
        std::unique_ptr<TLoggerSink> Sink;
        int Code = exSoftware;
        std::unique_ptr<QThread> Thread;
    };
    std::vector<TRun> runs(static_cast<size_t>(ports.size()));
    for (qsizetype i = 0; i < ports.size(); ++i) {
        TRun &run = runs[static_cast<size_t>(i)];
        run.Args = ctx.Args;
        run.Args.All = false;
        run.Args.Port = ports[i];
        run.Sink = std::make_unique<TLoggerSink>(ports[i], json, jsonLines, static_cast<int>(i), board.get());
        run.Thread.reset(QThread::create([&run, &ctx] {
            SetThreadOutputSink(run.Sink.get());
            run.Code = RunCommand({run.Args, ctx.Texts});
            run.Sink->Finish();
            SetThreadOutputSink(nullptr);
        }));
        run.Thread->start();
    }
    int result = exOk;
    for (TRun &run : runs) {
        run.Thread->wait();
        result = Worst(result, run.Code);
    }
    if (board) {
        const std::lock_guard lock(gTerminal);
        board->Flush();
    }
    if (json && !jsonLines) {
        QJsonArray results;
        for (const TRun &run : runs)
            results << run.Sink->Result(run.Code);
        PrintJson(results);
    }
    return result;
}
