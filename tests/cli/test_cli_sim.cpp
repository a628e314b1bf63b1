// zr907 against the emulated logger over a pseudo-terminal: every command that talks to a
// logger, what it changes there, and the exit codes of a logger that is missing or misbehaves.
#include "CliTestUtil.h"
#include "SimProcess.h"
#include "uLogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {

// Each fixture emulator starts with 200 samples; for example the download must be 196 + 48 * 200 =
// 9796 bytes, and info with capacity 16000 shows "200/16000  1%", since 1.25% prints as 1%.
constexpr int kSamples = 200;

// Each test gets its own temporary directory and its own emulator process, both released when the
// test ends.
class CliSimTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The extra arguments follow the defaults; unless paced is set, --no-pacing makes the emulator
    // answer at once.
    void StartSim(const QStringList &extra = {}, bool paced = false)
    {
        QStringList args{"--model", "B", "--name", "Lab1", "--samples", QString::number(kSamples)};
        if (!paced)
            args << "--no-pacing";
        ASSERT_TRUE(sim.Start(args << extra)) << sim.ErrorText().toStdString();
    }

    // Runs zr907 against this fixture's emulator, with dir as the working directory so that
    // generated download names land in it.
    TCliRun Cli(const QStringList &args, QMap<QString, QString> environment = {})
    {
        TCliOptions options;
        options.Bridges = {sim.LinkPath()};
        options.WorkDir = dir.path();
        options.Environment = std::move(environment);
        return RunCli(args, options);
    }

    // A nonzero exit is recorded but does not stop the test; output that is no JSON object gives
    // an empty object, whose reads then return defaults.
    QJsonObject Json(const QStringList &args)
    {
        const TCliRun run = Cli(QStringList(args) << "--format"
                                                  << "json");
        EXPECT_EQ(run.Code, 0) << run;
        return QJsonDocument::fromJson(run.Out).object();
    }

    QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TSimProcess sim;
};

} // namespace

TEST_F(CliSimTest, InfoShowsTheDevicePage)
{
    StartSim({"--interval", "30", "--capacity", "16000"});
    const QJsonObject info = Json({"info"});
    EXPECT_EQ(info.value("logger").toString(), "Lab1");
    EXPECT_EQ(info.value("model").toString(), "ZR907B");
    EXPECT_EQ(info.value("interval").toInt(), 30);
    EXPECT_EQ(info.value("sample_count").toInt(), kSamples);
    EXPECT_EQ(info.value("capacity").toInt(), 16000);
    EXPECT_TRUE(QDateTime::fromString(info.value("clock").toString(), "yyyy-MM-ddTHH:mm:ss").isValid())
        << info.value("clock").toString().toStdString();

    const TCliRun text = Cli({"info"});
    ASSERT_EQ(text.Code, 0) << text;
    // The text form pads the label and rounds 200/16000 = 1.25% down to "1%".
    EXPECT_TRUE(QRegularExpression("\nRecords +200/16000  1%\n").match(QString::fromUtf8(text.Out)).hasMatch()) << text;
    EXPECT_TRUE(text.Err.isEmpty()) << text;
}

TEST_F(CliSimTest, DownloadSavesOnceAndNeverReplaces)
{
    StartSim();
    const QString path = dir.filePath("first.log");
    TCliRun run = Cli({"download", "-o", path});
    ASSERT_EQ(run.Code, 0) << run;
    // Without a terminal, stdout holds only the saved path and a newline.
    EXPECT_EQ(run.Out, path.toUtf8() + '\n');
    EXPECT_TRUE(run.Err.isEmpty()) << "no terminal: no progress, no chatter\n" << run;
    const QByteArray first = ReadAll(path);
    ASSERT_EQ(first.size(), 196 + 48 * kSamples);
    EXPECT_EQ(first.left(4), QByteArray("\x01\x09\x01\x00", 4));
    const TLogFileContents opened = OpenLogFile(path);
    ASSERT_TRUE(opened.Ok());
    EXPECT_EQ(opened.DataSet.DeviceName, "Lab1");
    EXPECT_EQ(opened.DataSet.Values.size(), size_t(kSamples));

    // A second download to an existing path exits 73 and leaves the first file byte for byte.
    run = Cli({"download", "-o", path});
    EXPECT_EQ(run.Code, 73) << run;
    EXPECT_EQ(ReadAll(path), first);

    // A folder (made when missing) or nothing gets the generated name; the JSON export comes
    // with it.
    run = Cli({"download", "-o", dir.filePath("out") + "/", "--json", dir.filePath("out.json"), "--format", "json"});
    ASSERT_EQ(run.Code, 0) << run;
    const QJsonObject summary = QJsonDocument::fromJson(run.Out).object();
    EXPECT_EQ(summary.value("sample_count").toInt(), kSamples);
    const QString generated = summary.value("file").toString();
    // The generated name is the logger's name, an eight-digit date and a six-digit time, inside
    // the folder made for it.
    EXPECT_TRUE(QRegularExpression("/out/Lab1_\\d{8}_\\d{6}\\.log$").match(generated).hasMatch()) << run;
    // Compares 48 * 200 = 9600 bytes from offset 144 of both files; the bytes outside that range
    // are left out of the comparison.
    EXPECT_EQ(ReadAll(generated).mid(144, 48 * kSamples), first.mid(144, 48 * kSamples));
    const QJsonArray samples =
        QJsonDocument::fromJson(ReadAll(dir.filePath("out.json"))).object().value("samples").toArray();
    EXPECT_EQ(samples.size(), kSamples);

    // With no -o the generated name goes to the working directory, which Cli sets to dir.
    run = Cli({"download"});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(dir.path()) + "/Lab1_\\d{8}_\\d{6}\\.log\\n$")
                    .match(QString::fromUtf8(run.Out))
                    .hasMatch())
        << run;
}

TEST_F(CliSimTest, DownloadShowsProgressOnlyOnATerminal)
{
    StartSim({"--samples", "2000"}, /*paced=*/true); // about two seconds on the line
    int master = -1, slave = -1;
    // A pseudo-terminal pair; the child's stderr is put on the slave side, so the program sees a
    // terminal there and draws its progress.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QByteArray drawn;
    // Drains the master side so the child's writes never block; read returns 0 or an error once
    // every slave descriptor is closed, which ends the loop.
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            drawn.append(buffer, got);
    });
    TCliOptions options;
    options.Bridges = {sim.LinkPath()};
    options.WorkDir = dir.path();
    // Runs in the child before the program starts; only stderr moves to the terminal, so stdout is
    // still captured in run.
    options.ChildSetup = [slave] { ::dup2(slave, STDERR_FILENO); };
    const TCliRun run = RunCli({"download", "-o", dir.filePath("a.log")}, options);
    ::close(slave);
    reader.join();
    ::close(master);
    ASSERT_EQ(run.Code, 0) << run << drawn.toStdString();
    // The final bar: 2000 samples make 24010 bytes on the line, all of them received.
    EXPECT_TRUE(drawn.contains("100% [##############################] 24010/24010 bytes")) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains("kB/s")) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(" left")) << "while it runs, the time left shows\n" << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith('\n'));
}

TEST_F(CliSimTest, DownloadOfAnEmptyLogSavesNothing)
{
    // With an empty log, download exits 66, prints nothing on stdout, gives "no samples" on stderr
    // and creates no file.
    StartSim({"--samples", "0"});
    const TCliRun run = Cli({"download", "-o", dir.filePath("empty.log")});
    EXPECT_EQ(run.Code, 66) << "no input: nothing to save\n" << run;
    EXPECT_TRUE(run.Out.isEmpty()) << run;
    EXPECT_TRUE(run.Err.contains("no samples")) << run;
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.log")));
}

TEST_F(CliSimTest, ClockSyncSetsTheLoggersClock)
{
    // The emulator's clock starts years behind, so a sync that sets it is clearly seen.
    StartSim({"--clock", "2020-01-01T00:00:00"});
    const TCliRun run = Cli({"clock", "sync"});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_TRUE(run.Err.contains("clock")) << "the success message\n" << run;
    const QDateTime clock = QDateTime::fromString(Json({"info"}).value("clock").toString(), "yyyy-MM-ddTHH:mm:ss");
    ASSERT_TRUE(clock.isValid());
    // The clock read back is within 30 seconds of this computer's.
    EXPECT_LE(std::abs(clock.secsTo(QDateTime::currentDateTime())), 30);
}

TEST_F(CliSimTest, OffsetsRoundTrip)
{
    StartSim();
    struct Case
    {
        QStringList written;
        double t, h, p;
    };
    // Tenths truncated toward zero, as the logger stores them.
    const Case cases[] = {
        {{"1.5", "-2.5", "0"}, 1.5, -2.5, 0.0},
        {{"0.25", "-0.25", "6"}, 0.2, -0.2, 6.0},
        {{"-6", "6.0", "0.7"}, -6.0, 6.0, 0.7},
    };
    // All three channels are written in each case, so each reading depends only on its own case.
    for (const Case &c : cases) {
        const TCliRun run = Cli(QStringList{"offsets", "set", "--user"} << c.written);
        ASSERT_EQ(run.Code, 0) << run;
        const QJsonObject user = Json({"offsets", "get"}).value("user").toObject();
        EXPECT_DOUBLE_EQ(user.value("temperature").toDouble(), c.t) << c.written.join(' ').toStdString();
        EXPECT_DOUBLE_EQ(user.value("humidity").toDouble(), c.h) << c.written.join(' ').toStdString();
        EXPECT_DOUBLE_EQ(user.value("pressure").toDouble(), c.p) << c.written.join(' ').toStdString();
    }
}

TEST_F(CliSimTest, OffsetsThatAreNoNumberAreRefusedAndAnEmptyOneKeepsItsChannel)
{
    StartSim();
    ASSERT_EQ(Cli({"offsets", "set", "--user", "1.5", "-2.5", "0.5"}).Code, 0);
    // Five texts that are no single number and "7", a number beyond the range (6 is accepted
    // above); all exit 1 with the same message.
    for (const QStringList &values :
         {QStringList{"-", "0", "0"}, QStringList{"0", ".", "0"}, QStringList{"0", "0", "1.2.3"},
          QStringList{"0", "4-0", "0"}, QStringList{"1..5", "0", "0"}, QStringList{"7", "0", "0"}}) {
        const TCliRun run = Cli(QStringList{"offsets", "set", "--user"} << values);
        EXPECT_EQ(run.Code, 1) << values.join(' ').toStdString() << "\n" << run;
        EXPECT_TRUE(run.Err.startsWith("The offset is out of range")) << run;
    }
    // An empty operand keeps that channel, as an empty field of the dialog does.
    const TCliRun run = Cli({"offsets", "set", "--user", "", "0.3", ""});
    // The empty operands keep 1.5 and 0.5 from the first write; only humidity becomes 0.3.
    ASSERT_EQ(run.Code, 0) << run;
    const QJsonObject user = Json({"offsets", "get"}).value("user").toObject();
    EXPECT_DOUBLE_EQ(user.value("temperature").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(user.value("humidity").toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(user.value("pressure").toDouble(), 0.5);
}

TEST_F(CliSimTest, FactoryOffsetsNeedTheAccessWordAndTheRange)
{
    StartSim();
    struct Case
    {
        const char *word; // nullptr: not in the environment (and no terminal to ask on)
        QStringList values;
        int code;
    };
    // Only the first case may write: a wrong, empty or missing word exits 77, and 6.1 or -6.05
    // exits 1. -6.05 would store as -6.0 after truncation, yet it is refused, so the range applies
    // to the value as typed.
    const Case cases[] = {
        {"VeXo", {"1.2", "-0.5", "0"}, 0}, // compared without case
        {"vex", {"2", "2", "2"}, 77},      {"", {"2", "2", "2"}, 77},        {nullptr, {"2", "2", "2"}, 77},
        {"vexo", {"6.1", "0", "0"}, 1},    {"vexo", {"0", "-6.05", "0"}, 1},
    };
    for (const Case &c : cases) {
        QMap<QString, QString> env;
        // nullptr leaves the variable out of the environment, while "" sets it to an empty value.
        if (c.word)
            env.insert("ZR907_ACCESS_WORD", c.word);
        const TCliRun run = Cli(QStringList{"offsets", "set", "--factory"} << c.values, env);
        EXPECT_EQ(run.Code, c.code) << c.values.join(' ').toStdString() << "\n" << run;
        // Every refusal explains itself on stderr.
        EXPECT_TRUE(c.code == 0 || !run.Err.isEmpty()) << run;
    }
    // Only the first write reached the logger.
    const QJsonObject offsets = Json({"offsets", "get", "--factory"});
    const QJsonObject factory = offsets.value("factory").toObject();
    EXPECT_DOUBLE_EQ(factory.value("temperature").toDouble(), 1.2);
    EXPECT_DOUBLE_EQ(factory.value("humidity").toDouble(), -0.5);
    EXPECT_DOUBLE_EQ(factory.value("pressure").toDouble(), 0.0);
    // The factory write left the user offsets at 0.
    EXPECT_DOUBLE_EQ(offsets.value("user").toObject().value("temperature").toDouble(), 0.0);
    // Without --factory the document holds no factory group at all.
    EXPECT_FALSE(Json({"offsets", "get"}).contains("factory"));
}

TEST_F(CliSimTest, EraseAndRestoreNeedYes)
{
    StartSim();
    // The user temperature is set to 1 so that restore-defaults can be seen putting it back to 0.
    ASSERT_EQ(Cli({"offsets", "set", "--user", "1", "1", "1"}).Code, 0);
    // Without --yes both commands exit 64 and name the missing flag.
    for (const char *command : {"erase", "restore-defaults"}) {
        const TCliRun run = Cli({command});
        EXPECT_EQ(run.Code, 64) << run;
        EXPECT_TRUE(run.Err.contains("--yes")) << run;
    }
    // The refused commands changed neither the record count nor the offsets.
    EXPECT_EQ(Json({"info"}).value("sample_count").toInt(), kSamples);
    EXPECT_DOUBLE_EQ(Json({"offsets", "get"}).value("user").toObject().value("temperature").toDouble(), 1.0);

    TCliRun run = Cli({"erase", "--yes"});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_EQ(Json({"info"}).value("sample_count").toInt(), 0);
    run = Cli({"restore-defaults", "--yes"});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_DOUBLE_EQ(Json({"offsets", "get"}).value("user").toObject().value("temperature").toDouble(), 0.0);
}

TEST_F(CliSimTest, ALoggerThatFailsGivesItsExitCode)
{
    struct Case
    {
        const char *fault;
        QStringList command;
        int code;
    };
    // Faults and codes: no reply gives 75, a bad CRC or a status error gives 65, an unplugged line
    // during download gives 74, and a fault that happens once is resent and gives 0.
    const Case cases[] = {
        {"no-reply,cmd=any,count=always", {"info"}, 75},
        {"bad-crc,cmd=readinfo,count=always", {"info"}, 65},
        {"no-reply,cmd=download,count=always", {"download"}, 75},
        {"bad-crc,cmd=download,count=always", {"download"}, 65},
        {"no-reply,cmd=writeuseroffset", {"offsets", "set", "--user", "1", "1", "1"}, 75},
        {"unplug,cmd=download,after=100", {"download"}, 74},
        {"status,cmd=synctime,count=always", {"clock", "sync"}, 65},
        // One failure is resent and then succeeds (the settings through their checks again).
        {"bad-crc,cmd=readinfo,count=1", {"info"}, 0},
        {"no-reply,cmd=writeinfo,count=1", {"config", "set", "interval=30"}, 0},
    };
    for (const Case &c : cases) {
        // A fresh emulator for each case, so that a fault set for one case cannot reach the next;
        // the fixture's own sim is not started here.
        TSimProcess logger;
        ASSERT_TRUE(logger.Start({"--model", "B", "--samples", "50", "--no-pacing", "--fault", c.fault}))
            << logger.ErrorText().toStdString();
        TCliOptions options;
        options.Bridges = {logger.LinkPath()};
        options.WorkDir = dir.path();
        const TCliRun run = RunCli(c.command, options);
        EXPECT_EQ(run.Code, c.code) << c.fault << "\n" << run;
        EXPECT_TRUE(c.code == 0 || !run.Err.isEmpty()) << run;
        // No case leaves a file in the working directory, not even a download that failed partway.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.fault;
    }
}

TEST_F(CliSimTest, PortChoice)
{
    StartSim();
    TSimProcess second;
    ASSERT_TRUE(second.Start({"--model", "C", "--name", "Lab2", "--no-pacing"})) << second.ErrorText().toStdString();
    TCliOptions options;
    options.Bridges = {sim.LinkPath(), second.LinkPath()};
    options.WorkDir = dir.path();

    // Two bridges and no --port: exit 64, naming both paths to choose from.
    TCliRun run = RunCli({"info"}, options);
    EXPECT_EQ(run.Code, 64) << run;
    EXPECT_TRUE(run.Err.contains(sim.LinkPath().toUtf8()) && run.Err.contains(second.LinkPath().toUtf8())) << run;

    run = RunCli({"--port", second.LinkPath(), "info", "--format", "json"}, options);
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_EQ(QJsonDocument::fromJson(run.Out).object().value("logger").toString(), "Lab2");
    // The device node itself names the same logger.
    run = RunCli({"--port", second.DevicePath(), "info", "--format", "json"}, options);
    EXPECT_EQ(QJsonDocument::fromJson(run.Out).object().value("logger").toString(), "Lab2") << run;

    // A port path that does not exist exits 69, as does having no bridge at all for info or scan.
    run = RunCli({"--port", dir.filePath("nothing"), "info"}, options);
    EXPECT_EQ(run.Code, 69) << run;

    options.Bridges = {};
    run = RunCli({"info"}, options);
    EXPECT_EQ(run.Code, 69) << run;
    run = RunCli({"scan"}, options);
    EXPECT_EQ(run.Code, 69) << run;
}

TEST_F(CliSimTest, ScanListsTheBridges)
{
    StartSim();
    const TCliRun run = Cli({"scan", "--format", "json"});
    ASSERT_EQ(run.Code, 0) << run;
    const QJsonArray bridges = QJsonDocument::fromJson(run.Out).object().value("bridges").toArray();
    // Only the bridge given in the options is listed, with its link path as the port.
    ASSERT_EQ(bridges.size(), 1) << run;
    EXPECT_EQ(bridges[0].toObject().value("port").toString(), sim.LinkPath());
}

TEST_F(CliSimTest, APortWithoutPermissionSaysWhatToDo)
{
    StartSim();
    TCliOptions options;
    options.Bridges = {sim.LinkPath()};
    // Root passes file permission checks, so the refused open is made by running the child as uid
    // and gid 65534 against an owner-only node.
    if (::geteuid() == 0) {
        // Root may open any port: the program runs as nobody, whom the emulator's node refuses.
        ASSERT_TRUE(QFile::setPermissions(sim.DevicePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The link itself stays visible to nobody.
        ASSERT_TRUE(QFile::setPermissions(QFileInfo(sim.LinkPath()).absolutePath(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther));
        // QTemporaryDir makes its folder owner-only, so the dropped child could not work inside
        // it; "/" is open to it.
        options.WorkDir = QStringLiteral("/");
        options.ChildSetup = [] {
            // Groups first, then the gid, then the uid, since a process that has given up root can
            // no longer change its groups; any failure exits 126 instead of running as root.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(126);
        };
    } else {
        // As a normal user, owner read without write makes the read-write open fail.
        ASSERT_TRUE(QFile::setPermissions(sim.DevicePath(), QFileDevice::ReadOwner));
    }
    const TCliRun run = RunCli({"info"}, options);
    // Exit 77, with a hint naming the dialout group.
    EXPECT_EQ(run.Code, 77) << run;
    EXPECT_TRUE(run.Err.contains("dialout")) << run;
}

TEST(CliProgram, LinksNoWidgetLibrary)
{
    QProcess ldd;
    // ldd lists the shared libraries the executable loads.
    ldd.start("ldd", {ZR907_CLI_EXECUTABLE});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    ASSERT_TRUE(libraries.contains("libQt6Core")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6PrintSupport")) << libraries.toStdString();
}

TEST_F(CliSimTest, AProgramWithoutItsLanguageFilesSpeaksEnglish)
{
    StartSim();
    // A copy of the executable alone in dir, with no language files beside it.
    const QString alone = dir.filePath("zr907");
    ASSERT_TRUE(QFile::copy(ZR907_CLI_EXECUTABLE, alone));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The emulator's link is given through ZR907_EXTRA_BRIDGES, since this run does not go through
    // RunCli.
    env.insert("ZR907_EXTRA_BRIDGES", sim.LinkPath());
    process.setProcessEnvironment(env);
    process.start(alone, {"info"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The English labels of the text output, "User Name" first and "Device DateTime" later.
    EXPECT_TRUE(out.startsWith("User Name ")) << out.toStdString();
    EXPECT_TRUE(out.contains("\nDevice DateTime ")) << out.toStdString();
}

TEST_F(CliSimTest, ConfigSetChecksLikeTheSetupDialog)
{
    StartSim();
    const QJsonObject before = Json({"info"});
    struct Case
    {
        QStringList settings;
        int code;
        const char *message; // the start of the dialog's message
    };
    // Values outside a range or holding no single number exit 1 with the dialog's message; unknown
    // keys, malformed operands, bad words and repeated keys exit 64 with a "zr907:" message. When
    // one setting of several is refused, none is written.
    const Case refused[] = {
        {{"interval=86401"}, 1, "Log interval:"},
        {{"interval=0"}, 1, "Log interval:"},
        {{"interval="}, 1, "Log interval:"},
        {{"interval=60s"}, 1, "Log interval:"},
        {{"delay=604801"}, 1, "Start delay:"},
        {{"delay="}, 1, "Start delay:"},
        {{"t-high=81"}, 1, "Temperature alarm limits:"},
        {{"t-low=-41"}, 1, "Temperature alarm limits:"},
        {{"t-high=10", "t-low=10"}, 1, "Temperature alarm limits:"},
        {{"t-low=45"}, 1, "Temperature alarm limits:"}, // above the logger's high limit of 40
        // Texts of the field's characters that hold no one number: refused, never written as 0.
        {{"t-high=4-0"}, 1, "Temperature alarm limits:"},
        {{"t-low=--1"}, 1, "Temperature alarm limits:"},
        {{"t-low=-"}, 1, "Temperature alarm limits:"},
        {{"rh-high=101"}, 1, "Humidity alarm limits:"},
        {{"rh-high=50", "rh-low=50"}, 1, "Humidity alarm limits:"},
        {{"rh-low=-1"}, 1, "Humidity alarm limits:"},
        {{"name=Lab_1"}, 1, "Device name:"},
        {{"name=ABCDEFGHIJK"}, 1, "Device name:"},
        {{"interval=86400", "rh-high=101"}, 1, "Humidity alarm limits:"}, // nothing of it is written
        {{"bogus=1"}, 64, "zr907: unknown setting"},
        {{"interval"}, 64, "zr907: config set takes KEY=VALUE"},
        {{"start=later"}, 64, "zr907: start is"},
        {{"loop=yes"}, 64, "zr907: loop is"},
        {{"delay=1", "delay=2"}, 64, "zr907: delay is given twice"},
    };
    for (const Case &c : refused) {
        const TCliRun run = Cli(QStringList{"config", "set"} << c.settings);
        EXPECT_EQ(run.Code, c.code) << c.settings.join(' ').toStdString() << "\n" << run;
        EXPECT_TRUE(run.Err.startsWith(c.message)) << c.settings.join(' ').toStdString() << "\n" << run;
    }
    QJsonObject after = Json({"info"});
    // The clock ticks between the two reads, so it is left out of the comparison.
    after.remove("clock");
    QJsonObject expected = before;
    expected.remove("clock");
    EXPECT_EQ(after, expected) << "a refused setting changes nothing";

    // The boundaries themselves are accepted, and only the named settings change.
    TCliRun run = Cli({"config", "set", "name=Lab9", "interval=86400", "delay=604800", "start=delay", "loop=on",
                       "t-high=80", "t-low=-40", "rh-high=100", "rh-low=0"});
    ASSERT_EQ(run.Code, 0) << run;
    EXPECT_FALSE(run.Err.isEmpty()) << "the success message";
    // Sets the lower bounds interval=1 and delay=0, leaving name, start, loop and limits from the
    // call before, as the reads below show.
    run = Cli({"config", "set", "interval=1", "delay=0"});
    ASSERT_EQ(run.Code, 0) << run;
    const QJsonObject info = Json({"info"});
    EXPECT_EQ(info.value("logger").toString(), "Lab9");
    EXPECT_EQ(info.value("interval").toInt(), 1);
    EXPECT_EQ(info.value("delay").toInt(), 0);
    EXPECT_EQ(info.value("start").toString(), "delay");
    EXPECT_TRUE(info.value("loop").toBool());
    EXPECT_EQ(info.value("t_high").toInt(), 80);
    EXPECT_EQ(info.value("t_low").toInt(), -40);
    EXPECT_EQ(info.value("rh_high").toInt(), 100);
    EXPECT_EQ(info.value("rh_low").toInt(), 0);
}
