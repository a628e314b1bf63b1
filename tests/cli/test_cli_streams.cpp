// zr907 in pipelines and scripts: data sets read from standard input and pipes, outputs written
// to standard output, a standard output that cannot be written, errors as JSON, values JSON
// cannot hold, times of a daylight-saving gap, names with control characters, and the language
// and settings of a run without --lang.
#include "CliTestUtil.h"
#include "uLogFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kFixture = QStringLiteral(ZR907_TEST_DATA_DIR "/zr907b_3samples.log");

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a shell line with the program as $ZR907 (redirections and pipes a QProcess cannot make).
TCliRun Shell(const QString &line, const QMap<QString, QString> &environment = {})
{
    // Starts from the full system environment and adds the program and fixture paths, so the shell
    // line refers to them as $ZR907 and $FIXTURE; the extra map is passed on to RunProgram
    // separately, as $OUT is further down.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZR907", ZR907_CLI_EXECUTABLE);
    env.insert("FIXTURE", kFixture);
    return RunProgram("bash", {"-c", line}, env, environment);
}

// A data set of model B with the samples at the times given (minutes of 2026-03-29).
TAnalyRec DataSetAt(std::initializer_list<std::pair<int, int>> times, const QByteArray &name = "Lab B")
{
    // Every sample gets the same readings (20.5, 40.0, 0, 6.5, 68.9), and only the times differ; a
    // time EncodeDateTime cannot encode would be dereferenced here, so callers pass only valid
    // hours and minutes.
    TAnalyRec set;
    set.Model = ModelZR907B;
    set.DeviceName = name;
    for (const auto &[hour, minute] : times)
        set.Values.push_back({*EncodeDateTime(2026, 3, 29, hour, minute, 0), 20.5, 40.0, 0, 6.5, 68.9});
    // Count is kept equal to the number of values pushed, so the encoded file's count and sample
    // list agree.
    set.Count = static_cast<int>(set.Values.size());
    return set;
}

QString WriteSet(const QTemporaryDir &dir, const QString &name, const TAnalyRec &set)
{
    // EXPECT rather than ASSERT because an ASSERT cannot be used in a function that returns a
    // value; the path is returned even when the write failed, and the run that reads it then fails
    // instead.
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeLogFile(set));
    return path;
}

} // namespace

TEST(CliStreams, ADataSetIsReadFromStandardInputAndPipes)
{
    // The reference output comes from reading the fixture by its path; the runs below feed the
    // same bytes on standard input and must match it in every field but "file".
    const QByteArray expected = RunCli({"show", kFixture, "--format", "json"}).Out;
    TCliOptions piped;
    piped.Input = ReadAll(kFixture);
    // Both "-" and "/dev/stdin" must read the piped bytes; the "file" field echoes the name
    // exactly as given.
    for (const char *name : {"-", "/dev/stdin"}) {
        const TCliRun run = RunCli({"show", name, "--format", "json"}, piped);
        ASSERT_EQ(run.Code, 0) << name << "\n" << run;
        QJsonObject shown = QJsonDocument::fromJson(run.Out).object();
        // take() removes "file" from the object, so the comparison below covers every other field.
        EXPECT_EQ(shown.take("file").toString(), QString::fromLatin1(name));
        QJsonObject fromFile = QJsonDocument::fromJson(expected).object();
        fromFile.remove("file");
        EXPECT_EQ(shown, fromFile) << name;
    }
    // A pipe the shell names /dev/fd/N, for export and report alike.
    TCliRun run = Shell("\"$ZR907\" --lang 1033 export <(cat \"$FIXTURE\") --json - --from 2024-05-01T10:01");
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_EQ(QJsonDocument::fromJson(run.Out).object().value("sample_count").toInt(), 2) << run;
    // "-o -" sends the PDF to standard output, and head keeps only the first five bytes, the PDF
    // signature.
    run = Shell("cat \"$FIXTURE\" | \"$ZR907\" --lang 1033 report - -o - | head -c 5");
    EXPECT_EQ(run.Out, "%PDF-") << run;

    // What is not a data set is refused as a damaged file, however it arrives.
    TCliOptions garbage;
    // 500 bytes of 'x' and an input of no bytes at all must both exit 65.
    garbage.Input = QByteArray(500, 'x');
    EXPECT_EQ(RunCli({"show", "-"}, garbage).Code, 65);
    EXPECT_EQ(RunCli({"show", "-"}, TCliOptions{}).Code, 65) << "an empty stream";
}

TEST(CliStreams, AStandardOutputThatCannotBeWrittenExits74WithTheReason)
{
    struct Case
    {
        const char *line;
        const char *reason;
    };
    // Writing to /dev/full fails with "No space left on device", and a closed stdout (>&-) fails
    // with "Bad file descriptor"; both must exit 74 with the system's reason on stderr, including
    // --format json given before the command.
    const Case cases[] = {
        {"\"$ZR907\" show \"$FIXTURE\" > /dev/full", "No space left on device"},
        {"\"$ZR907\" export \"$FIXTURE\" --json - > /dev/full", "No space left on device"},
        {"\"$ZR907\" --format json show \"$FIXTURE\" > /dev/full", "No space left on device"},
        {"\"$ZR907\" --version >&-", "Bad file descriptor"},
        {"\"$ZR907\" --help >&-", "Bad file descriptor"},
    };
    for (const Case &c : cases) {
        const TCliRun run = Shell(c.line);
        EXPECT_EQ(run.Code, 74) << c.line << "\n" << run;
        EXPECT_TRUE(run.Err.contains(c.reason)) << c.line << "\n" << run;
    }
    // A closed stdout is not taken over by a file the command opens.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With stdout closed, the CSV file could be opened on descriptor 1, and the JSON meant for "-"
    // would then land in it.
    const TCliRun run =
        Shell("\"$ZR907\" export \"$FIXTURE\" --csv \"$OUT\" --json - >&-", {{"OUT", dir.filePath("a.csv")}});
    EXPECT_EQ(run.Code, 74) << run;
    // ReadAll gives an empty array for a missing file, so this check also passes when no CSV was
    // written.
    EXPECT_FALSE(ReadAll(dir.filePath("a.csv")).contains("\"samples\"")) << "the JSON went into the CSV file";
}

TEST(CliStreams, ErrorsInJsonModeAreOneObjectOnStderr)
{
    // In order: a missing file (66), an unreadable time (64), an unknown command (64), and a start
    // after the data (1); codes holds the matching exit codes.
    const QStringList cases[] = {
        {"show", "/nonexistent/x.log"},
        {"export", kFixture, "--json", "-", "--from", "yesterday"},
        {"fly"},
        {"export", kFixture, "--json", "-", "--from", "2031-01-01"},
    };
    const int codes[] = {66, 64, 64, 1};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The option is appended after the command's own arguments, in its "=" form.
        const TCliRun run = RunCli(QStringList(cases[i]) << "--format=json");
        EXPECT_EQ(run.Code, codes[i]) << run;
        EXPECT_TRUE(run.Out.isEmpty()) << run;
        // Exactly one newline, at the end: the whole error is a single line.
        ASSERT_TRUE(run.Err.endsWith('\n') && run.Err.count('\n') == 1) << "one line\n" << run;
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(run.Err, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run;
        // The top level holds only "error", whose exit_code must equal the process's exit code.
        EXPECT_EQ(object.keys(), QStringList{"error"});
        const QJsonObject inner = object.value("error").toObject();
        EXPECT_EQ(inner.value("exit_code").toInt(), codes[i]);
        EXPECT_FALSE(inner.value("message").toString().isEmpty());
    }
}

TEST(CliStreams, ValuesJsonCannotHoldAreNull)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each of the three samples carries one value JSON has no number for: NaN, +infinity or
    // -infinity.
    TAnalyRec set = DataSetAt({{10, 0}, {10, 1}, {10, 2}});
    set.Values[0].TempC = std::nan("");
    set.Values[1].Humidity = INFINITY;
    set.Values[2].DewPoint = -INFINITY;
    const QString path = WriteSet(dir, "odd.log", set);
    TCliRun run = RunCli({"export", path, "--json", "-"});
    ASSERT_EQ(run.Code, 0) << run;
    QJsonParseError error{};
    const QJsonArray samples = QJsonDocument::fromJson(run.Out, &error).object().value("samples").toArray();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out.toStdString();
    ASSERT_EQ(samples.size(), 3);
    EXPECT_TRUE(samples[0].toObject().value("temp_c").isNull());
    EXPECT_TRUE(samples[1].toObject().value("humidity").isNull());
    EXPECT_TRUE(samples[2].toObject().value("dew_point").isNull());
    // The other fields of a sample with a null value keep their numbers; 40.0 is the humidity
    // DataSetAt gives every sample.
    EXPECT_DOUBLE_EQ(samples[0].toObject().value("humidity").toDouble(), 40.0);
    run = RunCli({"show", path, "--format", "json"});
    ASSERT_EQ(run.Code, 0) << run;
    // The show output has to parse as well, though its fields are not inspected.
    QJsonDocument::fromJson(run.Out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.Out.toStdString();
}

TEST(CliStreams, TimesOfADaylightSavingGapAreCalendarValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Berlin skips 02:00-03:00 on 2026-03-29; the logger's clock does not.
    const QString path = WriteSet(dir, "spring.log", DataSetAt({{1, 30}, {2, 30}, {3, 30}}));
    TCliOptions berlin;
    berlin.Environment = {{"TZ", "Europe/Berlin"}};
    berlin.WorkDir = dir.path();
    // --from uses the space form and --to the "T" form; the range must keep just the 02:30 sample
    // and print its time unchanged.
    TCliRun run =
        RunCli({"export", path, "--json", "-", "--from", "2026-03-29 02:00", "--to", "2026-03-29T02:59"}, berlin);
    ASSERT_EQ(run.Code, 0) << run;
    const QJsonArray samples = QJsonDocument::fromJson(run.Out).object().value("samples").toArray();
    ASSERT_EQ(samples.size(), 1) << run;
    EXPECT_EQ(samples[0].toObject().value("time").toString(), "2026-03-29T02:30:00");
    run =
        RunCli({"report", path, "-o", dir.filePath("r.pdf"), "--from", "2026-03-29 02:00", "--format", "json"}, berlin);
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_EQ(QJsonDocument::fromJson(run.Out).object().value("sample_count").toInt(), 2) << run;
    // A date that does not exist is still refused.
    EXPECT_EQ(RunCli({"export", path, "--json", "-", "--from", "2026-02-30"}, berlin).Code, 64);
    EXPECT_EQ(RunCli({"export", path, "--json", "-", "--from", "2026-03-29 24:00"}, berlin).Code, 64);
}

TEST(CliStreams, AnEmptyRangeIsRefusedAlikeByExportAndReport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // By the exit codes expected, this start leaves no sample in the range.
    const QStringList range{"--from", "2030-01-01"};
    const TCliRun exported = RunCli(QStringList{"export", kFixture, "--csv", dir.filePath("a.csv")} << range);
    const TCliRun reported = RunCli(QStringList{"report", kFixture, "-o", dir.filePath("a.pdf")} << range);
    EXPECT_EQ(exported.Code, 1) << exported;
    EXPECT_EQ(reported.Code, 1) << reported;
    // Both commands must give the same message on stderr.
    EXPECT_EQ(exported.Err, reported.Err);
    // The temporary folder stays empty, so neither command creates its output file before finding
    // the range empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "neither writes a file";
}

TEST(CliStreams, ControlCharactersInNamesAreShownNotSent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both the file name and the logger name carry an ESC colour sequence, and the logger name
    // also carries a BEL.
    const QString path = WriteSet(dir, "red\x1b[31m.log", DataSetAt({{10, 0}}, "A\x1b[31mB\x07"));
    const TCliRun run = RunCli({"show", path});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_FALSE(run.Out.contains('\x1b') || run.Out.contains('\x07')) << run;
    // Plain output shows each control character as a \x escape with two uppercase hex digits.
    EXPECT_TRUE(run.Out.contains("A\\x1B[31mB\\x07")) << run;
    EXPECT_TRUE(run.Out.contains("red\\x1B[31m.log")) << run;
    // JSON escapes them its own way.
    const TCliRun json = RunCli({"show", path, "--format", "json"});
    // JSON output keeps the raw characters; fromJson decodes JSON's own escapes, so the parsed
    // name equals the original.
    EXPECT_EQ(QJsonDocument::fromJson(json.Out).object().value("logger").toString(), "A\x1b[31mB\x07");
}

namespace {

// The program installed under a prefix of its own (bin/ beside share/zr907/lang/), with a home
// whose settings folder is empty, run without --lang.
class InstalledCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The layout puts usr/bin/zr907 beside usr/share/zr907/lang, where the copied program
        // looks for its language files.
        ASSERT_TRUE(QDir().mkpath(root.filePath("usr/bin")) && QDir().mkpath(root.filePath("usr/share/zr907/lang")));
        ASSERT_TRUE(QFile::copy(ZR907_CLI_EXECUTABLE, root.filePath("usr/bin/zr907")));
        // The three language files are copied from the source lang folder: 1033, 2052 and 1028.
        for (const char *code : {"1033", "2052", "1028"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/%1.ini").arg(code),
                                    root.filePath(QStringLiteral("usr/share/zr907/lang/%1.ini").arg(code))));
    }

    TCliRun Run(const QStringList &args, const QMap<QString, QString> &locale)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Locale variables, DISPLAY and XDG_RUNTIME_DIR are removed, so only each case's map sets
        // the language and no display or runtime folder is present.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE", "DISPLAY", "XDG_RUNTIME_DIR"})
            env.remove(name);
        // HOME and XDG_CONFIG_HOME point into root/home, which SetUp never creates, so no settings
        // exist at first.
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_CONFIG_HOME", root.filePath("home/.config"));
        return RunProgram(root.filePath("usr/bin/zr907"), args, env, locale);
    }

    QTemporaryDir root;
};

} // namespace

TEST_F(InstalledCli, WithoutLangTheLocaleDecidesAndNoSettingsAreMade)
{
    struct Case
    {
        QMap<QString, QString> locale;
        const char *text; // of "No such file"
    };
    // zh_CN gives Simplified Chinese, zh_TW and zh_HK give Traditional, and any other locale or
    // none gives English.
    const Case cases[] = {
        {{{"LANG", "zh_CN.UTF-8"}}, "文件不存在"},
        {{{"LANG", "zh_TW.UTF-8"}}, "檔案不存在"},
        {{{"LANG", "zh_HK.UTF-8"}}, "檔案不存在"},
        {{{"LANG", "de_DE.UTF-8"}}, "No such file"},
        {{}, "No such file"},
        // LC_ALL before LC_MESSAGES before LANG.
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}}, "檔案不存在"},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}}, "No such file"},
    };
    for (const Case &c : cases) {
        const TCliRun run = Run({"show", "/nonexistent/x.log"}, c.locale);
        EXPECT_EQ(run.Code, 66) << run;
        EXPECT_TRUE(QString::fromUtf8(run.Err).contains(QString::fromUtf8(c.text))) << c.text << "\n" << run;
    }
    // None of the runs above may have created the window's settings folder.
    EXPECT_FALSE(QFileInfo::exists(root.filePath("home/.config/ZR907ABC"))) << "zr907 made the window's settings";

    // The window's settings, once they exist, decide.
    ASSERT_TRUE(QDir().mkpath(root.filePath("home/.config/ZR907ABC")));
    QFile sys(root.filePath("home/.config/ZR907ABC/sys.ini"));
    ASSERT_TRUE(sys.open(QIODevice::WriteOnly));
    // The settings name 1028 while LANG asks for zh_CN, so Traditional text shows that the
    // settings beat the locale.
    sys.write("[sys]\nLangCode=1028\n");
    sys.close();
    const QByteArray before = ReadAll(sys.fileName());
    const TCliRun run = Run({"show", "/nonexistent/x.log"}, {{"LANG", "zh_CN.UTF-8"}});
    EXPECT_TRUE(QString::fromUtf8(run.Err).contains(QStringLiteral("檔案不存在"))) << run;
    // The run must leave sys.ini byte for byte as written.
    EXPECT_EQ(ReadAll(sys.fileName()), before) << "zr907 changed sys.ini";
}

TEST_F(InstalledCli, HelpUsageAndRangeMessagesSpeakTheLanguage)
{
    const QMap<QString, QString> chinese{{"LANG", "zh_CN.UTF-8"}};
    TCliRun run = Run({"--help"}, chinese);
    EXPECT_EQ(run.Code, 0) << run;
    // The help, a command's help, a usage error and a time error are all checked for their Chinese
    // text, each with the exit code it should have.
    EXPECT_TRUE(QString::fromUtf8(run.Out).contains(QStringLiteral("命令"))) << run;
    run = Run({"export", "--help"}, {{"LANG", "zh_TW.UTF-8"}});
    EXPECT_TRUE(QString::fromUtf8(run.Out).contains(QStringLiteral("匯出"))) << run;
    run = Run({"fly"}, chinese);
    EXPECT_EQ(run.Code, 64);
    EXPECT_TRUE(QString::fromUtf8(run.Err).contains(QStringLiteral("未知的命令"))) << run;
    run = Run({"export", kFixture, "--json", "-", "--from", "yesterday"}, chinese);
    EXPECT_EQ(run.Code, 64);
    EXPECT_TRUE(QString::fromUtf8(run.Err).contains(QStringLiteral("时间"))) << run;
}

TEST_F(InstalledCli, QtsOwnWarningsNeverReachStderr)
{
    // No runtime folder, no display: the report still writes only its path.
    const TCliRun run = Run({"report", kFixture, "-o", root.filePath("r.pdf")}, {});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_TRUE(run.Err.isEmpty()) << run;
}
