/*
 * Fills the language object's text fields from an INI file through one table that gives each
 * field's section, key, English default and member pointer. The constructor picks
 * <LangDir>/<LangCode>.ini from the share object and calls Load. Load reads that file when it is a
 * regular file IniFile can read. Otherwise it records the reason in LoadError and reads the
 * built-in English resource through the same path. ReadFrom walks the table in order, sets Version
 * when it reaches the brand row and appends that version to SoftCaption. UsesBuiltIn and
 * BuiltInTextsNotice tell the windows when the fallback was used.
 */
#include "uLangIniObj.h"

#include "IniFile.h"
#include "uAppPaths.h"
#include "uFileAccess.h"
#include "uPubShareInfo.h"
#include "zr907_version.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

// Starts null; code that reads the texts through it must not run before it is assigned.
TLangIniObj *LangIniObj = nullptr;

namespace {

// An empty version part (a three-part project version) counts as 0.
#define ZR907_PART(part) (part + 0)

// The ZRCopyright default when the language file has no such key.
const char kCompany[] = "ORBEK Instruments Co., Ltd.";

// Read order: the product texts first, then the actions and menus, the setup dialog, the
// messages and the grid captions.
const TLangIniObj::TLangKey kKeys[] = {
    {"sys", "ZRBrand", "ZR907", &TLangIniObj::ZRBrand},
    {"sys", "ZRProductName", "", &TLangIniObj::ZRProductName},
    {"sys", "ZRCopyright", kCompany, &TLangIniObj::ZRCopyright},
    {"sys", "ZRComments", "", &TLangIniObj::ZRComments},
    {"sys", "HelpHint", "For Help ! Press Key F1", &TLangIniObj::HelpHint},
    {"sys", "SoftCaption", "ORBEK ZR907 Analyzer Soft", &TLangIniObj::SoftCaption},
    {"act", "actOpen", "Open", &TLangIniObj::actOpen},
    {"act", "actOpenHint", "Open history data", &TLangIniObj::actOpenHint},
    {"act", "actSave", "Save", &TLangIniObj::actSave},
    {"act", "actSaveHint", "Save", &TLangIniObj::actSaveHint},
    {"menu", "mFile", "File(&F)", &TLangIniObj::mFile},
    {"menu", "mExPort", "Export data as File", &TLangIniObj::mExPort},
    {"menu", "mExpBmp", "Save picture as Bmp", &TLangIniObj::mExpBmp},
    {"menu", "mComm", "Communication(&C)", &TLangIniObj::mComm},
    {"menu", "mView", "View(&V)", &TLangIniObj::mView},
    {"menu", "mAbout", "About(&A)", &TLangIniObj::mAbout},
    {"menu", "mOrigina", "Origina Image", &TLangIniObj::mOrigina},
    {"menu", "mLang", "Language Setting", &TLangIniObj::mLang},
    {"menu", "mInterFace", "InterFace", &TLangIniObj::mInterFace},
    {"menu", "mClass_tyle", "Class_tyle", &TLangIniObj::mClass_tyle},
    {"menu", "mFlat_Style", "Flat_Style", &TLangIniObj::mFlat_Style},
    {"menu", "mXp_Style", "Xp_Style", &TLangIniObj::mXp_Style},
    {"menu", "mOffice_Style", "Office_Style", &TLangIniObj::mOffice_Style},
    {"act", "actPrint", "Print", &TLangIniObj::actPrint},
    {"act", "actPrtView", "PrintView", &TLangIniObj::actPrtView},
    {"act", "actExPort", "Export", &TLangIniObj::actExPort},
    {"act", "actExPortHint", "Export Data to File", &TLangIniObj::actExPortHint},
    {"act", "actExpBMP", "BMP", &TLangIniObj::actExpBMP},
    {"act", "actExpBMPHint", "Export Data to BMP", &TLangIniObj::actExpBMPHint},
    {"act", "actConn", "Connected", &TLangIniObj::actConn},
    {"act", "actDisConn", "DisConnected", &TLangIniObj::actDisConn},
    {"act", "actSetup", "Setup", &TLangIniObj::actSetup},
    {"act", "actSetupHint", "Set Device parameter", &TLangIniObj::actSetupHint},
    {"act", "actDownLoad", "DownLoad", &TLangIniObj::actDownLoad},
    {"act", "actDownLoadHint", "DownLoad Device Records", &TLangIniObj::actDownLoadHint},
    {"act", "actDelete", "Delete", &TLangIniObj::actDelete},
    {"act", "actDeletehint", "Delete Device Records", &TLangIniObj::actDeletehint},
    {"act", "actFileList", "FileList", &TLangIniObj::actFileList},
    {"act", "actDataList", "DataList", &TLangIniObj::actDataList},
    {"act", "actQuery", "Query", &TLangIniObj::actQuery},
    {"act", "actAbout", "About", &TLangIniObj::actAbout},
    {"act", "actHelp", "Help", &TLangIniObj::actHelp},
    {"act", "actQuit", "Quit", &TLangIniObj::actQuit},
    {"act", "actOrigianl", "Origianl", &TLangIniObj::actOrigianl},
    {"act", "actPrintSetup", "PrintSetup", &TLangIniObj::actPrintSetup},
    {"act", "actRestoryFact", "Restory Factory", &TLangIniObj::actRestoryFact},
    {"device", "btnRead", "Read Info", &TLangIniObj::btnRead},
    {"device", "bthWrite", "Write Parame", &TLangIniObj::bthWrite},
    {"device", "btnTime", "Sync Time", &TLangIniObj::btnTime},
    {"device", "btnDefault", "Default", &TLangIniObj::btnDefault},
    {"device", "btnSendPws", "Change PassWord", &TLangIniObj::btnSendPws},
    {"device", "lblUserName", "User Name", &TLangIniObj::lblUserName},
    {"device", "lblproductType", "Device Type", &TLangIniObj::lblproductType},
    {"device", "lblproductModel", "Device Model", &TLangIniObj::lblproductModel},
    {"device", "lblIDSerial", "ID Serial", &TLangIniObj::lblIDSerial},
    {"device", "lblLogInterval", "Log Interval", &TLangIniObj::lblLogInterval},
    {"device", "lblLogCount", "Log Count", &TLangIniObj::lblLogCount},
    {"device", "lblFlashTime", "Flash Time", &TLangIniObj::lblFlashTime},
    {"device", "lblDevicePws", "Device PassWord", &TLangIniObj::lblDevicePws},
    {"device", "lblDevicePws2", "repetition Device PassWord", &TLangIniObj::lblDevicePws2},
    {"device", "lblDeviceOldPws", "Original password", &TLangIniObj::lblDeviceOldPws},
    {"device", "lblStartModel", "StartModel", &TLangIniObj::lblStartModel},
    {"device", "lblDelayTime", "DelayTimer", &TLangIniObj::lblDelayTime},
    {"device", "lblRecModel", "Record Model", &TLangIniObj::lblRecModel},
    {"device", "lblCH1offset", "Ch1 OffSet", &TLangIniObj::lblCH1offset},
    {"device", "lblCH2offset", "Ch2 Offset", &TLangIniObj::lblCH2offset},
    {"device", "lblCH3offset", "Ch3 Offset", &TLangIniObj::lblCH3offset},
    {"device", "lblCH1high", "Ch1 Height", &TLangIniObj::lblCH1high},
    {"device", "lblCH1low", "Ch1 Low", &TLangIniObj::lblCH1low},
    {"device", "lblCH2High", "Ch2 Height", &TLangIniObj::lblCH2High},
    {"device", "lblCH2low", "Ch2 Low", &TLangIniObj::lblCH2low},
    {"device", "lblCurDateStr", "Device DateTime", &TLangIniObj::lblCurDateStr},
    {"device", "lblStartDate", "Start DateTime", &TLangIniObj::lblStartDate},
    {"device", "lblEndDate", "End DateTime", &TLangIniObj::lblEndDate},
    {"device", "lblCurT", "Current temperature", &TLangIniObj::lblCurT},
    {"device", "lblCurH", "Current humidity", &TLangIniObj::lblCurH},
    {"device", "lblCurP", "Current atmospheric", &TLangIniObj::lblCurP},
    {"message", "StartError", "Hint message not exist", &TLangIniObj::StartError},
    {"message", "PwsError", "Hint message not exist", &TLangIniObj::PwsError},
    {"message", "devNotExist", "Hint message not exist", &TLangIniObj::devNotExist},
    {"message", "CmdOk", "Hint message not exist", &TLangIniObj::CmdOk},
    {"message", "CmdFail", "Hint message not exist", &TLangIniObj::CmdFail},
    {"message", "deleteQry", "Hint message not exist", &TLangIniObj::deleteQry},
    {"message", "restoryfact", "Hint message not exist", &TLangIniObj::restoryfact},
    {"message", "DeviceNameHint", "Hint message not exist", &TLangIniObj::DeviceNameHint},
    {"message", "offSetHint", "Hint message not exist", &TLangIniObj::offSetHint},
    {"message", "logIntervalHint", "Hint message not exist", &TLangIniObj::logIntervalHint},
    {"message", "alarmThresHold", "Hint message not exist", &TLangIniObj::alarmThresHold},
    {"message", "pwsHint", "Hint message not exist", &TLangIniObj::pwsHint},
    {"message", "offSetValueError", "Hint message not exist", &TLangIniObj::offSetValueError},
    {"message", "disConnHint", "Hint message not exist", &TLangIniObj::disConnHint},
    {"message", "SynChroTime", "Synchronization DateTime is Success", &TLangIniObj::SynChroTime},
    {"message", "ChangePwsCmd", "Change PassWord is Success", &TLangIniObj::ChangePwsCmd},
    {"message", "offSetOk", "Off Seting is Success", &TLangIniObj::offSetOk},
    {"message", "DeleteDataOk", "Delete Data is Success", &TLangIniObj::DeleteDataOk},
    {"message", "CmdRestart", "Command Data is ReStart", &TLangIniObj::CmdRestart},
    {"message", "DownLoadDataOk", "DownLoad Data is Success", &TLangIniObj::DownLoadDataOk},
    {"message", "Analysis", "Current Analysis data,please wait...", &TLangIniObj::Analysis},
    {"message", "DownLoadStartHint", "Prepare Download data,please wait...", &TLangIniObj::DownLoadStartHint},
    {"message", "DownLoadCount", "Current Download data,receive %d byte", &TLangIniObj::DownLoadCount},
    {"message", "ChartCap", "%s Analysis report", &TLangIniObj::ChartCap},
    {"message", "ChartSubTitleA", "Total logs:%s, Begin:%s , End: %s", &TLangIniObj::ChartSubTitleA},
    {"message", "ChartSubTitleB", "Temperature(℃)", &TLangIniObj::ChartSubTitleB},
    {"message", "ChartSubTitleC", "Humidity(RH)", &TLangIniObj::ChartSubTitleC},
    {"message", "ChartSubTitleD", "Dew Point(DP)", &TLangIniObj::ChartSubTitleD},
    {"message", "ChartSubTitleE", "Pressure(Mpa)", &TLangIniObj::ChartSubTitleE},
    {"message", "ChartSubTitleF", "Temperature(℉)", &TLangIniObj::ChartSubTitleF},
    {"message", "logFileError", "Log File is Error,Unable to load", &TLangIniObj::logFileError},
    {"message", "loadingFile", "Loading File...", &TLangIniObj::loadingFile},
    {"message", "upChartdb", "UpData Chart:%s RecordCount", &TLangIniObj::upChartdb},
    {"message", "clearChartDB", "Clear Chart database...", &TLangIniObj::clearChartDB},
    {"message", "UpchartDBOk", "Updata Chart Success...", &TLangIniObj::UpchartDBOk},
    {"message", "maxValue", "MaxValue: %6.1f", &TLangIniObj::maxValue},
    {"message", "minValue", "MinValue: %6.1f", &TLangIniObj::minValue},
    {"message", "avgValue", "AverageValue: %6.1f", &TLangIniObj::avgValue},
    {"message", "tempRang", "", &TLangIniObj::tempRang},
    {"message", "humiRang", "", &TLangIniObj::humiRang},
    {"message", "delayHint", "", &TLangIniObj::delayHint},
    {"message", "notAFile", "%s is not a file.", &TLangIniObj::notAFile},
    {"message", "settingNotKept",
     "The setting could not be saved and will not be kept next time:", &TLangIniObj::settingNotKept},
    {"message", "portInUse", "The port is in use by another program. Close it and connect again.",
     &TLangIniObj::portInUse},
    {"gridCap", "Datecol", "DATE", &TLangIniObj::Datecol},
    {"gridCap", "Timecol", "TIME", &TLangIniObj::Timecol},
    {"gridCap", "Ccol", "℃", &TLangIniObj::Ccol},
    {"gridCap", "RHcol", "%RH", &TLangIniObj::RHcol},
    {"gridCap", "DPcol", "DP", &TLangIniObj::DPcol},
    {"gridCap", "mpacol", "MPA", &TLangIniObj::mpacol},
    {"gridCap", "Fcol", "℉", &TLangIniObj::Fcol},
};

} // namespace

QString ProgramVersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ZR907_PART(ZR907_VERSION_MAJOR))
        .arg(ZR907_PART(ZR907_VERSION_MINOR))
        .arg(ZR907_PART(ZR907_VERSION_PATCH))
        .arg(ZR907_PART(ZR907_VERSION_TWEAK));
}

// Without a share, LangFile stays empty and Load returns at once, so every field stays empty,
// SoftCaption included. With LangDir "/x/lang" and LangCode 1033 the file is "/x/lang/1033.ini".
TLangIniObj::TLangIniObj(const TPubShareInfo *share)
{
    if (share)
        LangFile = share->Paths.LangDir + u'/' + QString::number(share->LangCode) + QStringLiteral(".ini");
    Load();
}

// Returns the same static table ReadFrom walks, so the keys come in read order, and the span stays
// valid for the whole run.
std::span<const TLangIniObj::TLangKey> TLangIniObj::Keys()
{
    return kKeys;
}

// LoadError is cleared first, so a reload that succeeds drops the earlier failure and UsesBuiltIn
// turns false.
void TLangIniObj::Load()
{
    LoadError.clear();
    // With no file chosen, nothing is read, not even the built-in texts, and LoadError stays
    // empty.
    if (LangFile.isEmpty())
        return;
    const QFileInfo info(LangFile);
    // QFileInfo follows links, so a link to a regular file is read. A folder or other non-file at
    // the path takes the not-a-file branch.
    if (info.isFile()) {
        const IniFile ini(LangFile);
        // Even a regular file can fail to load in IniFile; its own error text then becomes the
        // reason, and the fallback below still runs.
        if (ini.Exists()) {
            ReadFrom(&ini);
            qCDebug(lcPaths).noquote() << "language file read:" << LangFile;
            return;
        }
        LoadError = ini.ErrorString();
    } else if (info.exists()) {
        LoadError = QStringLiteral("%1: not a file").arg(LangFile);
    } else {
        // Missing, or in a folder the user may not enter: the open tells which.
        QFile file(LangFile);
        // errno is cleared so the reason belongs to this open alone. The open serves only to learn
        // why the path cannot be reached; its result is otherwise unused, and the file closes when
        // it goes out of scope.
        errno = 0;
        file.open(QIODevice::ReadOnly);
        LoadError = QStringLiteral("%1: %2").arg(LangFile, FileErrorReason(file, errno));
    }
    // Every menu and button would be empty: the English texts built into the program stand in.
    qCDebug(lcPaths).noquote() << "language file not read:" << LoadError;
    // The built-in file goes through the same ReadFrom, so keys it lacks still take their table
    // defaults, and the version is still appended to SoftCaption.
    const IniFile builtIn(BuiltInLangFile());
    ReadFrom(&builtIn);
}

// True only after Load took the fallback path, because that is the one place LoadError is set. An
// empty LangFile leaves this false even though nothing was read.
bool TLangIniObj::UsesBuiltIn() const
{
    return !LoadError.isEmpty();
}

// LangTextOrEnglish picks the sentence by PubShareInfo's LangCode and falls back to English for
// other codes or when PubShareInfo is null. The reason follows on a line of its own.
QString TLangIniObj::BuiltInTextsNotice() const
{
    return LangTextOrEnglish("The language file could not be read, so the program shows its built-in English texts:",
                             "无法读取语言文件，程序将显示内置的英文文本：",
                             "無法讀取語言檔，程式將顯示內建的英文文字：") +
           u'\n' + LoadError;
}

// The path is handed to IniFile like any other file name. It does not depend on LangDir, so it is
// still there when the language folder is missing.
QString TLangIniObj::BuiltInLangFile()
{
    return QStringLiteral(":/zr907/lang/1033.ini");
}

// Every pass assigns through the table's member pointer, so the table alone decides which key
// fills which field. A key absent from the file yields its UTF-8 default.
void TLangIniObj::ReadFrom(const IniFile *ini)
{
    if (!ini)
        return;
    // ZRBrand is the first row, so Version is already set before any later row, and before the
    // suffix below is added.
    for (const TLangKey &key : kKeys) {
        this->*key.Field =
            ini->ReadString(QLatin1String(key.Section), QLatin1String(key.Key), QString::fromUtf8(key.Default));
        // The version follows the brand, as the about box lists them.
        if (key.Field == &TLangIniObj::ZRBrand)
            Version = ProgramVersionText();
    }
    SoftCaption += u'(' + Version + u')';
}
