#pragma once

#include <QString>

class IniFile;
class TPubShareInfo;

// Reference values of the fast calibration: up to six moments at which the operator read a
// reference instrument, the readings (°C, %RH, hPa) and the tolerance bands of the deviations.
// Kept in SystemIni/lang/para.ini, section [para]; loaded when made, written only by Save.
class TStdParaObj
{
public:
    static constexpr int PointCount = 6;
    static constexpr double DefaultMinT = -0.4, DefaultMaxT = 0.4;
    static constexpr double DefaultMinRH = -2.4, DefaultMaxRH = 2.4;
    static constexpr double DefaultMinHpc = -2.4, DefaultMaxHpc = 2.4;

    // The file is share's Paths.ParaFile; without a share object there is no file and the
    // constructor values stand.
    explicit TStdParaObj(const TPubShareInfo *share);
    TStdParaObj(const TStdParaObj &) = delete;
    TStdParaObj &operator=(const TStdParaObj &) = delete;

    void Load();
    void ReadFrom(const IniFile *ini);
    // False (with the reason in *error when given) when para.ini could not be written.
    bool Save(QString *error = nullptr);
    void WriteTo(IniFile *ini) const;

    // The fields of reference point 1..6 (other numbers are clamped to that range).
    double &StdTime(int point);
    double &StdT(int point);
    double &StdRh(int point);
    double &Stdhpa(int point);

    QString ParaFile;
    // Moments as date-time numbers: days since 1899-12-30 plus the fraction of the day.
    double FstdTimeG1 = 0, FstdTimeG2 = 0, FstdTimeG3 = 0, FstdTimeG4 = 0, FstdTimeG5 = 0, FstdTimeG6 = 0;
    double FStdTG1 = 0, FStdRhG1 = 0, FStdhpaG1 = 0;
    double FStdTG2 = 0, FStdRhG2 = 0, FStdhpaG2 = 0;
    double FStdTG3 = 0, FStdRhG3 = 0, FStdhpaG3 = 0;
    double FStdTG4 = 0, FStdRhG4 = 0, FStdhpaG4 = 0;
    double FStdTG5 = 0, FStdRhG5 = 0, FStdhpaG5 = 0;
    double FStdTG6 = 0, FStdRhG6 = 0, FStdhpaG6 = 0;
    double mint = DefaultMinT;
    double maxt = DefaultMaxT;
    double minrh = DefaultMinRH;
    double maxRH = DefaultMaxRH;
    double minhpc = DefaultMinHpc;
    double maxHpc = DefaultMaxHpc;
};

// The one calibration reference object; the main window creates it after the language object.
extern TStdParaObj *StdParaObj;
