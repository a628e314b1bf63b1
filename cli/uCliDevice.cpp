// The commands that talk to a logger.
#include "uCliCommands.h"

#include "uCliOutput.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uLangIniObj.h"
#include "uOffsetCheck.h"
#include "uPubShareInfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {

QString Hex4(uint16_t value)
{
    // Four lowercase hex digits with leading zeros: 0x403 becomes "0403".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Connects, runs one request (`send` answers whether it went out) to its end and prints the
// success text the window would show (SynChroTime, offSetOk, DeleteDataOk, CmdOk), or in JSON
// mode the session's head with what `done` adds about the change.
int RunRequest(const TCliContext &ctx, int kind, const std::function<bool(TCliSession &)> &send,
               const std::function<void(TCliSession &, QJsonObject &)> &done)
{
    TCliSession session(ctx);
    if (const int result = session.Open())
        return result;
    // Messages gathered while opening are dropped, so only those the request itself produced are
    // printed.
    session.TakeMessages();
    const int result = session.Exchange(kind, [&] { return send(session); });
    // The messages are taken whatever the result, but they are printed only when the exchange
    // succeeded.
    const QStringList messages = session.TakeMessages();
    if (result != exOk)
        return result;
    // The success notes come before the JSON document, so a script reading stdout still gets the
    // document last.
    for (const QString &message : messages)
        PrintNote(message);
    if (ctx.Args.Json) {
        QJsonObject document = session.Head();
        // `done` adds only what differs per command; the session head is shared by all.
        done(session, document);
        PrintJson(document);
    }
    return result;
}

// Commands that change the logger for good run only when the user said --yes.
bool Confirmed(const TCliContext &ctx, const QString &refusal)
{
    // Without --yes the refusal text is printed and nothing is sent to the logger.
    if (ctx.Args.Has(QStringLiteral("--yes")))
        return true;
    PrintMessage(refusal);
    return false;
}

QString StartModeText(int mode)
{
    // Only mode 1 means a delayed start; every other value reads as no delay.
    return mode == 1 ? LangTextOrEnglish("Delay", "延时", "延時") : LangTextOrEnglish("No Delay", "无延时", "無延時");
}

// The logger's clock as ISO 8601 (it reports "yyyy-MM-dd HH:mm:ss"); null when it is no time.
QJsonValue ClockJson(const QString &clock)
{
    // A clock text that does not match the logger's form exactly gives an invalid moment and so
    // null.
    const QDateTime moment = QDateTime::fromString(clock, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        return QJsonValue(QJsonValue::Null);
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The time a SyncTime frame carries (yy MM dd HH mm ss after the four head bytes), ISO 8601.
QJsonValue SyncFrameTime(const QByteArray &frame)
{
    // Four head bytes and six time fields make 10 bytes; a shorter frame has no time to report.
    if (frame.size() < 10)
        return QJsonValue(QJsonValue::Null);
    auto at = [&](int i) { return static_cast<uint8_t>(frame[i]); };
    // Each byte is printed as two decimal digits (a 7 becomes "07"), and the year byte is put
    // after "20".
    return QStringLiteral("20%1-%2-%3T%4:%5:%6")
        .arg(at(4), 2, 10, QLatin1Char('0'))
        .arg(at(5), 2, 10, QLatin1Char('0'))
        .arg(at(6), 2, 10, QLatin1Char('0'))
        .arg(at(7), 2, 10, QLatin1Char('0'))
        .arg(at(8), 2, 10, QLatin1Char('0'))
        .arg(at(9), 2, 10, QLatin1Char('0'));
}

#ifdef Q_OS_UNIX
// The terminal's settings while the access word is typed without echo: a signal that ends the
// program (Ctrl-C, Ctrl-\, a hang-up) puts them back first, or the shell would stay without echo.
volatile sig_atomic_t g_hiddenFd = -1;
// Filled in by ReadHidden before the handlers are installed, so the handler never restores unset
// settings.
termios g_savedTermios{};

// Puts the terminal back, then lets the signal take its default action so the program still ends
// as that signal would end it. Only tcsetattr, write, signal and raise are called from the
// handler.
void RestoreEchoAndDie(int signal)
{
    // The volatile fd is read once, so the check and the use see the same value.
    const int fd = g_hiddenFd;
    if (fd >= 0) {
        ::tcsetattr(fd, TCSAFLUSH, &g_savedTermios);
        const char newline = '\n';
        // The newline ends the prompt line, since the Enter the user might have typed was not
        // echoed.
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &newline, 1);
    }
    // Resetting to SIG_DFL before raise keeps the handler from running again for the same signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

// Reads a line from the terminal without echoing it; nullopt when there is no terminal.
std::optional<QString> ReadHidden(const QString &prompt)
{
#ifdef Q_OS_UNIX
    // The controlling terminal is opened directly, so the prompt works even when stdin and stdout
    // are redirected; without one the result is nullopt.
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return std::nullopt;
    const int fd = ::fileno(tty);
    termios saved{};
    // When the device gives no terminal settings, echo is left as it is and no handlers are
    // installed, but the line is still read.
    const bool haveTermios = ::tcgetattr(fd, &saved) == 0;
    const int caught[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
    void (*previous[std::size(caught)])(int) = {};
    if (haveTermios) {
        g_savedTermios = saved;
        g_hiddenFd = fd;
        for (size_t i = 0; i < std::size(caught); ++i)
            previous[i] = std::signal(caught[i], RestoreEchoAndDie);
        termios quiet = saved;
        // Only ECHO is cleared; line mode stays, so fgets still receives a whole edited line.
        // TCSAFLUSH drops input typed before the prompt.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const QByteArray promptBytes = prompt.toUtf8();
    std::fwrite(promptBytes.constData(), 1, static_cast<size_t>(promptBytes.size()), tty);
    std::fflush(tty);
    char buffer[256] = {};
    // At most 255 bytes are read; a longer line is cut there.
    const bool got = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    // The settings and handlers are restored before anything else, whether or not a line was read.
    if (haveTermios) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
        g_hiddenFd = -1;
        for (size_t i = 0; i < std::size(caught); ++i)
            std::signal(caught[i], previous[i]);
    }
    // The user's Enter was not echoed, so a newline is written to keep later output off the prompt
    // line.
    std::fputc('\n', tty);
    std::fclose(tty);
    if (!got)
        return QString();
    // trimmed removes the newline fgets keeps, along with any surrounding spaces.
    return QString::fromUtf8(buffer).trimmed();
#else
    Q_UNUSED(prompt);
    // Without a terminal to read from, the caller can only take the word from the environment.
    return std::nullopt;
#endif
}

QJsonObject OffsetGroup(double t, double h, double p)
{
    // Every group has the same three keys, so current, user and factory offsets line up in the
    // JSON.
    return QJsonObject{{"temperature", OneDecimal(t)}, {"humidity", OneDecimal(h)}, {"pressure", OneDecimal(p)}};
}

} // namespace

int RunScan(const TCliContext &ctx)
{
    const std::vector<BridgeLibrary::Bridge> bridges = BridgeLibrary().Enumerate();
    if (ctx.Args.Json) {
        QJsonArray list;
        for (const BridgeLibrary::Bridge &bridge : bridges)
            list << QJsonObject{{"port", bridge.PortPath},
                                {"vid", Hex4(bridge.Vid)},
                                {"pid", Hex4(bridge.Pid)},
                                {"serial", QString::fromLatin1(bridge.Serial)}};
        // An empty enumeration still prints {"bridges":[]} before the failure below.
        PrintJson(QJsonObject{{"bridges", list}});
    } else {
        QString text;
        // One tab-separated line per bridge: port, vid:pid, serial. Visible is applied to the port
        // and serial, the fields that come from outside.
        for (const BridgeLibrary::Bridge &bridge : bridges)
            text += QStringLiteral("%1\t%2:%3\t%4\n")
                        .arg(Visible(bridge.PortPath), Hex4(bridge.Vid), Hex4(bridge.Pid),
                             Visible(QString::fromLatin1(bridge.Serial)));
        PrintData(text);
    }
    // Having no bridge is a failure (exUnavailable) even though the empty list was already
    // printed.
    if (bridges.empty()) {
        PrintMessage(CliLang().devNotExist);
        return exUnavailable;
    }
    return exOk;
}

QJsonObject SettingsJson(const TDeviceInfo &info)
{
    // Only StartMode 1 is "delay", and loop is true for any nonzero LoopRecord.
    return QJsonObject{
        {"logger", info.DeviceName},    {"interval", info.LogInterval},
        {"delay", info.DelayTime},      {"start", info.StartMode == 1 ? "delay" : "nodelay"},
        {"loop", info.LoopRecord != 0}, {"t_high", info.Ch1High},
        {"t_low", info.Ch1Low},         {"rh_high", info.Ch2High},
        {"rh_low", info.Ch2Low},
    };
}

int RunInfo(const TCliContext &ctx)
{
    TCliSession session(ctx);
    if (const int result = session.Open())
        return result;
    // The device information is read from the driver's command state once Open has succeeded; no
    // further request is made.
    const TDeviceInfo &info = session.Driver().Cmd.DeviceInfo;
    const TDeviceInfoTexts texts = DeviceInfoTexts(info);
    const TLangIniObj &lang = CliLang();
    if (ctx.Args.Json) {
        QJsonObject document = session.Head();
        MergeInto(&document, SettingsJson(info));
        // An unknown model gives null for model and type, while model_code always carries the raw
        // number.
        document.insert(QStringLiteral("model"), texts.ModelKnown ? QJsonValue(texts.ProductModel) : QJsonValue());
        document.insert(QStringLiteral("model_code"), info.Model);
        document.insert(QStringLiteral("type"),
                        texts.ModelKnown ? QJsonValue(texts.ProductType.trimmed()) : QJsonValue());
        document.insert(QStringLiteral("serial_id"), info.IdSerial);
        document.insert(QStringLiteral("sample_count"), info.LogCount);
        document.insert(QStringLiteral("capacity"), info.LogCapacity);
        document.insert(QStringLiteral("flash_time"), info.FlashTime);
        document.insert(QStringLiteral("clock"), ClockJson(info.DeviceClock));
        PrintJson(document);
        return exOk;
    }
    PrintFields({
        {lang.lblUserName, texts.UserName},
        {lang.lblproductModel, texts.ModelKnown ? texts.ProductModel : QString::number(info.Model)},
        {lang.lblproductType, texts.ProductType.trimmed()},
        {lang.lblIDSerial, texts.IdSerial},
        {lang.lblLogInterval, texts.LogInterval + QStringLiteral(" s")},
        {lang.lblLogCount, texts.LogCount},
        {lang.lblFlashTime, QString::number(texts.FlashTime)},
        {lang.lblStartModel, StartModeText(texts.StartMode)},
        {lang.lblDelayTime, texts.DelayTime + QStringLiteral(" s")},
        {lang.lblRecModel,
         texts.LoopRecord ? LangTextOrEnglish("on", "开", "開") : LangTextOrEnglish("off", "关", "關")},
        {lang.lblCH1high, texts.Ch1High + QStringLiteral(" ℃")},
        {lang.lblCH1low, texts.Ch1Low + QStringLiteral(" ℃")},
        {lang.lblCH2High, texts.Ch2High + QStringLiteral(" %RH")},
        {lang.lblCH2low, texts.Ch2Low + QStringLiteral(" %RH")},
        {lang.lblCurDateStr, texts.CurDateTime},
    });
    return exOk;
}

int RunClockSync(const TCliContext &ctx)
{
    return RunRequest(
        ctx, pkSyncTime, [](TCliSession &session) { return session.Driver().SendSyncTime(); },
        [](TCliSession &session, QJsonObject &document) {
            // The time the last (accepted) request carried; a resend carries a fresh one.
            document.insert(QStringLiteral("clock"), SyncFrameTime(session.LastFrame()));
        });
}

int RunOffsetsGet(const TCliContext &ctx)
{
    TCliSession session(ctx);
    if (const int result = session.Open())
        return result;
    TExchangeDriver &driver = session.Driver();
    // A failed read ends the command with the session's code, and nothing is printed.
    if (const int result = session.Exchange(pkReadOffset, [&] { return driver.SendReadOffset(); }))
        return result;
    const TOffsetInfo &o = driver.Cmd.OffsetInfo;
    // Factory offsets are shown only when asked for, in both JSON and text.
    const bool factory = ctx.Args.Has(QStringLiteral("--factory"));
    const TLangIniObj &lang = CliLang();
    if (ctx.Args.Json) {
        QJsonObject out = session.Head();
        out.insert(QStringLiteral("current"), OffsetGroup(o.CurTemp, o.CurHumi, o.CurPress));
        out.insert(QStringLiteral("user"), OffsetGroup(o.UserTempOffset, o.UserHumiOffset, o.UserPressOffset));
        if (factory)
            out.insert(QStringLiteral("factory"), OffsetGroup(o.FactTempOffset, o.FactHumiOffset, o.FactPressOffset));
        PrintJson(out);
        return exOk;
    }
    QList<QPair<QString, QString>> fields = {
        {lang.lblCurT, FormatFloat0_0(o.CurTemp) + QStringLiteral(" ℃")},
        {lang.lblCurH, FormatFloat0_0(o.CurHumi) + QStringLiteral(" %RH")},
        {lang.lblCurP, FormatFloat0_0(o.CurPress) + QStringLiteral(" hPa")},
        {lang.lblCH1offset, FormatFloat0_0(o.UserTempOffset)},
        {lang.lblCH2offset, FormatFloat0_0(o.UserHumiOffset)},
        {lang.lblCH3offset, FormatFloat0_0(o.UserPressOffset)},
    };
    if (factory)
        fields << qMakePair(ctx.Texts.offsetFactory, QString())
               << qMakePair(QStringLiteral("  ") + lang.lblCH1offset, FormatFloat0_0(o.FactTempOffset))
               << qMakePair(QStringLiteral("  ") + lang.lblCH2offset, FormatFloat0_0(o.FactHumiOffset))
               << qMakePair(QStringLiteral("  ") + lang.lblCH3offset, FormatFloat0_0(o.FactPressOffset));
    PrintFields(fields);
    return exOk;
}

int RunOffsetsSet(const TCliContext &ctx)
{
    const bool factory = ctx.Args.Has(QStringLiteral("--factory"));
    // Exactly one of --factory and --user must be given; both or neither is a usage error.
    if (factory == ctx.Args.Has(QStringLiteral("--user"))) {
        PrintMessage(QStringLiteral("zr907: ") + ctx.Texts.offsetsNeedOne);
        return exUsage;
    }
    // The dialog's check first, so nothing is asked for an offset that will not be written: a text
    // that is not a number is refused with the range message, an empty one keeps its channel.
    const TOffsetCheck check = CheckOffsets(ctx.Args.Operands[0], ctx.Args.Operands[1], ctx.Args.Operands[2]);
    if (!check.Ok) {
        PrintMessage(check.Message(CliLang()));
        // A refused offset ends with exRefused before any access word is asked for or the logger
        // is opened.
        return exRefused;
    }
    if (factory) {
        const QString fromEnvironment = QStringLiteral("ZR907_ACCESS_WORD");
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        std::optional<QString> word;
        // The environment variable takes precedence even when it is empty, and an empty word is
        // then refused below instead of prompting.
        if (environment.contains(fromEnvironment))
            word = environment.value(fromEnvironment);
        else
            word = ReadHidden(ctx.Texts.accessPrompt);
        // No terminal to prompt on (nullopt) and an empty answer are both refused with exNoPerm.
        if (!word || word->isEmpty()) {
            PrintMessage(ctx.Texts.accessNeeded);
            return exNoPerm;
        }
        if (!IsAccessWord(*word)) {
            PrintMessage(WrongAccessWordText());
            return exNoPerm;
        }
    }
    // The values are copied out of the check so the send lambda reads them by reference while
    // RunRequest runs.
    const std::array<double, 3> values = check.Values;

    return RunRequest(
        ctx, factory ? pkWriteFactoryOffset : pkWriteUserOffset,
        [&](TCliSession &session) {
            TExchangeDriver &driver = session.Driver();
            // The kind passed to RunRequest and the frame sent here follow the same `factory`
            // flag.
            return factory ? driver.SendWriteFactoryOffset(values[0], values[1], values[2])
                           : driver.SendWriteUserOffset(values[0], values[1], values[2]);
        },
        [&](TCliSession &, QJsonObject &document) {
            // As the logger stores them: tenths, truncated toward zero; null for a channel kept.
            QJsonObject written;
            const char *keys[] = {"temperature", "humidity", "pressure"};
            for (int i = 0; i < 3; ++i)
                written.insert(QLatin1String(keys[i]), ctx.Args.Operands[i].trimmed().isEmpty()
                                                           ? QJsonValue(QJsonValue::Null)
                                                           : OneDecimal(std::trunc(values[i] * 10) / 10));
            document.insert(factory ? QStringLiteral("factory") : QStringLiteral("user"), written);
        });
}

int RunErase(const TCliContext &ctx)
{
    // Erasing is refused with exUsage unless --yes was given.
    if (!Confirmed(ctx, ctx.Texts.eraseNeedsYes))
        return exUsage;
    int stored = 0;
    return RunRequest(
        ctx, pkDeleteData,
        [&](TCliSession &session) {
            TExchangeDriver &driver = session.Driver();
            // The count is taken before the request goes out, so the JSON reports how many samples
            // the erase removed.
            stored = driver.Cmd.DeviceInfo.LogCount;
            // The answer is set before actDeleteExecute so its confirmation question is answered
            // without a prompt.
            session.Host().QuestionAnswer = 1; // deleteQry, answered by --yes
            driver.actDeleteExecute();
            // actDeleteExecute returns nothing, so the request counts as sent only when the driver
            // is now waiting for a delete reply with its timer running.
            return driver.Cmd.PendingKind == pkDeleteData && driver.tmr1.isActive();
        },
        [&](TCliSession &, QJsonObject &document) { document.insert(QStringLiteral("erased"), stored); });
}

int RunRestoreDefaults(const TCliContext &ctx)
{
    if (!Confirmed(ctx, ctx.Texts.restoreNeedsYes))
        return exUsage;
    return RunRequest(
        ctx, pkRestoreDefaults,
        [](TCliSession &session) {
            // The answer is set before SendRestoreDefaults for the same reason as in RunErase.
            session.Host().QuestionAnswer = 1; // restoryfact, answered by --yes
            // The command ends here: the window's reconnection after a restore has no one to serve.
            session.Driver().FactoryBuild = true;
            return session.Driver().SendRestoreDefaults();
        },
        [](TCliSession &, QJsonObject &document) { document.insert(QStringLiteral("restored"), true); });
}
