#include "uPubShareInfo.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TPubShareInfo *PubShareInfo = nullptr;

namespace {

const QString kSection = QStringLiteral("sys");

// The file name without its folder and without an ".exe" ending (in the case given).
QString BaseName(const QString &fileName, Qt::CaseSensitivity exeCase = Qt::CaseInsensitive)
{
    QString name = QFileInfo(fileName).fileName();
    // A Windows path handed over on another system still loses its folder.
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    if (name.endsWith(QLatin1String(".exe"), exeCase))
        name.chop(4);
    return name;
}

} // namespace

TPubShareInfo::TPubShareInfo(const QString &exeName, const TAppPaths::TUserFolders &user, bool seedSettings)
{
    ExeName = exeName;
    if (ExeName.isEmpty() && QCoreApplication::instance())
        ExeName = QCoreApplication::applicationFilePath();
    Paths = TAppPaths::ForExecutable(ExeName, user);
    AppDir = Paths.AppDir;
    SysIniDir = Paths.SysIniDir;
    SysIniFile = Paths.SysIniFile;
    HelpDir = Paths.HelpDir;
    // Without its settings the program still starts on the defaults; the failure shows again
    // when sys.ini is written at exit.
    if (seedSettings)
        Paths.SeedSettings();
    Load();
    FactoryMode = false;
    FactoryBuild = IsFactoryBuildName(ExeName);
}

TPubShareInfo::~TPubShareInfo()
{
    Save();
}

void TPubShareInfo::Load()
{
    const IniFile ini(SysIniFile);
    ReadFrom(&ini);
}

void TPubShareInfo::ReadFrom(const IniFile *ini)
{
    if (!ini)
        return;
    LangCode = ini->ReadInteger(kSection, QStringLiteral("LangCode"), DefaultLangCode);
    InterFaceCode = ini->ReadInteger(kSection, QStringLiteral("InterFaceCode"), DefaultInterFaceCode);
    NextLangCode = LangCode;
}

bool TPubShareInfo::Save(QString *error)
{
    IniFile ini(SysIniFile);
    WriteTo(&ini);
    const bool ok = ini.UpdateFile();
    if (!ok && error)
        *error = ini.ErrorString();
    return ok;
}

void TPubShareInfo::WriteTo(IniFile *ini) const
{
    if (!ini)
        return;
    ini->WriteInteger(kSection, QStringLiteral("LangCode"), NextLangCode);
    ini->WriteInteger(kSection, QStringLiteral("InterFaceCode"), InterFaceCode);
}

void TPubShareInfo::UpdateFactoryMode()
{
    FactoryMode = IsFactoryModeName(ExeName);
}

bool TPubShareInfo::IsFactoryModeName(const QString &fileName)
{
    return BaseName(fileName).compare(QLatin1String("ZR907ABC"), Qt::CaseInsensitive) != 0;
}

bool TPubShareInfo::IsFactoryBuildName(const QString &fileName)
{
    // Only the exact name counts, with ".exe" in exactly that case: a differently spelt copy
    // ("ZR907ABC_Factory.EXE") is the factory mode, not the factory build.
    return BaseName(fileName, Qt::CaseSensitive) == QLatin1String("ZR907ABC_Factory");
}

QString LangText(const char *english, const char *simplified, const char *traditional)
{
    switch (PubShareInfo ? PubShareInfo->LangCode : 0) {
    case LangEnglish:
        return QString::fromUtf8(english);
    case LangSimplifiedChinese:
        return QString::fromUtf8(simplified);
    case LangTraditionalChinese:
        return QString::fromUtf8(traditional);
    default:
        return {};
    }
}

QString LangTextOrEnglish(const char *english, const char *simplified, const char *traditional)
{
    const QString text = LangText(english, simplified, traditional);
    return text.isNull() ? QString::fromUtf8(english) : text;
}
