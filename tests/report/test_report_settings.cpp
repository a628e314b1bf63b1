// Where a report's texts and alarm limits come from.
#include "ReportTestUtil.h"

#include "IniFile.h"
#include "uReportLimits.h"
#include "uReportTexts.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ReportTexts, EveryLanguageFileTranslatesEveryKey)
{
    const TReportTexts english;
    for (int lang : {1033, 2052, 1028}) {
        const QString path = QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/%1.ini").arg(lang);
        const IniFile ini(path);
        ASSERT_TRUE(ini.Exists()) << path.toStdString();
        // Each key pairs its ini name with a member pointer, read through .* below.
        for (const TReportTexts::TKey &k : TReportTexts::Keys()) {
            // An empty default makes a missing key read as empty, so it fails the next check.
            const QString value = ini.ReadString(QStringLiteral("report"), QLatin1String(k.Key), QString());
            EXPECT_FALSE(value.isEmpty()) << lang << " lacks " << k.Key;
            // Texts with placeholders must keep them, or the figures vanish from the report.
            for (const char *placeholder : {"%1", "%2"})
                EXPECT_EQ(value.contains(QLatin1String(placeholder)),
                          (english.*k.Field).contains(QLatin1String(placeholder)))
                    << lang << " " << k.Key << " " << placeholder;
        }
        // A misspelt key would leave its text in English.
        for (const QString &name : ini.ReadSection(QStringLiteral("report"))) {
            bool known = false;
            for (const TReportTexts::TKey &k : TReportTexts::Keys())
                known = known || name.compare(QLatin1String(k.Key), Qt::CaseInsensitive) == 0;
            EXPECT_TRUE(known) << lang << " " << name.toStdString();
        }
    }
}

TEST(ReportTexts, MissingKeysAndFilesKeepEnglish)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2052.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file where Title is translated, Verdict has an empty value, and PageOf is absent.
    file.write("[report]\nTitle=运输报告\nVerdict=\n");
    file.close();
    const TReportTexts texts = LoadReportTexts(path);
    EXPECT_EQ(texts.Title, QString::fromUtf8("运输报告"));
    EXPECT_EQ(texts.Verdict, QStringLiteral("Verdict")); // empty value: the English text
    EXPECT_EQ(texts.PageOf, QStringLiteral("Page %1 of %2"));
    // With no file at all, every text stays English.
    EXPECT_EQ(LoadReportTexts(dir.filePath(QStringLiteral("none.ini"))).Title, QStringLiteral("Trip report"));
}

TEST(ReportLimits, KeptPerLoggerName)
{
    QTemporaryDir dir;
    const QString file = ReportSettingsFile(dir.path());
    // Nothing has been saved yet, so no settings are found rather than defaults.
    EXPECT_FALSE(LoadReportSettings(file, "Lab1").has_value());

    const TReportSettings lab1{{8.0, 2.5, std::nullopt, 20.0}, 100.0};
    const TReportSettings lab1Upper{{30.0, std::nullopt, 70.0, std::nullopt}, DefaultActivationEnergy};
    ASSERT_TRUE(SaveReportSettings(file, "Lab1", lab1));
    // Names are told apart by letter case: Lab1 and LAB1 are kept as two loggers.
    ASSERT_TRUE(SaveReportSettings(file, "LAB1", lab1Upper));  // another logger
    // A name containing ']' and '=' is saved and read back intact.
    ASSERT_TRUE(SaveReportSettings(file, "a]b=c", lab1Upper)); // any name can be kept
    const auto read = LoadReportSettings(file, "Lab1");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Limits, lab1.Limits);
    EXPECT_EQ(read->ActivationEnergy, 100.0);
    EXPECT_EQ(LoadReportSettings(file, "LAB1")->Limits, lab1Upper.Limits);
    EXPECT_EQ(LoadReportSettings(file, "a]b=c")->Limits, lab1Upper.Limits);

    // Saving again replaces what was kept; a limit switched off stays off.
    const TReportSettings changed{{9.0, std::nullopt, std::nullopt, std::nullopt}, 83.144};
    // The saved limits replace the old ones instead of merging with them. Lab1's earlier low of
    // 2.5 must read back as off.
    ASSERT_TRUE(SaveReportSettings(file, "Lab1", changed));
    EXPECT_EQ(LoadReportSettings(file, "Lab1")->Limits, changed.Limits);
}

TEST(ReportLimits, InitialSettings)
{
    QTemporaryDir dir;
    const QString file = ReportSettingsFile(dir.path());
    ASSERT_TRUE(SaveReportSettings(file, "Lab1", {{8.0, 2.0, std::nullopt, std::nullopt}, 90.0}));

    TDeviceInfo connected;
    connected.DeviceName = QStringLiteral("Lab1");
    connected.Ch1High = 40;
    connected.Ch1Low = -10;
    connected.Ch2High = 80;
    connected.Ch2Low = 20;
    TDeviceInfo other = connected;
    other.DeviceName = QStringLiteral("Freezer");

    const struct
    {
        const char *what;
        QByteArray device;
        const TDeviceInfo *info;
        TAlarmLimits limits;
        double energy;
    } cases[] = {
        {"the connected logger's own", "Lab1", &connected, {40.0, -10.0, 80.0, 20.0}, 90.0},
        {"kept ones when another logger is connected", "Lab1", &other, {8.0, 2.0, std::nullopt, std::nullopt}, 90.0},
        {"kept ones without a logger", "Lab1", nullptr, {8.0, 2.0, std::nullopt, std::nullopt}, 90.0},
        {"none for a new name", "Store", nullptr, {}, DefaultActivationEnergy},
    };
    // The precedence being checked: the connected logger's own limits when its name matches, then
    // the kept ones for that name, then none. The activation energy comes from the kept settings
    // even when the logger's own limits are used, and is DefaultActivationEnergy for a new name.
    for (const auto &c : cases) {
        const TReportSettings s = InitialReportSettings(c.device, c.info, file);
        EXPECT_EQ(s.Limits, c.limits) << c.what;
        EXPECT_EQ(s.ActivationEnergy, c.energy) << c.what;
    }
}

} // namespace
