#pragma once

#include "uAppPaths.h"

#include <QString>

#include <cstdint>

class IniFile;

// Language identifiers of the user interface.
enum : int32_t { LangEnglish = 1033, LangSimplifiedChinese = 2052, LangTraditionalChinese = 1028 };

// Process-wide state every window reads: where the program lives, the language of this run, the
// toolbar style, the model of the current data and whether the factory functions are shown.
// LangCode and InterFaceCode persist in sys.ini, section [sys]; TAppPaths decides where.
class TPubShareInfo
{
public:
    static constexpr int32_t DefaultLangCode = LangSimplifiedChinese;
    static constexpr int32_t DefaultInterFaceCode = 2; // XP style
    static constexpr int32_t DefaultDeviceModel = 2;   // ZR907C

    // exeName: full path of the program; empty means the running executable. Tests pass a path
    // in a folder of their own: every other folder is derived from it (user, for an installed
    // program, names the per-user folders). Seeds the settings of an installed program on its
    // first start, then reads sys.ini.
    // A program that only reads the settings (the command line) passes seedSettings false: the
    // settings folder and sys.ini are then never made.
    explicit TPubShareInfo(const QString &exeName = QString(), const TAppPaths::TUserFolders &user = {},
                           bool seedSettings = true);
    // Writes sys.ini (a failure to write is not reported: the program is ending).
    ~TPubShareInfo();
    TPubShareInfo(const TPubShareInfo &) = delete;
    TPubShareInfo &operator=(const TPubShareInfo &) = delete;

    QString ExeName;
    TAppPaths Paths;                              // every folder and file of the program
    QString AppDir;                               // folder of ExeName, with a trailing "/"
    QString SysIniDir;                            // Paths.SysIniDir (AppDir + "SystemIni" when portable)
    QString SysIniFile;                           // SysIniDir + "/sys.ini"
    int32_t LangCode = DefaultLangCode;           // language of this run; never changes while running
    int32_t NextLangCode = DefaultLangCode;       // language written at exit (the language menu sets it)
    int32_t InterFaceCode = DefaultInterFaceCode; // 0 standard, 1 flat, 2 XP, 3 Office
    QString HelpDir;                              // Paths.HelpDir (AppDir + "Help/" when portable)
    int32_t DeviceModel = DefaultDeviceModel;     // 0 ZR907A, 1 ZR907B, 2 ZR907C
    bool FactoryMode = false;
    // The factory line's own build (keeps the link after a restore), decided from the file name
    // of ExeName when the object is made.
    bool FactoryBuild = false;

    void Load();
    void ReadFrom(const IniFile *ini);
    // False (with the reason in *error when given) when sys.ini could not be written.
    bool Save(QString *error = nullptr);
    void WriteTo(IniFile *ini) const;

    // Sets FactoryMode from the file name of ExeName (the main window does this each time it
    // is shown).
    void UpdateFactoryMode();

    // The rules behind UpdateFactoryMode, on a file name with or without folder. A trailing
    // ".exe" (any case) is ignored, so the Windows and the Linux names behave alike.
    // The user build is "ZR907ABC" in any case; everything else shows the factory functions.
    static bool IsFactoryModeName(const QString &fileName);
    // Exactly "ZR907ABC_Factory".
    static bool IsFactoryBuildName(const QString &fileName);
};

// The one shared object; the main window creates it first and deletes it last.
extern TPubShareInfo *PubShareInfo;

// A text the code holds once per language (UTF-8), chosen by PubShareInfo's LangCode. For any
// other language it is a null text: the control keeps what it shows.
QString LangText(const char *english, const char *simplified, const char *traditional);
// The same, falling back to English where a message must reach the user in any language.
QString LangTextOrEnglish(const char *english, const char *simplified, const char *traditional);
