// The JSON every command prints, held against one schema: a table of each command's keys and
// their types, the same key meaning the same thing everywhere, times in ISO 8601 without a zone;
// and the manual page lists those keys.
#include "CliTestUtil.h"
#include "SimProcess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(ZR907_TEST_DATA_DIR "/zr907b_3samples.log");

using TKeys = QMap<QString, QJsonValue::Type>;
// One-letter aliases for the QJsonValue types keep the schema table short; every number is N
// (Double), since a JSON number parsed by Qt has no separate integer type, so a key's type must
// match one of these five exactly.
constexpr auto S = QJsonValue::String, N = QJsonValue::Double, B = QJsonValue::Bool, O = QJsonValue::Object,
               A = QJsonValue::Array;

// Keys of each command that talked to a logger: the port it used and the logger's name, as the
// later checks of "logger" against "Lab1" and "Lab2" show.
const TKeys kHead{{"port", S}, {"logger", S}};
// The settings keys, shared by info and config get, so that a setting prints under the same key
// and with the same type in both documents.
const TKeys kSettings{{"interval", N}, {"delay", N}, {"start", S},   {"loop", B},
                      {"t_high", N},   {"t_low", N}, {"rh_high", N}, {"rh_low", N}};
// Keys of a document that describes a data set, whether read from a file (show, export) or fetched
// from the logger (download).
const TKeys kDataSet{{"file", S}, {"logger", S}, {"model", S}, {"sample_count", N}, {"start", S}, {"end", S}};

// Merges by value: a is a copy, and QMap::insert(map) replaces a key that both maps hold, so kHead
// + kDataSet keeps a single "logger" entry of type S instead of failing on the duplicate.
TKeys operator+(TKeys a, const TKeys &b)
{
    a.insert(b);
    return a;
}

// One row of the schema table; ManEntry also serves as the trace label and as the key under which
// the parsed output is kept for the checks after the loop.
struct TSchemaCase
{
    const char *ManEntry; // the entry of the manual page's JSON OUTPUT
    // The command's own arguments; the loop appends "--format json" to each.
    QStringList Args;
    TKeys Keys;
};

// Every key a document holds, also those of the objects and arrays in it, with its type; a time
// key holds an ISO 8601 time without a zone.
void CheckTimes(const QJsonObject &object, const std::string &where)
{
    // Whole-string match of a date and a time to the second, with no fraction, no "Z" and no
    // offset. Static, so it is built once and shared by the recursive calls.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$"));
    for (auto it = object.begin(); it != object.end(); ++it) {
        // "start" is also the start mode of the settings ("delay"), which is no time.
        const bool time = it.key() == "clock" || it.key() == "time" || it.key() == "end" ||
                          (it.key() == "start" && it.value().toString().contains('-'));
        // Example: "2025-01-02T03:00:00" passes, while "2025-01-02T03:00:00Z" or "2025-01-02
        // 03:00:00" fail and are reported with the key and the value.
        if (time) {
            EXPECT_TRUE(iso.match(it.value().toString()).hasMatch())
                << where << " " << it.key().toStdString() << "=" << it.value().toString().toStdString();
        }
        // Recurses into nested objects, such as the "changed" of config set or the offset groups,
        // with the same rules.
        if (it.value().isObject())
            CheckTimes(it.value().toObject(), where);
        // toArray() of a value that is no array is empty, so this loop only runs for arrays. Each
        // element is checked as an object, and an element that is no object yields an empty object
        // with nothing to check.
        for (const QJsonValue &item : it.value().toArray())
            CheckTimes(item.toObject(), where);
    }
}

// The top-level keys the manual page gives for `entry`: "{port, logger, changed: {KEY: ...}}".
QStringList ManualKeys(const QString &page, const QString &entry)
{
    // If the section is missing the second search starts at -1, but its result is discarded by the
    // check below.
    const qsizetype section = page.indexOf(QStringLiteral("\n.SH JSON OUTPUT"));
    // The entry is a ".B <entry>" line directly followed by a line opening with "{", searched only
    // after the section heading; for example "config set" matches "\n.B config set\n{".
    const qsizetype at = page.indexOf(QStringLiteral("\n.B ") + entry + QStringLiteral("\n{"), section);
    if (section < 0 || at < 0)
        return {};
    QStringList keys;
    QString word;
    // Counts open braces and brackets; only words at depth 1, the entry's top-level object, can
    // become keys.
    int depth = 0;
    bool inValue = false; // after "key:", up to the next "," of the object
    // Starts at the entry's opening brace and stops when depth returns to zero or the page ends.
    for (qsizetype i = page.indexOf(QLatin1Char('{'), at); i < page.size(); ++i) {
        const QChar c = page[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            // A word directly before a bracket, written without a colon, is a key whose value
            // opens a nested object or array.
            if (depth == 1 && !word.isEmpty())
                keys << word;
            word.clear();
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            // A last word before the closing brace is a key only when no colon came before it, as
            // "version" in "{program, version}"; after "key: value" it is the value.
            if (depth == 1 && !word.isEmpty() && !inValue)
                keys << word;
            word.clear();
            // Trace of "{port, logger, changed: {KEY: ...}}": port and logger are stored at their
            // commas, changed at its colon, KEY is ignored at depth 2, and the last brace brings
            // depth to 0.
            if (--depth == 0)
                break;
        } else if (depth == 1 && (c == QLatin1Char(',') || c == QLatin1Char(':'))) {
            if (!word.isEmpty() && !inValue)
                keys << word;
            word.clear();
            // A colon starts the value part of the key just stored; the next comma at depth 1 ends
            // it, however many nested brackets came between.
            inValue = c == QLatin1Char(':');
        } else if (depth == 1 && (c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            // Letters, digits and underscores build the word, so "sample_count" or "t_high" stays
            // one key.
            word += c;
        } else if (depth == 1 && !c.isSpace()) {
            // Any other visible character, such as a dot of "...", drops the word being built, so
            // only plain words standing between separators count.
            word.clear();
        }
    }
    // A key written twice in an entry counts once; the caller sorts the list, so the order in the
    // page does not matter.
    keys.removeDuplicates();
    return keys;
}

} // namespace

TEST(CliSchema, EveryCommandAnswersWithTheDocumentedKeys)
{
    TSimProcess sim;
    // Model B named Lab1 with 20 samples and no pacing: download and erase below expect 20, and
    // config set expects Lab1 as the old name.
    ASSERT_TRUE(sim.Start({"--model", "B", "--name", "Lab1", "--samples", "20", "--no-pacing"}))
        << sim.ErrorText().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile page(QStringLiteral(ZR907_CLI_MANPAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The page source writes hyphens as "\-"; replacing them lets entries such as "--version" and
    // "export --json" be found.
    const QString manual = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));

    const TKeys offsets{{"temperature", N}, {"humidity", N}, {"pressure", N}};
    // The cases run in order against one emulator: download comes before erase, so it still
    // fetches 20 samples, and erase then reports those 20 as erased.
    const TSchemaCase cases[] = {
        {"scan", {"scan"}, {{"bridges", A}}},
        {"info",
         {"info"},
         kHead + kSettings +
             TKeys{{"model", S},
                   {"model_code", N},
                   {"type", S},
                   {"serial_id", S},
                   {"sample_count", N},
                   {"capacity", N},
                   {"flash_time", N},
                   {"clock", S}}},
        {"download",
         {"download", "-o", dir.filePath("a.log"), "--csv", dir.filePath("a.csv")},
         kHead + kDataSet + TKeys{{"outputs", A}}},
        {"config get", {"config", "get"}, kHead + kSettings},
        {"config set", {"config", "set", "interval=30", "name=Lab2"}, kHead + TKeys{{"changed", O}}},
        {"clock sync", {"clock", "sync"}, kHead + TKeys{{"clock", S}}},
        {"offsets get", {"offsets", "get", "--factory"}, kHead + TKeys{{"current", O}, {"user", O}, {"factory", O}}},
        {"offsets set", {"offsets", "set", "--user", "1.25", "-0.5", "0"}, kHead + TKeys{{"user", O}}},
        {"show", {"show", kFixture}, kDataSet + TKeys{{"statistics", O}}},
        {"export", {"export", kFixture, "--txt", dir.filePath("b.txt")}, kDataSet + TKeys{{"outputs", A}}},
        {"export --json", {"export", kFixture, "--json", "-"}, kDataSet + TKeys{{"samples", A}}},
        {"report",
         {"report", kFixture, "-o", dir.filePath("r.pdf")},
         {{"file", S}, {"source", S}, {"sha256", S}, {"verdict", S}, {"sample_count", N}}},
        {"erase", {"erase", "--yes"}, kHead + TKeys{{"erased", N}}},
        {"restore-defaults", {"restore-defaults", "--yes"}, kHead + TKeys{{"restored", B}}},
        {"--version", {"--version"}, {{"program", S}, {"version", S}}},
    };
    TCliOptions options;
    options.Bridges = {sim.LinkPath()};
    options.WorkDir = dir.path();
    // The parsed output of each case, keyed by ManEntry, for the cross-checks after the loop.
    QMap<QString, QJsonObject> documents;
    for (const TSchemaCase &c : cases) {
        SCOPED_TRACE(c.ManEntry);
        const TCliRun run = RunCli(QStringList(c.Args) << "--format"
                                                       << "json",
                                   options);
        ASSERT_EQ(run.Code, 0) << run;
        EXPECT_TRUE(run.Err.isEmpty()) << "a success says nothing on stderr in JSON mode\n" << run;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(run.Out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run;
        ASSERT_TRUE(document.isObject()) << run;
        const QJsonObject object = document.object();
        TKeys found;
        for (auto it = object.begin(); it != object.end(); ++it)
            found.insert(it.key(), it.value().type());
        // QMap equality, so a missing key, an extra key or a key of another type each fail the
        // case.
        EXPECT_EQ(found, c.Keys) << run;
        CheckTimes(object, c.ManEntry);
        documents.insert(c.ManEntry, object);
        // QMap::keys() returns its keys in ascending order, so sorting the manual's list makes the
        // two comparable.
        QStringList expected = c.Keys.keys(), documented = ManualKeys(manual, c.ManEntry);
        documented.sort();
        EXPECT_EQ(documented, expected) << "the manual page's keys of " << c.ManEntry;
    }

    // The inner objects keep the schema too.
    for (const char *group : {"current", "user", "factory"}) {
        TKeys found;
        const QJsonObject inner = documents["offsets get"].value(group).toObject();
        for (auto it = inner.begin(); it != inner.end(); ++it)
            found.insert(it.key(), it.value().type());
        EXPECT_EQ(found, offsets) << group;
    }
    // Written as 1.25 -0.5 0, read back with 1.25 truncated to 1.2.
    EXPECT_EQ(documents["offsets set"].value("user").toObject(),
              (QJsonObject{{"temperature", 1.2}, {"humidity", -0.5}, {"pressure", 0.0}}))
        << "the values as the logger keeps them";
    const QJsonObject changed = documents["config set"].value("changed").toObject();
    // The emulator started without an interval argument reports 60 as the old value.
    EXPECT_EQ(changed.value("interval").toObject(), (QJsonObject{{"old", 60}, {"new", 30}}));
    EXPECT_EQ(changed.value("logger").toObject(), (QJsonObject{{"old", "Lab1"}, {"new", "Lab2"}}));
    EXPECT_EQ(documents["erase"].value("erased").toInt(), 20);
    EXPECT_EQ(documents["download"].value("sample_count").toInt(), 20);
    // The -o log is reported under "file", so outputs lists only the extra CSV.
    EXPECT_EQ(documents["download"].value("outputs").toArray(),
              (QJsonArray{QJsonObject{{"format", "csv"}, {"file", dir.filePath("a.csv")}}}));
    const QJsonObject sample = documents["export --json"].value("samples").toArray().first().toObject();
    // QJsonObject::keys() is sorted, so the list is alphabetical and not in print order.
    EXPECT_EQ(sample.keys(), (QStringList{"dew_point", "humidity", "temp_c", "temp_f", "time"}));
    QFile pdf(dir.filePath("r.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    QFile fixture(kFixture);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // Lowercase hex, since toHex() writes lowercase, compared with the hash of the fixture's
    // bytes.
    EXPECT_EQ(documents["report"].value("sha256").toString(),
              QString::fromLatin1(QCryptographicHash::hash(fixture.readAll(), QCryptographicHash::Sha256).toHex()))
        << "the report's fingerprint is that of the file";
    // The report ran without any limit options, hence "no_limits".
    EXPECT_EQ(documents["report"].value("verdict").toString(), "no_limits");
    // The time clock sync set is this computer's, within the run.
    const QDateTime set = QDateTime::fromString(documents["clock sync"].value("clock").toString(), Qt::ISODate);
    EXPECT_LE(std::abs(set.secsTo(QDateTime::currentDateTime())), 60);
}
