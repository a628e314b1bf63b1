/*
 * Turns the command-line arguments into TSimOptions. ParseSimOptions registers every option on a
 * QCommandLineParser and returns early for a parse error, help, version or a stray positional
 * argument. It then checks each option that was set and stores it in o; fields for options not
 * given keep whatever o already held. Numbers go through one shared table of ranges and setters,
 * times through ParseLoggerDateTime, and faults through ParseFault. After that, a default start
 * time is derived from the sample count and interval. ValidateConfig has the final word: its empty
 * message means Run. message carries the help text, the version text or the reason for an error.
 */
#include "uSimOptions.h"

#include <QCommandLineParser>
#include <QTimeZone>

namespace {

// Appended after the option list and the fault help to form the full --help text.
const char kSessionHelp[] = "\n"
                            "Start-up and control:\n"
                            "  Once the device node is ready, exactly one line \"LINK <path>\" is printed on\n"
                            "  stdout (and flushed); <path> is the --link symlink to the pseudo-terminal.\n"
                            "  Lines read from stdin control a running logger; each is answered on stdout\n"
                            "  with \"OK\" or \"ERROR <reason>\":\n"
                            "    fault TEXT     add a fault (the syntax of --fault)\n"
                            "    clear-faults   remove every fault\n"
                            "    unplug         pull the cable now\n"
                            "    plug           plug it in again now (with --replug-after)\n"
                            "    quit           end as on SIGTERM\n"
                            "  A pulled cable closes the pseudo-terminal, removes the link and prints\n"
                            "  \"UNPLUGGED\"; the program then ends with status 0 or, with --replug-after,\n"
                            "  comes back later on a new device node behind the same link, keeping its\n"
                            "  memory, and prints \"LINK <path>\" again. SIGINT and SIGTERM end it with\n"
                            "  status 0 after removing the link. Status 2: bad options or no device node\n"
                            "  could be made.\n";

// Trims the text, lets the prefix choose the base ("0x10" reads as 16) and checks inclusive
// bounds; out is left untouched on failure.
bool ParseNumber(const QString &text, long long lo, long long hi, long long *out)
{
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok, 0);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

// Accepts exactly 19 characters: a yyyy-MM-dd date, a 'T' or a space at index 10, and HH:mm:ss.
// Any mismatch returns an invalid QDateTime, which callers detect with isValid.
QDateTime ParseLoggerDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() != 19 || (t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' ')))
        return {};
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    // Fields as they stand: a wall-clock time that the local zone skips is still a logger time.
    return QDateTime(date, time, QTimeZone::utc());
}

TSimParse ParseSimOptions(const QStringList &arguments, TSimOptions &o, QString &message)
{
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Emulates one ZR907 data logger on a pseudo-terminal, as if it were plugged in\n"
                       "through its USB serial bridge. Point the companion program at it with\n"
                       "ZR907_EXTRA_BRIDGES=<link>."));
    // Declared as an ordinary option so that the help message can be built below from helpText
    // plus the fault and session text.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Symlink made to the device node (default /tmp/zr907-sim). An "
                                                 "existing symlink there is replaced atomically."),
                                  QStringLiteral("path"));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("A/0 ZR907A temperature, B/1 ZR907B temperature and humidity, "
                                                  "C/2 ZR907C with pressure (default C)."),
                                   QStringLiteral("model"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("The logger's name, up to 10 ASCII characters (default the "
                                                 "product model, such as ZR907C)."),
                                  QStringLiteral("text"));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Serial id, eight hex digits in wire order (default derived "
                                                   "from the seed)."),
                                    QStringLiteral("hex"));
    const QCommandLineOption samples(QStringLiteral("samples"),
                                     QStringLiteral("Samples in the log, 0 to the capacity (default 1000)."),
                                     QStringLiteral("n"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the weather the samples follow (default 1)."),
                                  QStringLiteral("n"));
    const QCommandLineOption capacity(QStringLiteral("capacity"),
                                      QStringLiteral("Samples the memory holds, 1 to 65535 (default 16000)."),
                                      QStringLiteral("n"));
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      QStringLiteral("Log interval in seconds, 1 to 86400 (default 60)."),
                                      QStringLiteral("s"));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Time of the first sample, yyyy-MM-ddTHH:mm:ss (default: the "
                                                  "log ends at the start of the program)."),
                                   QStringLiteral("time"));
    const QCommandLineOption clock(QStringLiteral("clock"),
                                   QStringLiteral("The logger's clock at start, yyyy-MM-ddTHH:mm:ss (default the "
                                                  "PC's local time); it runs on in real time."),
                                   QStringLiteral("time"));
    const QCommandLineOption flash(QStringLiteral("flash-time"),
                                   QStringLiteral("Flash-time value reported, 0 to 255 (default 0)."),
                                   QStringLiteral("n"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Line speed the replies are paced at, 8N1 (default 115200: "
                                                 "11520 bytes per second)."),
                                  QStringLiteral("rate"));
    const QCommandLineOption noPacing(QStringLiteral("no-pacing"),
                                      QStringLiteral("Send replies as fast as the device node takes them."));
    const QCommandLineOption replyDelay(QStringLiteral("reply-delay"),
                                        QStringLiteral("Milliseconds between a request and its reply (default 0)."),
                                        QStringLiteral("ms"));
    const QCommandLineOption replug(QStringLiteral("replug-after"),
                                    QStringLiteral("After an unplug, plug the logger in again after ms "
                                                   "milliseconds instead of ending."),
                                    QStringLiteral("ms"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Add a fault; repeatable. See \"Faults\" below."),
                                   QStringLiteral("fault"));
    const QCommandLineOption dieWithParent(QStringLiteral("die-with-parent"),
                                           QStringLiteral("End (as on SIGTERM) when the parent process ends."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Log requests and replies as hex on stderr."));
    const QCommandLineOption reportSent(
        QStringLiteral("report-sent"),
        QStringLiteral("Once the last byte of a reply is written, print \"SENT <bytes> <first> <last>\": the "
                       "reply's size and when its first and last bytes were written (CLOCK_MONOTONIC, ns)."));
    // parse rejects any option that is missing from this list as unknown.
    p.addOptions({help,     version,    link,     model, name,          serial,  samples,
                  seed,     capacity,   interval, start, clock,         flash,   baud,
                  noPacing, replyDelay, replug,   fault, dieWithParent, verbose, reportSent});

    // parse, unlike process, never exits on its own, so the caller gets the error text and decides
    // the exit status.
    if (!p.parse(arguments)) {
        message = p.errorText();
        return TSimParse::Error;
    }
    if (p.isSet(help)) {
        message = p.helpText() + QLatin1Char('\n') + FaultHelpText() + QLatin1String(kSessionHelp);
        return TSimParse::Help;
    }
    if (p.isSet(version)) {
        // The version macro is pasted into QStringLiteral, so it must expand to a string literal.
        message = QStringLiteral("zr907-sim ") + QStringLiteral(ZR907_SIM_VERSION) + QLatin1Char('\n');
        return TSimParse::Version;
    }
    if (!p.positionalArguments().isEmpty()) {
        message = QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first());
        return TSimParse::Error;
    }

    // Prefixes the reason with the option's last name, as in "--samples: a whole number from 0 to
    // 65535".
    const auto bad = [&message](const QCommandLineOption &opt, const QString &why) {
        message = QStringLiteral("--%1: %2").arg(opt.names().constLast(), why);
        return TSimParse::Error;
    };
    long long v = 0;
    if (p.isSet(link)) {
        o.LinkPath = p.value(link);
        if (o.LinkPath.isEmpty())
            return bad(link, QStringLiteral("empty path"));
    }
    if (p.isSet(model)) {
        // A single letter maps to its index in "ABC", so "b" gives 1. The size check is needed
        // because indexOf finds an empty string at 0, and a string such as "AB" would match at 0
        // too. Anything else must be a number from 0 to 2.
        const QString m = p.value(model).trimmed().toUpper();
        const qsizetype at = QStringLiteral("ABC").indexOf(m);
        if (m.size() == 1 && at >= 0)
            o.Logger.Model = static_cast<int>(at);
        else if (ParseNumber(m, 0, 2, &v))
            o.Logger.Model = static_cast<int>(v);
        else
            return bad(model, QStringLiteral("A, B, C, 0, 1 or 2"));
    }
    if (p.isSet(name)) {
        const QString n = p.value(name);
        // Only 0x20 to 0x7E pass, so the conversion to Latin-1 below loses nothing; the length is
        // not checked here.
        for (QChar c : n)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                return bad(name, QStringLiteral("printable ASCII characters only"));
        o.Logger.Name = n.toLatin1();
    }
    if (p.isSet(serial)) {
        const QByteArray hex = p.value(serial).toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex skips characters that are not hex digits, so a wrong input could still yield
        // four bytes. Re-encoding the bytes and comparing them with the input, ignoring case,
        // ensures all eight characters were hex digits.
        if (hex.size() != 8 || bytes.size() != 4 || bytes.toHex().toUpper() != hex.toUpper())
            return bad(serial, QStringLiteral("eight hex digits"));
        std::array<uint8_t, 4> id;
        // Bytes are kept in the order typed: the first two digits become id[0].
        for (int i = 0; i < 4; ++i)
            id[static_cast<size_t>(i)] = static_cast<uint8_t>(bytes[i]);
        o.Logger.IdSerial = id;
    }
    // Each row holds an option, its inclusive range and a setter that narrows the value into o.
    // For example, the seed's upper bound 0xFFFFFFFF is the largest value uint32_t holds.
    const struct
    {
        const QCommandLineOption &opt;
        long long lo, hi;
        std::function<void(long long)> set;
    } numbers[] = {
        {samples, 0, 65535, [&o](long long x) { o.Logger.SampleCount = static_cast<int>(x); }},
        {seed, 0, 0xFFFFFFFFLL, [&o](long long x) { o.Logger.Seed = static_cast<uint32_t>(x); }},
        {capacity, 1, 65535, [&o](long long x) { o.Logger.Capacity = static_cast<int>(x); }},
        {interval, 1, 86400, [&o](long long x) { o.Logger.LogInterval = static_cast<uint32_t>(x); }},
        {flash, 0, 255, [&o](long long x) { o.Logger.FlashTime = static_cast<uint8_t>(x); }},
        {baud, 300, 4000000, [&o](long long x) { o.Baud = static_cast<int>(x); }},
        {replyDelay, 0, 60000, [&o](long long x) { o.ReplyDelayMs = static_cast<int>(x); }},
        {replug, 0, 3600000, [&o](long long x) { o.ReplugAfterMs = static_cast<int>(x); }},
    };
    // The first value out of range aborts; options later in the table are then not stored.
    for (const auto &n : numbers) {
        if (!p.isSet(n.opt))
            continue;
        if (!ParseNumber(p.value(n.opt), n.lo, n.hi, &v))
            return bad(n.opt, QStringLiteral("a whole number from %1 to %2").arg(n.lo).arg(n.hi));
        n.set(v);
    }
    // --start and --clock share one format, so each pair links an option to the field it fills.
    for (const auto &[opt, target] : {std::pair{&start, &o.Logger.Start}, std::pair{&clock, &o.Logger.Clock}}) {
        if (!p.isSet(*opt))
            continue;
        *target = ParseLoggerDateTime(p.value(*opt));
        if (!target->isValid())
            return bad(*opt, QStringLiteral("a date and time as yyyy-MM-ddTHH:mm:ss"));
    }
    // Worked example: 1000 samples at 60 s give the current minute minus 999 × 60 = 59940 s, so
    // the last sample falls on the current minute. With 0 samples, max keeps the offset at 0. The
    // local wall-clock fields are labeled UTC, the same way ParseLoggerDateTime stores times. A
    // Start that o already held, or that --start set, is left alone.
    if (!o.Logger.Start.isValid()) {
        // The log ends now: the last sample was taken at the current minute or before.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime minute = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), QTimeZone::utc());
        o.Logger.Start = minute.addSecs(-int64_t(std::max(o.Logger.SampleCount - 1, 0)) * o.Logger.LogInterval);
    }
    // Faults are appended in the order given; the first bad one aborts with ParseFault's reason.
    for (const QString &faultText : p.values(fault)) {
        QString why;
        const auto f = ParseFault(faultText, &why);
        if (!f)
            return bad(fault, why);
        o.Faults.push_back(*f);
    }
    // These flags are always overwritten, unlike the options above, which change o only when set.
    o.Pacing = !p.isSet(noPacing);
    o.DieWithParent = p.isSet(dieWithParent);
    o.Verbose = p.isSet(verbose);
    o.ReportSent = p.isSet(reportSent);

    // An empty message means the configuration is accepted; any other text becomes the error.
    message = ValidateConfig(o.Logger);
    return message.isEmpty() ? TSimParse::Run : TSimParse::Error;
}
