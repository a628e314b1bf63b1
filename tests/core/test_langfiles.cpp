#include "CoreTestUtil.h"

#include "IniFile.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The conversions a text is formatted with, in order ("%6.1f", "%d", "%s" ...). Other percent
// signs ("%RH") are plain text.
QStringList Placeholders(const QString &text)
{
    static const QRegularExpression conversion(QStringLiteral(R"(%[-+ 0#]*\d*(?:\.\d+)?[diouxXeEfFgGcsp%])"));
    QStringList found;
    for (auto it = conversion.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// Texts the code formats with arguments although their built-in default has no conversion;
// the language files give them the conversions the code fills.
QStringList ExpectedPlaceholders(const char *key, const char *defaultText)
{
    if (qstrcmp(key, "Analysis") == 0)
        return {QStringLiteral("%s")}; // the record count
    return Placeholders(QString::fromUtf8(defaultText));
}

class LangFileTest : public TempAppDir, public ::testing::WithParamInterface<int>
{
protected:
    QString Source() const { return QStringLiteral(ZR907_LANG_DIR "/%1.ini").arg(GetParam()); }
};

} // namespace

TEST_P(LangFileTest, EveryKeyIsPresentWithMatchingPlaceholders)
{
    QFile file(Source());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Source().toStdString();
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    ASSERT_FALSE(utf8.hasError()) << "not valid UTF-8";

    const IniFile ini(Source());
    for (const auto &key : TLangIniObj::Keys()) {
        SCOPED_TRACE(key.Key);
        const QString section = QString::fromLatin1(key.Section);
        const QString name = QString::fromLatin1(key.Key);
        ASSERT_TRUE(ini.ValueExists(section, name));
        const QString value = ini.ReadString(section, name, QString());
        EXPECT_FALSE(value.trimmed().isEmpty());
        EXPECT_EQ(Placeholders(value), ExpectedPlaceholders(key.Key, key.Default));
    }
    // Every key of the file is one the program reads: a misspelt key would silently fall back.
    // (Sections report, cli and live belong to the report layer, the command line and the live
    // readings window, whose tests check them the same way.)
    for (const QString &section : ini.ReadSections()) {
        if (section.compare(QLatin1String("report"), Qt::CaseInsensitive) == 0 ||
            section.compare(QLatin1String("cli"), Qt::CaseInsensitive) == 0 ||
            section.compare(QLatin1String("live"), Qt::CaseInsensitive) == 0 ||
            section.compare(QLatin1String("archive"), Qt::CaseInsensitive) == 0)
            continue;
        for (const QString &name : ini.ReadSection(section)) {
            bool known = false;
            for (const auto &key : TLangIniObj::Keys())
                known = known || (section.compare(QLatin1String(key.Section), Qt::CaseInsensitive) == 0 &&
                                  name.compare(QLatin1String(key.Key), Qt::CaseInsensitive) == 0);
            EXPECT_TRUE(known) << section.toStdString() << "/" << name.toStdString();
        }
    }
}

TEST_P(LangFileTest, LoadsThroughTheLanguageObject)
{
    Put(QStringLiteral("SystemIni/sys.ini"), QStringLiteral("[sys]\nLangCode=%1\n").arg(GetParam()).toUtf8());
    QFile source(Source());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    Put(QStringLiteral("SystemIni/lang/%1.ini").arg(GetParam()), source.readAll());
    const TPubShareInfo share(ExeName());
    const TLangIniObj lang(&share);
    EXPECT_TRUE(lang.SoftCaption.endsWith(u'(' + ProgramVersionText() + u')'));
    EXPECT_GT(lang.SoftCaption.size(), ProgramVersionText().size() + 2);
    EXPECT_EQ(QString::asprintf(lang.maxValue.toUtf8().constData(), 12.34).right(6), QStringLiteral("  12.3"));
    EXPECT_TRUE(QString::asprintf(lang.DownLoadCount.toUtf8().constData(), 4096).contains(QStringLiteral("4096")));
}

TEST(LangFiles, TraditionalAndSimplifiedChineseAreNotMixedUp)
{
    // Characters written differently in the two scripts: a copied or mixed-up file shows them.
    const QString simplified = QStringLiteral("数据载设连时间记录删开关择帮导显读写请软页单");
    const QString traditional = QStringLiteral("數據載設連時間記錄刪開關擇幫導顯讀寫請軟頁單");
    const auto read = [](int code) {
        QFile file(QStringLiteral(ZR907_LANG_DIR "/%1.ini").arg(code));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString zhCN = read(2052), zhTW = read(1028);
    ASSERT_FALSE(zhCN.isEmpty());
    ASSERT_FALSE(zhTW.isEmpty());
    EXPECT_NE(zhCN, zhTW);
    for (qsizetype i = 0; i < simplified.size(); ++i) {
        SCOPED_TRACE((simplified.mid(i, 1) + u'/' + traditional.mid(i, 1)).toStdString());
        EXPECT_FALSE(zhTW.contains(simplified[i]));
        EXPECT_FALSE(zhCN.contains(traditional[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LangFileTest, ::testing::Values(1033, 2052, 1028),
                         [](const auto &info) { return std::to_string(info.param); });
