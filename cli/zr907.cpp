// zr907: the command-line companion of the ZR907 loggers. No window: the exchange driver runs
// behind a headless host, and everything it reports goes to stdout (data) or stderr (messages).
#include "IniFile.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliOutput.h"
#include "uCliTexts.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>

#include <memory>

namespace {

// The language of this run: --lang, else the window's own setting in sys.ini, else the locale's
// (the window's default, Simplified Chinese, is not what a script's log should hold).
int32_t ChooseLanguage(const TCliArgs &args, const TPubShareInfo &share)
{
    if (args.Lang)
        return args.Lang;
    const IniFile ini(share.SysIniFile);
    if (ini.ValueExists(QStringLiteral("sys"), QStringLiteral("LangCode")))
        return share.LangCode;
    return LangCodeFromEnvironment();
}

// Qt's own warnings (a missing runtime folder, a font it substitutes) are not the program's
// messages: stderr holds only what the program says. ZR907_DEBUG lets them through.
void QuietQtMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (qEnvironmentVariableIsSet("ZR907_DEBUG")) {
        const QByteArray bytes = message.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    }
}

// Whether the command line asks for JSON, read before it is parsed, so a usage error is told
// as JSON too.
bool AsksForJson(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("--format=json") ||
            (arguments[i] == QLatin1String("--format") && arguments.value(i + 1) == QLatin1String("json")))
            return true;
    return false;
}

} // namespace

int RunCommand(const TCliContext &ctx)
{
    // Every command and the function that runs it; a new command adds its line here and its
    // definition in uCliArgs.cpp.
    static const std::pair<const char *, int (*)(const TCliContext &)> commands[] = {
        {"scan", RunScan},
        {"info", RunInfo},
        {"download", RunDownload},
        {"config get", RunConfigGet},
        {"config set", RunConfigSet},
        {"clock sync", RunClockSync},
        {"offsets get", RunOffsetsGet},
        {"offsets set", RunOffsetsSet},
        {"erase", RunErase},
        {"restore-defaults", RunRestoreDefaults},
        {"show", RunShow},
        {"export", RunExport},
        {"report", RunReport},
    };
    for (const auto &[name, run] : commands)
        if (ctx.Args.Command == QLatin1String(name))
            return run(ctx);
    PrintMessage(QStringLiteral("%1 is not available").arg(ctx.Args.Command));
    return exUsage;
}

int main(int argc, char **argv)
{
    GuardStandardStreams();
    qInstallMessageHandler(QuietQtMessages);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    TCliArgs args;
    TCliError error;
    const bool parsed = ParseCliArgs(arguments, &args, &error);
    // The report draws text into a PDF, which needs Qt's font database: a GUI application, on
    // the platform that needs no display. Everything else needs no more than the core.
    std::unique_ptr<QCoreApplication> app;
    if (parsed && args.Command == QLatin1String("report") && !args.Help) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("zr907"));
    SetConsoleMode({parsed ? args.Json : AsksForJson(arguments), args.Quiet});

    // The shared objects the driver and the file layer read. The command line only reads the
    // window's settings: it neither makes sys.ini nor writes it (PubShareInfo is never freed, as
    // freeing it writes sys.ini).
    PubShareInfo = new TPubShareInfo(QString(), {}, /*seedSettings=*/false);
    PubShareInfo->LangCode = ChooseLanguage(args, *PubShareInfo);
    TLangIniObj lang(PubShareInfo);
    if (!QFileInfo(lang.LangFile).isFile()) {
        // Without its language files (a copy of the program alone) the window shows empty
        // texts; a command line would print empty messages, so it speaks English instead.
        const IniFile none{QString()};
        lang.ReadFrom(&none);
    }
    LangIniObj = &lang;
    const TCliTexts texts(PubShareInfo);

    int result = exOk;
    if (!parsed) {
        PrintMessage(QStringLiteral("zr907: ") + texts.Format(error.Key, error.Args) + QLatin1Char('\n') +
                     texts.usageTryHelp);
        result = exUsage;
    } else if (args.Version) {
        if (args.Json)
            PrintJson(QJsonObject{{"program", "zr907"}, {"version", ProgramVersionText()}});
        else
            PrintData(QStringLiteral("zr907 ") + ProgramVersionText() + QLatin1Char('\n'));
    } else if (args.Help) {
        PrintData(args.Command.isEmpty() ? ProgramHelp(texts) : CommandHelp(args.Command, texts));
    } else {
        result = RunCommand({args, texts});
    }
    result = FinishRun(result);
    LangIniObj = nullptr;
    return result;
}
