#pragma once

#include <QString>

#include <span>

class IniFile;
class TPubShareInfo;

// The texts of the user interface read from the language file of this run,
// SystemIni/lang/<LangCode>.ini, sections sys, act, menu, device, message and gridCap.
//
// A key missing from an existing file takes its English default. When the file cannot be read
// (missing, as for a language code without a file, or in a folder the user may not read) the
// English texts built into the program are read instead and LoadError says which file could not
// be read and why: the windows tell the user, rather than showing empty menus. Windows read the
// fields directly.
class TLangIniObj
{
public:
    // One key of the language file, the field it fills and its text when the key is absent.
    struct TLangKey
    {
        const char *Section;
        const char *Key;
        const char *Default; // UTF-8
        QString TLangIniObj::*Field;
    };

    // The file is chosen by share's language folder (Paths.LangDir) and LangCode; without a share object no file is
    // chosen and the texts stay empty. Loads the file.
    explicit TLangIniObj(const TPubShareInfo *share);
    TLangIniObj(const TLangIniObj &) = delete;
    TLangIniObj &operator=(const TLangIniObj &) = delete;

    void Load();
    void ReadFrom(const IniFile *ini);
    // Whether the last Load read the built-in English texts because LangFile could not be read.
    bool UsesBuiltIn() const;
    // lang/1033.ini as it was when the program was built (a Qt resource path).
    static QString BuiltInLangFile();
    // What the user is told when the built-in texts stand in: a sentence in the language of
    // PubShareInfo's LangCode (held by the code, since that language's file is the one that
    // could not be read), a line break and LoadError.
    QString BuiltInTextsNotice() const;

    // Every key the object reads, in the order it reads them (Version, which comes from the
    // program, is not a key).
    static std::span<const TLangKey> Keys();

    // Fields in this order; the main window and the setup dialog walk some runs of them.
    QString LangFile, ZRBrand, Version, ZRProductName, ZRCopyright, ZRComments;
    QString HelpHint, SoftCaption, actOpen, actOpenHint, actSave, actSaveHint;
    QString actPrint, actPrtView, actExPort, actExPortHint, actExpBMP, actExpBMPHint;
    QString actConn, actDisConn, actSetup, actSetupHint, actDownLoad, actDownLoadHint;
    QString actDelete, actDeletehint, actFileList, actDataList, actQuery, actAbout;
    QString actHelp, actQuit, actOrigianl, actPrintSetup, mInterFace, mClass_tyle;
    QString mFlat_Style, mXp_Style, mOffice_Style, actRestoryFact, mFile, mExPort;
    QString mExpBmp, mComm, mView, mAbout, mOrigina, mLang;
    QString btnRead, bthWrite, btnTime, btnDefault, lblUserName, lblproductType;
    QString lblproductModel, lblIDSerial, lblLogInterval, lblLogCount, lblFlashTime, lblDevicePws;
    QString lblDevicePws2, lblStartModel, lblDeviceOldPws, lblDelayTime, lblRecModel, lblCH1offset;
    QString lblCH2offset, lblCH3offset, lblCH1high, lblCH1low, lblCH2High, lblCH2low;
    QString btnSendPws, lblCurT, lblCurH, lblCurP, lblCurDateStr, lblStartDate;
    QString lblEndDate, StartError, PwsError, devNotExist, CmdOk, CmdFail;
    QString deleteQry, restoryfact, DeviceNameHint, offSetHint, logIntervalHint, alarmThresHold;
    QString pwsHint, offSetValueError, disConnHint, SynChroTime, ChangePwsCmd, offSetOk;
    QString DeleteDataOk, CmdRestart, DownLoadDataOk, Analysis, DownLoadStartHint, DownLoadCount;
    QString ChartCap, ChartSubTitleA, ChartSubTitleB, ChartSubTitleC, ChartSubTitleD, ChartSubTitleE;
    QString ChartSubTitleF, logFileError, loadingFile, upChartdb, clearChartDB, UpchartDBOk;
    QString maxValue, minValue, avgValue, tempRang, humiRang, delayHint;
    QString Datecol, Timecol, Ccol, RHcol, DPcol, mpacol;
    QString Fcol;
    // Texts beyond the classic set, in section [message]: a path that is not a regular file, a
    // setting that could not be written, a port another program holds.
    QString notAFile, settingNotKept, portInUse;

    // "<file>: <reason>" when the last Load could not read LangFile; empty otherwise.
    QString LoadError;
};

// "major.minor.release.build" of the program, compiled in.
QString ProgramVersionText();

// The one language object; the main window creates it right after PubShareInfo.
extern TLangIniObj *LangIniObj;
