#include "CoreTestUtil.h"

#include "IniFile.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"
#include "zr907_version.h"
#include "Unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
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
    EXPECT_EQ(fields.size(), 128u);
    // Holds only when no field of the object is left out of the key list (LangFile, Version and
    // LoadError are the three that are no keys).
    EXPECT_EQ(sizeof(TLangIniObj), (fields.size() + 3) * sizeof(QString));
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

// Without its language file the window would show empty menus and buttons: the English texts
// built into the program stand in, and the object says which file it could not read and why.
TEST_F(LangIniTest, AFileThatCannotBeReadGivesTheBuiltInEnglishTexts)
{
    const IniFile builtIn(TLangIniObj::BuiltInLangFile());
    ASSERT_TRUE(builtIn.Exists()) << "lang/1033.ini is built into the program";
    struct Case
    {
        const char *name;
        int lang;
        std::function<void()> prepare;
        QString reason;
    };
    const Case cases[] = {
        {"a language without a file", 1041, [] {}, QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"a folder in the file's place", 2052, [this] { ASSERT_TRUE(QDir().mkpath(Path("SystemIni/lang/2052.ini"))); },
         QStringLiteral("not a file")},
        {"a language folder the user may not read", 1028,
         [this] {
             Put("SystemIni/lang/1028.ini", "[act]\nactOpen=開啟\n");
             ASSERT_TRUE(QFile::setPermissions(Path("SystemIni/lang"), {}));
         },
         QString::fromLocal8Bit(std::strerror(EACCES))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto share = Share(c.lang, nullptr);
        // Open to the unprivileged user the language file is read as, up to what each case shuts.
        for (const char *folder : {"", "SystemIni"})
            ASSERT_TRUE(QFile::setPermissions(Path(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                                QFileDevice::ExeOther));
        c.prepare();
        std::unique_ptr<TLangIniObj> lang;
        {
            const Unprivileged asUser;
            lang = std::make_unique<TLangIniObj>(share.get());
        }
        QFile::setPermissions(Path("SystemIni/lang"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(lang->UsesBuiltIn());
        EXPECT_EQ(lang->LoadError,
                  QStringLiteral("%1/lang/%2.ini: %3").arg(share->SysIniDir).arg(c.lang).arg(c.reason));
        for (const auto &key : TLangIniObj::Keys()) {
            if (key.Field != &TLangIniObj::SoftCaption) {
                EXPECT_EQ(lang.get()->*key.Field,
                          builtIn.ReadString(key.Section, key.Key, QString::fromUtf8(key.Default)))
                    << key.Key;
            }
        }
        EXPECT_FALSE(lang->mFile.isEmpty());
        EXPECT_NE(lang->CmdFail, "Hint message not exist"); // the shipped text, not the key's default
        EXPECT_EQ(lang->SoftCaption, builtIn.ReadString("sys", "SoftCaption", "") + "(" + Version() + ")");
        EXPECT_TRUE(lang->BuiltInTextsNotice().endsWith(lang->LoadError));
    }

    // A file that is read says nothing; without a share object nothing is chosen or read.
    const auto share = Share(1033, "");
    EXPECT_FALSE(TLangIniObj(share.get()).UsesBuiltIn());
    const TLangIniObj none(nullptr);
    EXPECT_TRUE(none.LangFile.isEmpty());
    EXPECT_TRUE(none.ZRBrand.isEmpty());
    EXPECT_FALSE(none.UsesBuiltIn());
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
