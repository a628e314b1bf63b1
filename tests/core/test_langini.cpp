#include "CoreTestUtil.h"

#include "IniFile.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"
#include "zr907_version.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

class LangIniTest : public TempAppDir
{
protected:
    // A program folder whose sys.ini selects `lang`; the language file holds `content`, or is
    // absent when content is null.
    std::unique_ptr<TPubShareInfo> Share(int lang, const char *content)
    {
        Put("SystemIni/sys.ini", QStringLiteral("[sys]\nLangCode=%1\n").arg(lang).toUtf8());
        if (content)
            Put(QStringLiteral("SystemIni/lang/%1.ini").arg(lang), content);
        return std::make_unique<TPubShareInfo>(ExeName());
    }
};

QString Version()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ZR907_VERSION_MAJOR)
        .arg(ZR907_VERSION_MINOR)
        .arg(ZR907_VERSION_PATCH)
        .arg(ZR907_VERSION_TWEAK);
}

} // namespace

TEST(LangIniKeys, EveryFieldHasExactlyOneKey)
{
    // LangFile and Version are no keys; every other field is filled by exactly one key.
    // Member pointers have no order, so the fields are compared pair by pair.
    std::vector<QString TLangIniObj::*> fields;
    std::set<QString> keys;
    for (const auto &key : TLangIniObj::Keys()) {
        EXPECT_EQ(std::count(fields.begin(), fields.end(), key.Field), 0) << key.Key;
        EXPECT_NE(key.Field, &TLangIniObj::Version);
        EXPECT_NE(key.Field, &TLangIniObj::LangFile);
        fields.push_back(key.Field);
        EXPECT_TRUE(keys.insert(QString::fromLatin1(key.Key).toLower()).second) << key.Key;
    }
    EXPECT_EQ(fields.size(), 125u);
    // Holds only when no field of the object is left out of the key list.
    EXPECT_EQ(sizeof(TLangIniObj), (fields.size() + 2) * sizeof(QString));
}

TEST_F(LangIniTest, EmptyFileGivesTheEnglishDefaults)
{
    const auto share = Share(1033, "");
    const TLangIniObj lang(share.get());
    EXPECT_EQ(lang.LangFile, share->SysIniDir + "/lang/1033.ini");
    for (const auto &key : TLangIniObj::Keys()) {
        SCOPED_TRACE(key.Key);
        if (key.Field != &TLangIniObj::SoftCaption) {
            EXPECT_EQ(lang.*key.Field, QString::fromUtf8(key.Default));
        }
    }
    EXPECT_EQ(lang.ZRBrand, "ZR907");
    EXPECT_EQ(lang.CmdFail, "Hint message not exist");
    EXPECT_EQ(lang.DownLoadCount, "Current Download data,receive %d byte");
    EXPECT_EQ(lang.Ccol, QStringLiteral("℃"));
    EXPECT_TRUE(lang.tempRang.isEmpty());
    EXPECT_FALSE(lang.ZRCopyright.isEmpty());
    EXPECT_EQ(lang.Version, Version());
    EXPECT_EQ(ProgramVersionText(), Version());
    EXPECT_EQ(lang.SoftCaption, "ORBEK ZR907 Analyzer Soft(" + Version() + ")");
}

TEST_F(LangIniTest, AbsentFileLeavesEverythingEmpty)
{
    const auto share = Share(1031, nullptr);
    const TLangIniObj lang(share.get());
    EXPECT_EQ(lang.LangFile, share->SysIniDir + "/lang/1031.ini");
    for (const auto &key : TLangIniObj::Keys())
        EXPECT_TRUE((lang.*key.Field).isEmpty()) << key.Key;
    EXPECT_TRUE(lang.Version.isEmpty());
    EXPECT_TRUE(lang.SoftCaption.isEmpty());

    const TLangIniObj none(nullptr);
    EXPECT_TRUE(none.LangFile.isEmpty());
    EXPECT_TRUE(none.ZRBrand.isEmpty());
}

TEST_F(LangIniTest, FileTextsReplaceDefaultsKeyByKey)
{
    const auto share = Share(2052, "[ACT]\nACTSAVE=保存\nactSetupHint=\n"
                                   "[menu]\nactOpen=not here\n"
                                   "[sys]\nSoftCaption=ZR907 分析软件\nZRBrand=\n"
                                   "[message]\nDownLoadCount=已接收 %d 字节\n"
                                   "[gridCap]\nCcol=温度\n");
    TLangIniObj lang(share.get());
    EXPECT_EQ(lang.actSave, "保存");
    EXPECT_EQ(lang.actSaveHint, "Save"); // its own default, not the caption from the file
    EXPECT_EQ(lang.actSetupHint, "");    // present and empty
    EXPECT_EQ(lang.actOpen, "Open");     // a key in the wrong section does not count
    EXPECT_EQ(lang.ZRBrand, "");
    EXPECT_EQ(lang.DownLoadCount, "已接收 %d 字节");
    EXPECT_EQ(lang.Ccol, "温度");
    EXPECT_EQ(lang.SoftCaption, "ZR907 分析软件(" + Version() + ")");

    // Loading again reads the same texts; the version is not appended twice.
    lang.actSave = "changed";
    lang.Load();
    EXPECT_EQ(lang.actSave, "保存");
    EXPECT_EQ(lang.SoftCaption, "ZR907 分析软件(" + Version() + ")");
}
