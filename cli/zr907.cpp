// zr907: the command-line companion of the ZR907 loggers. No window: the exchange driver runs
// behind a headless host, and everything it reports goes to stdout (data) or stderr (messages).
#include "IniFile.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliOutput.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

// The language of this run: --lang, else the window's own setting in sys.ini, else English
// (the window's default, Simplified Chinese, is not what a script's log should hold).
int32_t ChooseLanguage(const TCliArgs &args, const TPubShareInfo &share)
{
    if (args.Lang)
        return args.Lang;
    const IniFile ini(share.SysIniFile);
    if (ini.ValueExists(QStringLiteral("sys"), QStringLiteral("LangCode")))
        return share.LangCode;
    return LangEnglish;
}

} // namespace

int RunCommand(const TCliContext &ctx)
{
    if (ctx.Args.All)
        return RunForAll(ctx);
    static const std::pair<const char *, int (*)(const TCliContext &)> commands[] = {
        {"scan", RunScan},
        {"info", RunInfo},
        {"download", RunDownload},
        {"config set", RunConfigSet},
        {"clock sync", RunClockSync},
        {"offsets get", RunOffsetsGet},
        {"offsets set", RunOffsetsSet},
        {"erase", RunErase},
        {"restore-defaults", RunRestoreDefaults},
        {"show", RunShow},
        {"export", RunExport},
        {"report", RunReport},
        {"watch", RunWatch},
        {"archive list", RunArchiveList},
        {"archive get", RunArchiveGet},
        {"archive import", RunArchiveImport},
        {"archive verify", RunArchiveVerify},
        {"archive sign", RunArchiveSign},
        {"audit", RunAudit},
    };
    for (const auto &[name, run] : commands)
        if (ctx.Args.Command == QLatin1String(name))
            return run(ctx);
    PrintMessage(QStringLiteral("%1 is not available").arg(ctx.Args.Command));
    return exUsage;
}

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    TCliArgs args;
    QString error;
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

    if (!parsed) {
        PrintMessage(QStringLiteral("zr907: ") + error + QStringLiteral("\nTry \"zr907 --help\"."));
        return exUsage;
    }
    if (args.Version) {
        PrintData(QStringLiteral("zr907 ") + ProgramVersionText() + QLatin1Char('\n'));
        return exOk;
    }
    if (args.Help) {
        PrintData(args.Command.isEmpty() ? ProgramHelp() : CommandHelp(args.Command));
        return exOk;
    }

    // The shared objects the driver and the file layer read. PubShareInfo is never freed: freeing
    // it writes sys.ini, and the command line leaves the window's settings alone.
    PubShareInfo = new TPubShareInfo();
    PubShareInfo->LangCode = ChooseLanguage(args, *PubShareInfo);
    TLangIniObj lang(PubShareInfo);
    if (lang.UsesBuiltIn()) {
        // The built-in English texts stand in; the log of a script shows why.
        PrintMessage(lang.BuiltInTextsNotice().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        PubShareInfo->LangCode = LangEnglish;
    }
    LangIniObj = &lang;
    const TCliTexts texts(PubShareInfo);

    const int result = RunCommand({args, texts});
    LangIniObj = nullptr;
    return result;
}
