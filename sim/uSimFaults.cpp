/*
 * Converts faults and request names between their text and their values. ParseFault splits the
 * text at commas and looks up the first part in kKindNames. It starts from that kind's default
 * value, then applies each key=value setting in turn: cmd goes through ParseCommandName, and every
 * number goes through ParseInt against its own range. CommandName maps codes back to the printed
 * names from the same table, and FaultHelpText describes this syntax for --help.
 */
#include "uSimFaults.h"

#include "uComPortBasic.h"

#include <QStringList>

namespace {

// Names are stored lowercase with no dashes or underscores, because ParseCommandName compares them
// with a key it has already normalized that way.
struct TCommandName
{
    const char *name;
    int code;
};

// Names accepted for the requests; the first name of a code is the one printed.
constexpr TCommandName kCommandNames[] = {
    {"connect", cmdConnect},
    {"readinfo", cmdReadInfo},
    {"synctime", cmdSyncTime},
    {"readoffset", cmdReadOffset},
    {"writeuseroffset", cmdWriteUserOffset},
    {"writefactoryoffset", cmdWriteFactoryOffset},
    {"deletedata", cmdDeleteData},
    {"download", cmdDownloadData},
    {"downloaddata", cmdDownloadData},
    {"restoredefaults", cmdRestoreDefaults},
    {"writeinfo", cmdWriteInfo},
    {"disconnect", cmdDisconnect},
};

// One row per accepted kind name. param is the only key specific to that kind; its value must lie
// in minValue..maxValue, and defaultValue applies when the key is absent.
struct TKindName
{
    const char *name;
    TFaultKind kind;
    const char *param; // the kind's own key, or nullptr
    int defaultValue;
    int minValue, maxValue;
};

// Rows with a null param take no key of their own; bad-checksum is a second name for BadCrc, and
// split's minimum chunk of 1 keeps chunks non-empty.
constexpr TKindName kKindNames[] = {
    {"no-reply", TFaultKind::NoReply, nullptr, 0, 0, 0},
    {"bad-crc", TFaultKind::BadCrc, nullptr, 0, 0, 0},
    {"bad-checksum", TFaultKind::BadCrc, nullptr, 0, 0, 0},
    {"wrong-n", TFaultKind::WrongN, "delta", 1, -1000000, 1000000},
    {"split", TFaultKind::Split, "chunk", 16, 1, 1 << 24},
    {"garbage", TFaultKind::Garbage, "bytes", 3, 1, 4096},
    {"status", TFaultKind::Status, "value", 1, 1, 255},
    {"unplug", TFaultKind::Unplug, "after", 0, 0, 1 << 24},
};

constexpr int kMaxGapMs = 60000;
constexpr int kDefaultGapMs = 100;

// Stores the text only when the caller asked for it, and always returns false.
bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Base 0 lets the prefix choose: "0x10" reads as 16 and "010" as octal 8. Reading into long long
// makes a value beyond int fail the range check instead of wrapping. out is left untouched on
// failure.
bool ParseInt(const QString &text, int minValue, int maxValue, int *out)
{
    bool ok = false;
    const long long v = text.toLongLong(&ok, 0);
    if (!ok || v < minValue || v > maxValue)
        return false;
    *out = static_cast<int>(v);
    return true;
}

} // namespace

// For example " Read_Info " becomes "readinfo" and then cmdReadInfo. "any" and "*" give -1, and a
// number from 0 to 255 in any base is taken as a raw code.
std::optional<int> ParseCommandName(const QString &text)
{
    QString key = text.trimmed().toLower();
    key.remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (key == QLatin1String("any") || key == QLatin1String("*"))
        return -1;
    for (const TCommandName &c : kCommandNames)
        if (key == QLatin1String(c.name))
            return c.code;
    bool ok = false;
    const int code = key.toInt(&ok, 0);
    if (ok && code >= 0 && code <= 0xFF)
        return code;
    return std::nullopt;
}

// The first row carrying a code wins, so the download code prints as "download". A code with no
// row prints as "0x" followed by at least two lowercase hex digits.
QString CommandName(int command)
{
    if (command < 0)
        return QStringLiteral("any");
    for (const TCommandName &c : kCommandNames)
        if (c.code == command)
            return QLatin1String(c.name);
    return QStringLiteral("0x%1").arg(command, 2, 16, QLatin1Char('0'));
}

std::optional<TSimFault> ParseFault(const QString &faultText, QString *error)
{
    // SkipEmptyParts tolerates doubled or trailing commas; text made only of commas is reported as
    // an empty fault.
    const QStringList parts = faultText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        Fail(error, QStringLiteral("empty fault"));
        return std::nullopt;
    }
    // Only case and surrounding space are normalized for kinds, so "no-reply" must keep its dash.
    const QString kindText = parts.first().trimmed().toLower();
    const TKindName *kind = nullptr;
    for (const TKindName &k : kKindNames)
        if (kindText == QLatin1String(k.name))
            kind = &k;
    if (!kind) {
        Fail(error, QStringLiteral("unknown fault kind \"%1\"").arg(kindText));
        return std::nullopt;
    }

    TSimFault fault;
    fault.Kind = kind->kind;
    fault.Value = kind->defaultValue;
    // Only split gets a default gap; every other kind keeps GapMs at 0.
    if (fault.Kind == TFaultKind::Split)
        fault.GapMs = kDefaultGapMs;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts[i].indexOf(QLatin1Char('='));
        const QString key = parts[i].left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : parts[i].mid(eq + 1).trimmed();
        // A part with no '=' (eq < 0) or with an empty key (eq == 0) is rejected. The value keeps
        // its case, because the branches below compare it themselves.
        bool ok = eq > 0;
        if (!ok) {
        } else if (key == QLatin1String("cmd")) {
            const auto code = ParseCommandName(value);
            ok = code.has_value();
            fault.Command = code.value_or(-1);
        } else if (key == QLatin1String("count")) {
            // "always" is stored as 0, which means every reply; a numeric count of 0 is refused
            // because its minimum is 1.
            ok = value.toLower() == QLatin1String("always") ? (fault.Count = 0, true)
                                                            : ParseInt(value, 1, 1 << 30, &fault.Count);
        } else if (key == QLatin1String("skip")) {
            ok = ParseInt(value, 0, 1 << 30, &fault.Skip);
        } else if (kind->param && key == QLatin1String(kind->param)) {
            // delta=0 is refused for wrong-n because it would leave N unchanged. For example
            // "wrong-n,delta=-2" gives Value -2.
            ok = ParseInt(value, kind->minValue, kind->maxValue, &fault.Value) &&
                 !(fault.Kind == TFaultKind::WrongN && fault.Value == 0);
        } else if (fault.Kind == TFaultKind::Split && key == QLatin1String("gap")) {
            ok = ParseInt(value, 0, kMaxGapMs, &fault.GapMs);
        } else {
            ok = false;
        }
        // The first bad setting aborts the parse. A key given twice is allowed, and the later
        // value wins, as in "count=2,count=3", which gives 3.
        if (!ok) {
            Fail(error, QStringLiteral("fault \"%1\": bad or unknown setting \"%2\"").arg(faultText, parts[i].trimmed()));
            return std::nullopt;
        }
    }
    return fault;
}

QString FaultHelpText()
{
    // The defaults printed here are the defaultValue entries of kKindNames and kDefaultGapMs.
    return QStringLiteral("Faults (--fault KIND[,key=value...], repeatable; also the stdin command \"fault ...\"):\n"
                          "  no-reply              the request is lost: nothing changes, nothing is sent\n"
                          "  bad-crc               the reply's CRC is wrong (for a download: its checksum);\n"
                          "                        alias bad-checksum\n"
                          "  wrong-n[,delta=D]     the download's N (a framed reply's len byte) is off by D\n"
                          "                        (default 1)\n"
                          "  split[,chunk=B,gap=MS]  the reply goes out in chunks of B bytes (default 16),\n"
                          "                        MS milliseconds apart (default 100)\n"
                          "  garbage[,bytes=B]     B bytes of noise follow the reply (default 3)\n"
                          "  status[,value=V]      an acknowledgement carries status V instead of 0\n"
                          "                        (default 1)\n"
                          "  unplug[,after=K]      the cable is pulled after K bytes of the reply\n"
                          "                        (default 0): the device node and the link vanish\n"
                          "Keys for every kind:\n"
                          "  cmd=NAME              the request it applies to: connect, readinfo, synctime,\n"
                          "                        readoffset, writeuseroffset, writefactoryoffset,\n"
                          "                        deletedata, download, restoredefaults, writeinfo,\n"
                          "                        disconnect, a code such as 0x19, or any (default)\n"
                          "  count=N|always        how many replies it affects (default 1)\n"
                          "  skip=N                matching replies passed over first (default 0)\n");
}
