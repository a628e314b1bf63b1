#pragma once

#include <QLocale>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>

// Decides where the program keeps its settings, reads its language files and help, and saves
// data sets. Nothing else in the program builds these folders.
//
// Portable layout (a build folder, a copy in a folder of the user's own): everything beside the
// executable: SystemIni/ (sys.ini, lang/*.ini, lang/para.ini), data/ and Help/.
//
// Installed layout (the executable in <prefix>/bin with <prefix>/share/zr907 beside it, as the
// Debian package puts it): sys.ini and para.ini in the user's configuration folder, seeded from
// <prefix>/share/zr907/SystemIni on first start; data sets in the user's documents; language
// files and help read from <prefix>/share/zr907.
// Where the program reads and writes, at debug level: QT_LOGGING_RULES="zr907.paths.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPaths)

class TAppPaths
{
public:
    enum class TLayout { Portable, Installed };

    // The per-user folders the installed layout uses; empty ones are asked from QStandardPaths.
    struct TUserFolders
    {
        QString ConfigDir;    // settings (QStandardPaths::AppConfigLocation)
        QString DocumentsDir; // the user's documents (QStandardPaths::DocumentsLocation)
    };

    // exeName: full path of the program.
    static TAppPaths ForExecutable(const QString &exeName, const TUserFolders &user = {});

    TLayout Layout = TLayout::Portable;
    QString AppDir;      // folder of the executable, with a trailing "/"
    QString SysIniDir;   // folder of sys.ini, no trailing "/"
    QString SysIniFile;  // SysIniDir + "/sys.ini"
    QString LangDir;     // folder of <LangCode>.ini, no trailing "/"
    QString ParaFile;    // the calibration references
    QString HelpDir;     // folder of the help documents, with a trailing "/"
    QString DataDir;     // where data sets are saved and opened by default, with a trailing "/"
    QString ExportDir;   // where the export dialog opens: the program's folder, or DataDir when installed
    QString DefaultsDir; // installed layout: the shipped settings copied on first start; else empty

    // Installed layout: creates the configuration folder and copies each shipped default that
    // the user does not have yet. When sys.ini is new, its language is set from locale, so the
    // program starts in the user's language. Nothing is replaced; the portable layout has
    // nothing to seed. False (with the reason in *error) when a file could not be written.
    bool SeedSettings(const QLocale &locale = QLocale::system(), QString *error = nullptr) const;

    // The language identifier that suits a locale: Simplified Chinese for Chinese written in
    // simplified characters, Traditional Chinese for Taiwan, Hong Kong, Macao and the
    // traditional script, English for everything else.
    static int32_t LangCodeForLocale(const QLocale &locale);

    // The help document of a language ("Zr907EN.PDF" ...); empty for other identifiers.
    static QString HelpFileName(int32_t langCode);
    // The Markdown manual of a language ("en.md" ...), which the help document is made from and
    // which the program shows itself when no PDF viewer opens; English for other identifiers.
    static QString ManualFileName(int32_t langCode);
};
