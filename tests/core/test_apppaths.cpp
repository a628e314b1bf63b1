/*
 * Tests how TAppPaths picks a portable or an installed layout from where the executable lies, and
 * where each folder then goes. It also tests how SeedSettings fills the per-user settings on a
 * first start from the shared defaults and the locale, and how TPubShareInfo, TLangIniObj and
 * TStdParaObj read and write through those paths. Each test builds its tree inside the TempAppDir
 * folder: usr/bin for the program, usr/share/zr907 for the shared files, and a home of its own
 * that is passed in as the user folders. SmallTmpfs stands for a full disk in one case, and that
 * test is skipped where mounting is refused.
 */
#include "CoreTestUtil.h"
#include "SmallTmpfs.h"

#include "IniFile.h"
#include "uAppPaths.h"
#include "uLangIniObj.h"
#include "uPubShareInfo.h"
#include "uStdParaObj.h"

namespace {

// <tmp>/usr/bin/ZR907ABC with <tmp>/usr/share/zr907 (as the package installs it) and a home of
// its own for the per-user folders.
class AppPathsTest : public TempAppDir
{
protected:
    QString InstalledExe() const { return Path("usr/bin/ZR907ABC"); }
    // The configuration folder comes first and the documents folder second, both under the test's
    // own home, so the real user's folders are never touched.
    TAppPaths::TUserFolders User() const { return {Path("home/.config/ZR907ABC"), Path("home/Documents")}; }

    // Lays out what the package ships: no SystemIni beside usr/bin (one there would make the
    // program portable, as in the third table row), an English text file, and shared sys.ini and
    // para.ini whose values the seeding tests look for.
    void MakeInstalledTree()
    {
        ASSERT_TRUE(QDir().mkpath(Path("usr/bin")));
        Put("usr/share/zr907/lang/1033.ini", "[sys]\nSoftCaption=Installed English\n");
        Put("usr/share/zr907/SystemIni/sys.ini", "[sys]\nInterFaceCode=3\n");
        Put("usr/share/zr907/SystemIni/para.ini", "[para]\nmint=-0.7\n");
    }

    // The default -1 makes a missing file or key fail the comparison instead of passing as 0.
    static int SysIniValue(const QString &file, const char *key)
    {
        const IniFile ini(file);
        return ini.ReadInteger(QStringLiteral("sys"), QString::fromLatin1(key), -1);
    }
};

} // namespace

TEST_F(AppPathsTest, LayoutFollowsWhereTheProgramLies)
{
    MakeInstalledTree();
    // The trailing slash lets the relative columns of the table join into full paths.
    const QString base = m_dir.path() + "/";
    struct Case
    {
        const char *exe;
        const char *makeDir; // a folder created first, or nullptr
        TAppPaths::TLayout layout;
        const char *sysIniDir, *langDir, *paraFile, *helpDir, *dataDir, *exportDir;
    };
    // The rows run in order in one shared folder, so the SystemIni made for the third row exists
    // only after the second row has been checked as installed.
    const Case cases[] = {
        // A build or a copy in a folder of its own: everything beside the program.
        {"build/bin/ZR907ABC", nullptr, TAppPaths::TLayout::Portable, "build/bin/SystemIni", "build/bin/SystemIni/lang",
         "build/bin/SystemIni/lang/para.ini", "build/bin/Help/", "build/bin/data/", "build/bin/"},
        // Installed: settings per user, data in the documents, texts and help shared.
        {"usr/bin/ZR907ABC", nullptr, TAppPaths::TLayout::Installed, "home/.config/ZR907ABC", "usr/share/zr907/lang",
         "home/.config/ZR907ABC/para.ini", "usr/share/zr907/help/", "home/Documents/ZR907/", "home/Documents/ZR907/"},
        // A SystemIni folder beside the program makes it portable even in a prefix.
        {"usr/bin/ZR907ABC", "usr/bin/SystemIni", TAppPaths::TLayout::Portable, "usr/bin/SystemIni",
         "usr/bin/SystemIni/lang", "usr/bin/SystemIni/lang/para.ini", "usr/bin/Help/", "usr/bin/data/", "usr/bin/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exe);
        // Made before ForExecutable, because the layout follows what exists when it is called.
        if (c.makeDir) {
            ASSERT_TRUE(QDir().mkpath(Path(c.makeDir)));
        }
        const TAppPaths paths = TAppPaths::ForExecutable(Path(c.exe), User());
        EXPECT_EQ(paths.Layout, c.layout);
        EXPECT_EQ(paths.AppDir, QFileInfo(Path(c.exe)).absolutePath() + "/");
        EXPECT_EQ(paths.SysIniDir, base + c.sysIniDir);
        EXPECT_EQ(paths.SysIniFile, base + c.sysIniDir + "/sys.ini");
        EXPECT_EQ(paths.LangDir, base + c.langDir);
        EXPECT_EQ(paths.ParaFile, base + c.paraFile);
        EXPECT_EQ(paths.HelpDir, base + c.helpDir);
        EXPECT_EQ(paths.DataDir, base + c.dataDir);
        EXPECT_EQ(paths.ExportDir, base + c.exportDir);
    }
}

TEST_F(AppPathsTest, FirstStartSeedsTheSettingsInTheUsersLanguageAndNeverReplacesThem)
{
    MakeInstalledTree();
    const TAppPaths paths = TAppPaths::ForExecutable(InstalledExe(), User());
    ASSERT_EQ(paths.Layout, TAppPaths::TLayout::Installed);

    QString error;
    // zh_TW must give LangCode 1028, InterFaceCode 3 must come from the shared sys.ini, and
    // para.ini must be copied byte for byte.
    ASSERT_TRUE(paths.SeedSettings(QLocale(QLocale::Chinese, QLocale::Taiwan), &error)) << error.toStdString();
    EXPECT_EQ(SysIniValue(paths.SysIniFile, "InterFaceCode"), 3) << "the shipped default";
    EXPECT_EQ(SysIniValue(paths.SysIniFile, "LangCode"), 1028) << "the user's language";
    EXPECT_EQ(Get("home/.config/ZR907ABC/para.ini"), QByteArray("[para]\nmint=-0.7\n"));

    // The user's own choices survive later starts, whatever the locale is then.
    IniFile ini(paths.SysIniFile);
    // Stands for the user's own choice. The second seeding under an English locale must keep 2052
    // rather than choose 1033, and must keep the edited para.ini.
    ini.WriteInteger("sys", "LangCode", 2052);
    ASSERT_TRUE(ini.UpdateFile());
    Put("home/.config/ZR907ABC/para.ini", "[para]\nmint=-0.2\n");
    ASSERT_TRUE(paths.SeedSettings(QLocale(QLocale::English, QLocale::UnitedStates), &error));
    EXPECT_EQ(SysIniValue(paths.SysIniFile, "LangCode"), 2052);
    EXPECT_EQ(Get("home/.config/ZR907ABC/para.ini"), QByteArray("[para]\nmint=-0.2\n"));

    // The shipped shared files are never written.
    EXPECT_EQ(Get("usr/share/zr907/SystemIni/sys.ini"), QByteArray("[sys]\nInterFaceCode=3\n"));
}

TEST_F(AppPathsTest, SeedingWithoutShippedDefaultsStillChoosesTheLanguage)
{
    ASSERT_TRUE(QDir().mkpath(Path("usr/bin")));
    Put("usr/share/zr907/lang/2052.ini", "");
    const TAppPaths paths = TAppPaths::ForExecutable(InstalledExe(), User());
    // Only a language file is shipped: seeding still writes LangCode 2052 for zh_CN, but with no
    // shared para.ini there is nothing to copy.
    ASSERT_TRUE(paths.SeedSettings(QLocale(QLocale::Chinese, QLocale::China)));
    EXPECT_EQ(SysIniValue(paths.SysIniFile, "LangCode"), 2052);
    EXPECT_FALSE(QFileInfo::exists(paths.ParaFile));
}

TEST_F(AppPathsTest, SeedingReportsAConfigurationFolderThatCannotBeMade)
{
    MakeInstalledTree();
    // A plain file at home/.config keeps the configuration folder beneath it from being made.
    Put("home/.config", "a file where the folder should be");
    const TAppPaths paths = TAppPaths::ForExecutable(InstalledExe(), User());
    QString error;
    EXPECT_FALSE(paths.SeedSettings(QLocale::c(), &error));
    EXPECT_FALSE(error.isEmpty());

    // The program still starts, on the defaults.
    const TPubShareInfo share(InstalledExe(), User());
    // TPubShareInfo built on the same folder still comes up and falls back to DefaultLangCode.
    EXPECT_EQ(share.LangCode, TPubShareInfo::DefaultLangCode);
}

// The first start on a full disk: seeding fails and leaves no cut settings file, which would
// exist from then on and never be seeded again.
TEST_F(AppPathsTest, SeedingOnAFullDiskLeavesNoSettingsFile)
{
    MakeInstalledTree();
    SmallTmpfs disk;
    // Off root, or where the mount is refused, the test is skipped with the reason.
    if (!disk.Ok())
        GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(QDir().mkpath(disk.FilePath("config")));
    // Not a byte is left, so no settings file can be written in full.
    ASSERT_TRUE(disk.LeaveFree(0));
    const TAppPaths paths = TAppPaths::ForExecutable(InstalledExe(), {disk.FilePath("config"), Path("home/Documents")});
    QString error;
    EXPECT_FALSE(paths.SeedSettings(QLocale::c(), &error));
    EXPECT_FALSE(error.isEmpty());
    // A cut sys.ini would count as existing and would never be seeded again.
    EXPECT_FALSE(QFileInfo::exists(paths.SysIniFile));
    EXPECT_FALSE(QFileInfo::exists(paths.ParaFile));
}

TEST_F(AppPathsTest, PortableProgramSeedsNothing)
{
    // Like the first table row, an executable outside the usr/bin tree is portable. Seeding then
    // succeeds while writing nothing, not even the home folder.
    const TAppPaths paths = TAppPaths::ForExecutable(ExeName(), User());
    ASSERT_EQ(paths.Layout, TAppPaths::TLayout::Portable);
    EXPECT_TRUE(paths.SeedSettings(QLocale(QLocale::English)));
    EXPECT_FALSE(QFileInfo::exists(paths.SysIniFile));
    EXPECT_FALSE(QFileInfo::exists(Path("home")));
}

TEST_F(AppPathsTest, InstalledProgramReadsSharedTextsAndKeepsItsSettingsPerUser)
{
    MakeInstalledTree();
    {
        // The block ends the object's life. The checks after it show that its destruction writes
        // NextLangCode as LangCode, together with InterFaceCode, into the per-user sys.ini.
        TPubShareInfo share(InstalledExe(), User());
        EXPECT_EQ(share.SysIniFile, Path("home/.config/ZR907ABC/sys.ini"));
        EXPECT_EQ(share.HelpDir, Path("usr/share/zr907/help/"));
        EXPECT_EQ(share.InterFaceCode, 3);
        share.LangCode = LangEnglish; // whatever the test machine's locale chose
        const TLangIniObj lang(&share);
        EXPECT_EQ(lang.LangFile, Path("usr/share/zr907/lang/1033.ini"));
        // Only the start is compared, because more text follows the caption read from the shared
        // 1033.ini.
        EXPECT_TRUE(lang.SoftCaption.startsWith("Installed English("));
        const TStdParaObj para(&share);
        EXPECT_EQ(para.ParaFile, Path("home/.config/ZR907ABC/para.ini"));
        EXPECT_DOUBLE_EQ(para.mint, -0.7);
        share.NextLangCode = LangTraditionalChinese;
        share.InterFaceCode = 1;
    }
    EXPECT_EQ(SysIniValue(Path("home/.config/ZR907ABC/sys.ini"), "LangCode"), 1028);
    EXPECT_EQ(SysIniValue(Path("home/.config/ZR907ABC/sys.ini"), "InterFaceCode"), 1);
    // Nothing was made beside the installed program, so it stays installed on the next start.
    EXPECT_FALSE(QFileInfo::exists(Path("usr/bin/SystemIni")));
    EXPECT_EQ(Get("usr/share/zr907/SystemIni/sys.ini"), QByteArray("[sys]\nInterFaceCode=3\n"));
}

TEST(AppPathsLocale, LanguageOfTheUsersLocale)
{
    struct Case
    {
        const char *locale;
        int32_t langCode;
    };
    // Simplified Chinese (China, Singapore, or the Hans script) gives 2052. Traditional regions
    // and the Hant script give 1028, and the script wins over the region, as zh_Hans_HK and
    // zh_Hant_CN show. Every other locale, C included, gives 1033.
    for (const Case &c :
         {Case{"zh_CN", 2052}, Case{"zh_SG", 2052}, Case{"zh_Hans_HK", 2052}, Case{"zh_TW", 1028}, Case{"zh_HK", 1028},
          Case{"zh_MO", 1028}, Case{"zh_Hant_CN", 1028}, Case{"en_US", 1033}, Case{"de_DE", 1033}, Case{"C", 1033}}) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(TAppPaths::LangCodeForLocale(QLocale(QString::fromLatin1(c.locale))), c.langCode);
    }
}
