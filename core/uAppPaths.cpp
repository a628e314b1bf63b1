/*
 * Works out where the program's files live and prepares a user's settings on first run.
 * ForExecutable picks a portable layout, with everything under the executable's folder, or an
 * installed layout, with language, help and default files under a share folder and settings and
 * data in user folders. SeedSettings then acts for the installed layout only: it copies missing
 * shipped defaults and writes a language code into a new sys.ini. LangCodeForLocale, HelpFileName
 * and ManualFileName map a locale or a language code to a code or a file name.
 */
#include "uAppPaths.h"

#include "uSaveBytes.h"

#include "IniFile.h"
#include "uPubShareInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// Only warnings and above show by default, so the layout line in ForExecutable appears only when
// debug output for this category is turned on.
Q_LOGGING_CATEGORY(lcPaths, "zr907.paths", QtWarningMsg)

namespace {

QString WithSlash(const QString &dir)
{
    // Folders end in "/" so that callers can append file names directly.
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

// <prefix>/share/zr907 for an executable in <prefix>/bin, when it holds the language files.
QString InstalledShareDir(const QString &appDir)
{
    // AppDir already ends in "/", and cleanPath folds "bin/../share" into "share".
    const QString share = QDir::cleanPath(appDir + QStringLiteral("../share/zr907"));
    return QFileInfo(share + QStringLiteral("/lang")).isDir() ? share : QString();
}

bool CopyIfMissing(const QString &from, const QString &to, QString *error)
{
    // An existing target is left untouched and counts as success; error may be null.
    if (QFileInfo::exists(to))
        return true;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(from, source.errorString());
        return false;
    }
    // Whole or not at all: a settings file cut by a full disk would exist, and never be seeded
    // again.
    QString reason;
    if (!SaveBytes(to, source.readAll(), &reason)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(to, reason);
        return false;
    }
    return true;
}

} // namespace

TAppPaths TAppPaths::ForExecutable(const QString &exeName, const TUserFolders &user)
{
    TAppPaths paths;
    // An empty executable name falls back to the current folder.
    const QString dir = exeName.isEmpty() ? QDir::currentPath() : QFileInfo(exeName).absolutePath();
    paths.AppDir = WithSlash(dir);

    // A SystemIni folder beside the program always wins: that is a portable copy (or a build)
    // even if it happens to sit in a bin folder with a share folder beside it.
    const QString share =
        QFileInfo(paths.AppDir + QStringLiteral("SystemIni")).isDir() ? QString() : InstalledShareDir(paths.AppDir);
    if (share.isEmpty()) {
        paths.Layout = TLayout::Portable;
        paths.SysIniDir = paths.AppDir + QStringLiteral("SystemIni");
        paths.LangDir = paths.SysIniDir + QStringLiteral("/lang");
        paths.ParaFile = paths.LangDir + QStringLiteral("/para.ini");
        paths.HelpDir = paths.AppDir + QStringLiteral("Help/");
        paths.DataDir = paths.AppDir + QStringLiteral("data/");
        paths.ExportDir = paths.AppDir;
    } else {
        // The caller's folder wins. Otherwise a subfolder of the generic configuration location is
        // used, and only without that the hidden home folder.
        QString config = user.ConfigDir;
        // The program's configuration folder (AppConfigLocation of ZR907ABC) whichever program
        // asks, so the window and the command-line zr907 share one sys.ini, para.ini and
        // report.ini.
        if (config.isEmpty()) {
            const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
            if (!generic.isEmpty())
                config = generic + QStringLiteral("/ZR907ABC");
        }
        // Never "/sys.ini": without a configuration location the settings go to the home folder.
        if (config.isEmpty())
            config = QDir::homePath() + QStringLiteral("/.zr907");
        QString documents = user.DocumentsDir;
        if (documents.isEmpty())
            documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty())
            documents = QDir::homePath();
        paths.Layout = TLayout::Installed;
        // cleanPath drops a trailing slash, so "/sys.ini" and "/para.ini" join without a double
        // slash.
        paths.SysIniDir = QDir::cleanPath(config);
        paths.LangDir = share + QStringLiteral("/lang");
        paths.ParaFile = paths.SysIniDir + QStringLiteral("/para.ini");
        paths.HelpDir = share + QStringLiteral("/help/");
        paths.DataDir = WithSlash(QDir::cleanPath(documents)) + QStringLiteral("ZR907/");
        paths.DefaultsDir = share + QStringLiteral("/SystemIni");
        // The installed program's folder is not the user's to write in.
        paths.ExportDir = paths.DataDir;
    }
    // Set for both layouts.
    paths.SysIniFile = paths.SysIniDir + QStringLiteral("/sys.ini");
    qCDebug(lcPaths).noquote() << "layout" << (paths.Layout == TLayout::Installed ? "installed" : "portable")
                               << "settings" << paths.SysIniDir << "language files" << paths.LangDir << "help"
                               << paths.HelpDir << "data" << paths.DataDir;
    return paths;
}

bool TAppPaths::SeedSettings(const QLocale &locale, QString *error) const
{
    // A portable layout needs no seeding and reports success.
    if (Layout != TLayout::Installed)
        return true;
    if (!QDir().mkpath(SysIniDir)) {
        if (error)
            *error = QStringLiteral("%1: cannot create the folder").arg(SysIniDir);
        return false;
    }
    // Checked before copying, so a sys.ini just copied from the defaults still gets a LangCode.
    const bool newSysIni = !QFileInfo::exists(SysIniFile);
    bool ok = true;
    const QString shippedSys = DefaultsDir + QStringLiteral("/sys.ini");
    if (QFileInfo::exists(shippedSys))
        ok = CopyIfMissing(shippedSys, SysIniFile, error) && ok;
    const QString shippedPara = DefaultsDir + QStringLiteral("/para.ini");
    if (QFileInfo::exists(shippedPara))
        ok = CopyIfMissing(shippedPara, ParaFile, error) && ok;
    if (newSysIni && ok) {
        // Written through IniFile, so the copied lines stay as shipped and only the LangCode entry
        // is added or replaced.
        IniFile ini(SysIniFile);
        ini.WriteInteger(QStringLiteral("sys"), QStringLiteral("LangCode"), LangCodeForLocale(locale));
        if (!ini.UpdateFile()) {
            if (error)
                *error = ini.ErrorString();
            ok = false;
        }
    }
    return ok;
}

int32_t TAppPaths::LangCodeForLocale(const QLocale &locale)
{
    // Every language other than Chinese gets English. An explicit script decides next, and only
    // then the territory.
    if (locale.language() != QLocale::Chinese)
        return LangEnglish;
    if (locale.script() == QLocale::TraditionalChineseScript)
        return LangTraditionalChinese;
    if (locale.script() == QLocale::SimplifiedChineseScript)
        return LangSimplifiedChinese;
    switch (locale.territory()) {
    case QLocale::Taiwan:
    case QLocale::HongKong:
    case QLocale::Macao:
        return LangTraditionalChinese;
    default:
        return LangSimplifiedChinese;
    }
}

QString TAppPaths::HelpFileName(int32_t langCode)
{
    // An unknown code gives an empty name.
    switch (langCode) {
    case LangTraditionalChinese:
        return QStringLiteral("Zr907TW.PDF");
    case LangEnglish:
        return QStringLiteral("Zr907EN.PDF");
    case LangSimplifiedChinese:
        return QStringLiteral("Zr907CN.PDF");
    default:
        return {};
    }
}

QString TAppPaths::ManualFileName(int32_t langCode)
{
    // Any code other than the two Chinese ones gets the English manual.
    switch (langCode) {
    case LangTraditionalChinese:
        return QStringLiteral("zh_TW.md");
    case LangSimplifiedChinese:
        return QStringLiteral("zh_CN.md");
    default:
        return QStringLiteral("en.md");
    }
}
