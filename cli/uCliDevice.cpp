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

#include <cstdio>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {

QString Hex4(uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Connects, runs one request (`send` answers whether it went out) to its end and prints the
// success text the window would show (SynChroTime, offSetOk, DeleteDataOk, CmdOk).
int RunRequest(const TCliContext &ctx, int kind, const std::function<bool(TCliSession &)> &send)
{
    TCliSession session(ctx.Texts, ctx.Args.Port);
    if (const int result = session.Open())
        return result;
    session.TakeMessages();
    const int result = session.Exchange(kind, [&] { return send(session); });
    const QStringList messages = session.TakeMessages();
    if (result == exOk)
        for (const QString &message : messages)
            PrintMessage(message);
    return result;
}

// Commands that change the logger for good run only when the user said --yes.
bool Confirmed(const TCliContext &ctx, const QString &refusal)
{
    if (ctx.Args.Has(QStringLiteral("--yes")))
        return true;
    PrintMessage(refusal);
    return false;
}

QString StartModeText(int mode)
{
    return mode == 1 ? LangTextOrEnglish("Delay", "延时", "延時") : LangTextOrEnglish("No Delay", "无延时", "無延時");
}

// Reads a line from the terminal without echoing it; nullopt when there is no terminal.
std::optional<QString> ReadHidden(const QString &prompt)
{
#ifdef Q_OS_UNIX
    FILE *tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return std::nullopt;
    const int fd = ::fileno(tty);
    termios saved{};
    const bool haveTermios = ::tcgetattr(fd, &saved) == 0;
    if (haveTermios) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const QByteArray promptBytes = prompt.toUtf8();
    std::fwrite(promptBytes.constData(), 1, static_cast<size_t>(promptBytes.size()), tty);
    std::fflush(tty);
    char buffer[256] = {};
    const bool got = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    if (haveTermios)
        ::tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputc('\n', tty);
    std::fclose(tty);
    if (!got)
        return QString();
    return QString::fromUtf8(buffer).trimmed();
#else
    Q_UNUSED(prompt);
    return std::nullopt;
#endif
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
        PrintJson(list);
    } else {
        QString text;
        for (const BridgeLibrary::Bridge &bridge : bridges)
            text += QStringLiteral("%1\t%2:%3\t%4\n")
                        .arg(bridge.PortPath, Hex4(bridge.Vid), Hex4(bridge.Pid), QString::fromLatin1(bridge.Serial));
        PrintData(text);
    }
    if (bridges.empty()) {
        PrintMessage(CliLang().devNotExist);
        return exUnavailable;
    }
    return exOk;
}

int RunInfo(const TCliContext &ctx)
{
    TCliSession session(ctx.Texts, ctx.Args.Port);
    if (const int result = session.Open())
        return result;
    const TDeviceInfo &info = session.Driver().Cmd.DeviceInfo;
    const TDeviceInfoTexts texts = DeviceInfoTexts(info);
    const TLangIniObj &lang = CliLang();
    if (ctx.Args.Json) {
        PrintJson(QJsonObject{
            {"port", session.Driver().PortName},
            {"name", info.DeviceName},
            {"model", texts.ModelKnown ? QJsonValue(texts.ProductModel) : QJsonValue()},
            {"model_code", info.Model},
            {"type", texts.ModelKnown ? QJsonValue(texts.ProductType.trimmed()) : QJsonValue()},
            {"id_serial", info.IdSerial},
            {"log_interval", info.LogInterval},
            {"log_count", info.LogCount},
            {"log_capacity", info.LogCapacity},
            {"flash_time", info.FlashTime},
            {"start_mode", info.StartMode == 1 ? "delay" : "nodelay"},
            {"delay", info.DelayTime},
            {"loop_record", info.LoopRecord != 0},
            {"t_high", info.Ch1High},
            {"t_low", info.Ch1Low},
            {"rh_high", info.Ch2High},
            {"rh_low", info.Ch2Low},
            {"clock", info.DeviceClock},
        });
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
    return RunRequest(ctx, pkSyncTime, [](TCliSession &session) { return session.Driver().SendSyncTime(); });
}

int RunOffsetsGet(const TCliContext &ctx)
{
    TCliSession session(ctx.Texts, ctx.Args.Port);
    if (const int result = session.Open())
        return result;
    TExchangeDriver &driver = session.Driver();
    if (const int result = session.Exchange(pkReadOffset, [&] { return driver.SendReadOffset(); }))
        return result;
    const TOffsetInfo &o = driver.Cmd.OffsetInfo;
    const bool factory = ctx.Args.Has(QStringLiteral("--factory"));
    const TLangIniObj &lang = CliLang();
    if (ctx.Args.Json) {
        auto group = [](double t, double h, double p) {
            return QJsonObject{
                {"temperature", OneDecimal(t)}, {"humidity", OneDecimal(h)}, {"pressure", OneDecimal(p)}};
        };
        QJsonObject out{{"current", group(o.CurTemp, o.CurHumi, o.CurPress)},
                        {"user", group(o.UserTempOffset, o.UserHumiOffset, o.UserPressOffset)}};
        if (factory)
            out.insert(QStringLiteral("factory"), group(o.FactTempOffset, o.FactHumiOffset, o.FactPressOffset));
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
    if (factory == ctx.Args.Has(QStringLiteral("--user"))) {
        PrintMessage(QStringLiteral("offsets set needs exactly one of --user and --factory"));
        return exUsage;
    }
    // The dialog's check first, so nothing is asked for an offset that will not be written: a text
    // that is not a number is refused with the range message, an empty one keeps its channel.
    const TOffsetCheck check = CheckOffsets(ctx.Args.Operands[0], ctx.Args.Operands[1], ctx.Args.Operands[2]);
    if (!check.Ok) {
        PrintMessage(check.Message(CliLang()));
        return exRefused;
    }
    if (factory) {
        const QString fromEnvironment = QStringLiteral("ZR907_ACCESS_WORD");
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        std::optional<QString> word;
        if (environment.contains(fromEnvironment))
            word = environment.value(fromEnvironment);
        else
            word = ReadHidden(ctx.Texts.accessPrompt);
        if (!word || word->isEmpty()) {
            PrintMessage(ctx.Texts.accessNeeded);
            return exNoPerm;
        }
        if (!IsAccessWord(*word)) {
            PrintMessage(WrongAccessWordText());
            return exNoPerm;
        }
    }
    const std::array<double, 3> values = check.Values;

    return RunRequest(ctx, factory ? pkWriteFactoryOffset : pkWriteUserOffset, [&](TCliSession &session) {
        TExchangeDriver &driver = session.Driver();
        return factory ? driver.SendWriteFactoryOffset(values[0], values[1], values[2])
                       : driver.SendWriteUserOffset(values[0], values[1], values[2]);
    });
}

int RunErase(const TCliContext &ctx)
{
    if (!Confirmed(ctx, ctx.Texts.eraseNeedsYes))
        return exUsage;
    return RunRequest(ctx, pkDeleteData, [](TCliSession &session) {
        TExchangeDriver &driver = session.Driver();
        session.Host().QuestionAnswer = 1; // deleteQry, answered by --yes
        driver.actDeleteExecute();
        return driver.Cmd.PendingKind == pkDeleteData && driver.tmr1.isActive();
    });
}

int RunRestoreDefaults(const TCliContext &ctx)
{
    if (!Confirmed(ctx, ctx.Texts.restoreNeedsYes))
        return exUsage;
    return RunRequest(ctx, pkRestoreDefaults, [](TCliSession &session) {
        session.Host().QuestionAnswer = 1; // restoryfact, answered by --yes
        // The command ends here: the window's reconnection after a restore has no one to serve.
        session.Driver().FactoryBuild = true;
        return session.Driver().SendRestoreDefaults();
    });
}
