// The command line and the window download from the same logger: the files they save are the
// same, byte for byte, but for the data set's name, which each makes from its own clock.
#include "CliTestUtil.h"
#include "MainTestUtil.h"
#include "SimProcess.h"
#include "uDataChart.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

constexpr int kSamples = 300;
// SetName: one length byte and 30 bytes, at 163 + 48 N.
constexpr int kSetNameAt = 163 + 48 * kSamples;

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SetName(const QByteArray &file)
{
    return QString::fromUtf8(file.mid(kSetNameAt + 1, static_cast<uint8_t>(file.at(kSetNameAt))));
}

} // namespace

TEST_F(MainWindowTest, CommandLineSavesTheFileTheWindowSaves)
{
    TSimProcess sim;
    ASSERT_TRUE(sim.Start({"--model", "C", "--name", "Lab1", "--samples", QString::number(kSamples), "--no-pacing"}))
        << sim.ErrorText().toStdString();

    const QString fromCli = ProgramDir() + "cli.log";
    TCliOptions options;
    options.Bridges = {sim.LinkPath()};
    const TCliRun run = RunCli(
        {"download", "-o", fromCli, "--csv", ProgramDir() + "cli.csv", "--txt", ProgramDir() + "cli.txt"}, options);
    ASSERT_EQ(run.Code, 0) << run;

    // The window writes the readings with the user's decimal separator, the command line always
    // with "."; they meet where the user's is ".".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    WriteSysIni(1033);
    ModalAnswerer answerer;
    OpenWindow({sim.LinkPath()});
    window->actConn->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->actDownLoad->isEnabled(); }, 30000));
    window->actDownLoad->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->ChartView && window->ChartView->CurrentDataSet(); }, 30000))
        << answerer.texts.join(" | ").toStdString();
    const QString fromWindow = ProgramDir() + "window.log";
    window->ChooseSaveFile = [&](const QString &, const QString &) { return fromWindow; };
    window->actSave->trigger();
    for (int filter : {0, 1}) {
        window->ChooseExportFile = [&](const QStringList &, const QString &, const QString &, int *chosen) {
            *chosen = filter;
            return ProgramDir() + (filter == 0 ? "window.csv" : "window.txt");
        };
        window->actExport->trigger();
    }
    CloseWindow();
    QLocale::setDefault(QLocale::system());

    for (const char *extension : {".csv", ".txt"}) {
        const QByteArray exported = ReadAll(ProgramDir() + "cli" + extension);
        EXPECT_GT(exported.count('\n'), kSamples) << extension;
        EXPECT_EQ(exported, ReadAll(ProgramDir() + "window" + extension)) << extension;
    }

    const QByteArray cli = ReadAll(fromCli), saved = ReadAll(fromWindow);
    ASSERT_EQ(cli.size(), 196 + 48 * kSamples);
    ASSERT_EQ(saved.size(), cli.size());
    const QRegularExpression generated("^Lab1_\\d{8}_\\d{6}\\.log$");
    EXPECT_TRUE(generated.match(SetName(cli)).hasMatch()) << SetName(cli).toStdString();
    EXPECT_TRUE(generated.match(SetName(saved)).hasMatch()) << SetName(saved).toStdString();
    EXPECT_EQ(cli.left(kSetNameAt), saved.left(kSetNameAt)) << "header, statistics, samples, model, count, logger";
    EXPECT_EQ(cli.mid(kSetNameAt + 31), saved.mid(kSetNameAt + 31));
}
