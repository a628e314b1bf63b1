/*
 * Tests TPubShareInfo, which takes the program's path and derives its folders from it, reads
 * LangCode and InterFaceCode from SystemIni/sys.ini, and judges factory mode and factory build
 * from the file name. Each test builds the object from a path in a temporary program folder. The
 * tests check that the settings are written to sys.ini only when the object is destroyed. A
 * language chosen during a run takes effect only at the next construction.
 */
#include "CoreTestUtil.h"

#include "IniFile.h"
#include "uPubShareInfo.h"

namespace {

class PubShareTest : public TempAppDir
{
protected:
    // Every test gets a SystemIni folder, so the write at destruction has a place to go; the Save
    // test points outside this folder instead.
    void SetUp() override
    {
        TempAppDir::SetUp();
        ASSERT_TRUE(QDir().mkpath(Path("SystemIni")));
    }
};

} // namespace

TEST_F(PubShareTest, FoldersFollowTheProgram)
{
    const TPubShareInfo share(ExeName());
    // AppDir and HelpDir end in a slash while SysIniDir does not, so paths built from them must
    // add or omit the separator accordingly.
    const QString base = m_dir.path() + "/";
    EXPECT_EQ(share.ExeName, ExeName());
    EXPECT_EQ(share.AppDir, base);
    EXPECT_EQ(share.SysIniDir, base + "SystemIni");
    EXPECT_EQ(share.SysIniFile, base + "SystemIni/sys.ini");
    EXPECT_EQ(share.HelpDir, base + "Help/");
}

TEST_F(PubShareTest, FirstStartUsesDefaultsAndWritesThemAtExit)
{
    {
        const TPubShareInfo share(ExeName());
        EXPECT_EQ(share.LangCode, 2052);
        EXPECT_EQ(share.NextLangCode, 2052);
        EXPECT_EQ(share.InterFaceCode, 2);
        EXPECT_EQ(share.DeviceModel, 2);
        EXPECT_FALSE(share.FactoryMode);
        EXPECT_FALSE(QFileInfo::exists(Path("SystemIni/sys.ini")));
    }
    const IniFile ini(Path("SystemIni/sys.ini"));
    EXPECT_EQ(ini.ReadString("sys", "LangCode", ""), "2052");
    EXPECT_EQ(ini.ReadString("sys", "InterFaceCode", ""), "2");
}

TEST_F(PubShareTest, ReadsSysIni)
{
    struct Case
    {
        const char *text;
        int lang, style;
    };
    // Section and key names match without regard to case and spaces around "=" are ignored; a
    // non-numeric or empty value, a key in another section or an empty file falls back to 2052 and
    // 2.
    const Case cases[] = {
        {"[sys]\nLangCode=1033\nInterFaceCode=3\n", 1033, 3},
        {"[SYS]\nlangcode = 1028\n", 1028, 2},
        {"[sys]\nLangCode=1031\nInterFaceCode=0\n", 1031, 0}, // any identifier is taken as it is
        {"[sys]\nLangCode=english\nInterFaceCode=\n", 2052, 2},
        {"[other]\nLangCode=1033\n", 2052, 2},
        {"", 2052, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Put("SystemIni/sys.ini", c.text);
        TPubShareInfo share(ExeName());
        EXPECT_EQ(share.LangCode, c.lang);
        EXPECT_EQ(share.NextLangCode, c.lang);
        EXPECT_EQ(share.InterFaceCode, c.style);
        share.ReadFrom(nullptr); // no INI object: nothing changes
        EXPECT_EQ(share.LangCode, c.lang);
    }
}

TEST_F(PubShareTest, ChosenLanguageAppliesAtTheNextStart)
{
    // The leading comment line and the [keep] section check that the write at exit rewrites only
    // its own keys.
    Put("SystemIni/sys.ini", "; user settings\n[sys]\nLangCode=2052\nInterFaceCode=2\n[keep]\nx=1\n");
    {
        TPubShareInfo share(ExeName());
        // NextLangCode is what the destructor stores as LangCode, which is why the next object
        // reads 1033.
        share.NextLangCode = 1033;
        share.InterFaceCode = 1;
        EXPECT_EQ(share.LangCode, 2052); // this run keeps its language
    }
    const TPubShareInfo next(ExeName());
    EXPECT_EQ(next.LangCode, 1033);
    EXPECT_EQ(next.InterFaceCode, 1);
    // Whatever else the file holds survives the write.
    const IniFile ini(Path("SystemIni/sys.ini"));
    EXPECT_EQ(ini.ReadString("keep", "x", ""), "1");
    EXPECT_TRUE(Get("SystemIni/sys.ini").startsWith("; user settings\n"));
}

TEST_F(PubShareTest, SaveReportsAFolderThatIsMissing)
{
    // The "elsewhere" folder is never created, so Save has no folder to write into and must return
    // false with a message.
    TPubShareInfo share(Path("elsewhere/ZR907ABC"));
    QString error;
    EXPECT_FALSE(share.Save(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PubShareNames, FactoryModeAndBuildFromTheFileName)
{
    struct Case
    {
        const char *name;
        bool mode, build;
    };
    // Factory mode is off only for the name ZR907ABC in any letter case, with or without ".exe"
    // and after a slash or backslash path. The factory build needs exactly "ZR907ABC_Factory",
    // optionally followed by a lowercase ".exe".
    const Case cases[] = {
        {"ZR907ABC.EXE", false, false},
        {"zr907abc.exe", false, false},
        {"ZR907ABC", false, false},
        {"zr907abc", false, false},
        {"/opt/zr907/ZR907ABC", false, false},
        {"C:\\Program Files\\ZR907\\ZR907ABC.EXE", false, false},
        {"ZR907ABC_Factory.exe", true, true},
        {"ZR907ABC_Factory", true, true},
        {"/opt/zr907/ZR907ABC_Factory", true, true},
        {"zr907abc_factory.exe", true, false},
        {"ZR907ABC_Factory.EXE", true, false},
        {"ZR907ABC_Factory.Exe", true, false},
        {"C:\\ZR907\\ZR907ABC_Factory.exe", true, true},
        {"ZR907ABC_FACTORY", true, false},
        {"ZR907ABC.exe.bak", true, false},
        {"ZR907ABC2.exe", true, false},
        {"ZR907ABC.exe.exe", true, false},
        {"test_core", true, false},
        {"", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TPubShareInfo::IsFactoryModeName(c.name), c.mode);
        EXPECT_EQ(TPubShareInfo::IsFactoryBuildName(c.name), c.build);
    }
}

TEST_F(PubShareTest, FactoryModeIsDecidedWhenTheWindowShows)
{
    // Construction leaves FactoryMode false even for a factory build; only UpdateFactoryMode sets
    // it from the name.
    TPubShareInfo share(Path("ZR907ABC_Factory"));
    EXPECT_FALSE(share.FactoryMode);
    EXPECT_TRUE(share.FactoryBuild);
    share.UpdateFactoryMode();
    EXPECT_TRUE(share.FactoryMode);

    TPubShareInfo user(Path("zr907abc"));
    // A user build clears a FactoryMode set earlier, so UpdateFactoryMode also turns the mode off.
    user.FactoryMode = true;
    user.UpdateFactoryMode();
    EXPECT_FALSE(user.FactoryMode);
    EXPECT_FALSE(user.FactoryBuild);
}
