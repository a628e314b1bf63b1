// The manuals explain every message the program can show: each message text of a language
// file must appear in the manual of that language, so a changed message cannot leave its
// manual behind.
#include "IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(Manuals, ExplainEveryMessageOfTheirLanguageFile)
{
    // The [message] keys the program shows (the others are read but shown nowhere).
    const char *const shown[] = {
        "StartError",  "devNotExist",       "CmdOk",         "CmdFail",         "deleteQry",
        "restoryfact", "DeviceNameHint",    "offSetHint",    "logIntervalHint", "offSetValueError",
        "SynChroTime", "offSetOk",          "DeleteDataOk",  "CmdRestart",      "DownLoadDataOk",
        "Analysis",    "DownLoadStartHint", "DownLoadCount", "logFileError",    "loadingFile",
        "upChartdb",   "clearChartDB",      "tempRang",      "humiRang",        "delayHint"};
    // The report's own messages, in section [report].
    const char *const shownByReport[] = {"WriteError", "LimitsInverted"};
    struct Language
    {
        const char *langFile, *manual;
    };
    for (const Language &l :
         {Language{"1033.ini", "en.md"}, Language{"2052.ini", "zh_CN.md"}, Language{"1028.ini", "zh_TW.md"}}) {
        SCOPED_TRACE(l.manual);
        const IniFile ini(QStringLiteral(ZR907_LANG_DIR "/") + l.langFile);
        QFile manualFile(QStringLiteral(ZR907_HELP_SOURCE_DIR "/") + l.manual);
        ASSERT_TRUE(manualFile.open(QIODevice::ReadOnly));
        const QString manual = QString::fromUtf8(manualFile.readAll());
        std::vector<std::pair<const char *, const char *>> keys;
        for (const char *key : shown)
            keys.emplace_back("message", key);
        for (const char *key : shownByReport)
            keys.emplace_back("report", key);
        for (const auto &[section, key] : keys) {
            const QString text = ini.ReadString(section, key, QString());
            ASSERT_FALSE(text.isEmpty()) << key;
            // The manual writes N or a word where the message has a number or a name.
            for (const QString &piece : text.split(QRegularExpression("%[-0-9.]*[sdf]"), Qt::SkipEmptyParts)) {
                const QString fixed = piece.trimmed();
                if (fixed.size() > 1) {
                    EXPECT_TRUE(manual.contains(fixed)) << key << ": " << fixed.toStdString();
                }
            }
        }
    }
}

TEST(Manuals, ExplainTheFixedChineseMessages)
{
    // Messages that are the same in every language (the access word's and the calibration
    // window's, which speaks Simplified Chinese only); every manual quotes them.
    const char *const fixed[] = {"请输入密码", "密码错误！", "没有测量记录!", "该组没有计算偏差!"};
    for (const char *manualName : {"en.md", "zh_CN.md", "zh_TW.md"}) {
        QFile manualFile(QStringLiteral(ZR907_HELP_SOURCE_DIR "/") + QLatin1String(manualName));
        ASSERT_TRUE(manualFile.open(QIODevice::ReadOnly)) << manualName;
        const QString manual = QString::fromUtf8(manualFile.readAll());
        for (const char *text : fixed)
            EXPECT_TRUE(manual.contains(QString::fromUtf8(text))) << manualName << ": " << text;
    }
}
