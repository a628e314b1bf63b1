// The command line's texts in the three language files, and a run that speaks one of them.
#include "CliTestUtil.h"
#include "IniFile.h"
#include "uCliArgs.h"
#include "uCliTexts.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Placeholders(const QString &text)
{
    QStringList found;
    // Matches printf-style placeholders such as %s, %d, %.1f or %-5s; comparing the lists checks
    // their kinds, order and count together.
    static const QRegularExpression placeholder(QStringLiteral("%[-0-9.]*[sdif]"));
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

class CliTextsTest : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(CliTextsTest, EveryKeyIsPresentWithItsPlaceholders)
{
    // The test parameter is the language code that names the file.
    const IniFile ini(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/%1.ini").arg(GetParam()));
    ASSERT_TRUE(ini.Exists());
    QStringList known;
    for (const TCliTexts::TKey &key : TCliTexts::Keys()) {
        SCOPED_TRACE(key.Key);
        // Keys are collected in lower case, so the final check ignores case.
        known << QString::fromLatin1(key.Key).toLower();
        ASSERT_TRUE(ini.ValueExists("cli", key.Key));
        const QString value = ini.ReadString("cli", key.Key, QString());
        EXPECT_FALSE(value.trimmed().isEmpty());
        // Each translation must have the same placeholders, in the same order, as the default text
        // in the code.
        EXPECT_EQ(Placeholders(value), Placeholders(QString::fromUtf8(key.Default)));
    }
    // The help: English in the code, the Chinese languages in their files.
    for (const auto &[key, english] : HelpTextKeys()) {
        known << key.toLower();
        // The English file needs no help keys, since the English help lives in the code, but they
        // still count as known.
        if (GetParam() == 1033)
            continue;
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(ini.ValueExists("cli", key));
        EXPECT_EQ(Placeholders(ini.ReadString("cli", key, QString())), Placeholders(english));
    }
    // Every key in the [cli] section must be one the code reads, either a text key or a help key.
    for (const QString &name : ini.ReadSection("cli"))
        EXPECT_TRUE(known.contains(name.toLower())) << name.toStdString() << " is read by nothing";
}

TEST(CliTexts, TraditionalChineseHasOneWordForLogger)
{
    QFile file(QStringLiteral(ZR907_TEST_DATA_DIR "/../../lang/1028.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("記錄儀"))) << "記錄器 is the word";
    EXPECT_TRUE(text.contains(QStringLiteral("記錄器")));
}

INSTANTIATE_TEST_SUITE_P(Languages, CliTextsTest, ::testing::Values(1033, 2052, 1028),
                         [](const auto &info) { return std::to_string(info.param); });

TEST(CliTexts, MessagesFollowTheLanguageChosen)
{
    const struct
    {
        const char *lang;
        const char *text;
    } cases[] = {{"1033", "No such file"}, {"2052", "文件不存在"}, {"1028", "檔案不存在"}};
    // Each language code is paired with its text for a missing file, and every run must exit 66.
    for (const auto &c : cases) {
        // The last --lang wins, so each case overrides the English the helper asks for.
        const TCliRun run = RunCli({"--lang", c.lang, "show", "/nonexistent/x.log"});
        EXPECT_EQ(run.Code, 66) << run;
        EXPECT_TRUE(QString::fromUtf8(run.Err).contains(QString::fromUtf8(c.text))) << run;
    }
}
