/*
 * Loads and saves the calibration reference points and tolerance bands in the [para] section of
 * para.ini. Tables of member pointers map each point number and each bound to its field and key.
 * ReadFrom, WriteTo and the StdTime, StdT, StdRh and Stdhpa accessors all go through these same
 * tables. Load reads only when the file exists, and Save fills a fresh IniFile through WriteTo
 * before updating the file.
 */
#include "uStdParaObj.h"

#include "IniFile.h"
#include "uDateTimeNum.h"
#include "uPubShareInfo.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

TStdParaObj *StdParaObj = nullptr;

namespace {

const QString kSection = QStringLiteral("para");

using Field = double TStdParaObj::*;

// Index p holds point p + 1, matching TimeKey(p + 1), so index 0 is FstdTimeG1 under key
// FstdTimeG1.
constexpr Field kTimes[TStdParaObj::PointCount] = {&TStdParaObj::FstdTimeG1, &TStdParaObj::FstdTimeG2,
                                                   &TStdParaObj::FstdTimeG3, &TStdParaObj::FstdTimeG4,
                                                   &TStdParaObj::FstdTimeG5, &TStdParaObj::FstdTimeG6};
// Per point: temperature, humidity, pressure.
constexpr Field kValues[TStdParaObj::PointCount][3] = {
    {&TStdParaObj::FStdTG1, &TStdParaObj::FStdRhG1, &TStdParaObj::FStdhpaG1},
    {&TStdParaObj::FStdTG2, &TStdParaObj::FStdRhG2, &TStdParaObj::FStdhpaG2},
    {&TStdParaObj::FStdTG3, &TStdParaObj::FStdRhG3, &TStdParaObj::FStdhpaG3},
    {&TStdParaObj::FStdTG4, &TStdParaObj::FStdRhG4, &TStdParaObj::FStdhpaG4},
    {&TStdParaObj::FStdTG5, &TStdParaObj::FStdRhG5, &TStdParaObj::FStdhpaG5},
    {&TStdParaObj::FStdTG6, &TStdParaObj::FStdRhG6, &TStdParaObj::FStdhpaG6}};
// Each pattern takes the point number, in the column order of kValues: the second pattern with
// point 3 gives "FStdRhG3".
const char *const kValueKeys[3] = {"FStdTG%1", "FStdRhG%1", "FStdhpaG%1"};

struct Bound
{
    const char *key;
    Field field;
    double defaultValue;
};
// The keys are used exactly as spelled here, their letter case differing from entry to entry; each
// default applies when its key is absent.
constexpr Bound kBounds[] = {{"mint", &TStdParaObj::mint, TStdParaObj::DefaultMinT},
                             {"maxt", &TStdParaObj::maxt, TStdParaObj::DefaultMaxT},
                             {"minrh", &TStdParaObj::minrh, TStdParaObj::DefaultMinRH},
                             {"maxRH", &TStdParaObj::maxRH, TStdParaObj::DefaultMaxRH},
                             {"minhpc", &TStdParaObj::minhpc, TStdParaObj::DefaultMinHpc},
                             {"maxHpc", &TStdParaObj::maxHpc, TStdParaObj::DefaultMaxHpc}};

QString TimeKey(int point)
{
    return QStringLiteral("FstdTimeG%1").arg(point);
}

} // namespace

TStdParaObj::TStdParaObj(const TPubShareInfo *share)
{
    if (share)
        ParaFile = share->Paths.ParaFile;
    Load();
}

double &TStdParaObj::StdTime(int point)
{
    // Clamping keeps any point number inside the tables: 0 or -5 reaches point 1, and 9 reaches
    // point 6.
    return this->*kTimes[std::clamp(point, 1, PointCount) - 1];
}

double &TStdParaObj::StdT(int point)
{
    return this->*kValues[std::clamp(point, 1, PointCount) - 1][0];
}

double &TStdParaObj::StdRh(int point)
{
    return this->*kValues[std::clamp(point, 1, PointCount) - 1][1];
}

double &TStdParaObj::Stdhpa(int point)
{
    return this->*kValues[std::clamp(point, 1, PointCount) - 1][2];
}

void TStdParaObj::Load()
{
    // Without a file every field keeps its current value, so the constructor's defaults stand on a
    // first start.
    if (ParaFile.isEmpty() || !QFileInfo(ParaFile).isFile())
        return;
    const IniFile ini(ParaFile);
    ReadFrom(&ini);
}

void TStdParaObj::ReadFrom(const IniFile *ini)
{
    if (!ini)
        return;
    // A moment that is missing or unreadable becomes the time of loading.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime nowLocal(now.date(), now.time());
    for (int p = 0; p < PointCount; ++p)
        this->*kTimes[p] = DateTimeFromQt(ini->ReadDateTime(kSection, TimeKey(p + 1), nowLocal));
    // A missing reading becomes 0, while a missing bound falls back to its default from kBounds.
    for (int p = 0; p < PointCount; ++p)
        for (int v = 0; v < 3; ++v)
            this->*kValues[p][v] = ini->ReadFloat(kSection, QString::fromLatin1(kValueKeys[v]).arg(p + 1), 0.0);
    for (const Bound &b : kBounds)
        this->*b.field = ini->ReadFloat(kSection, QLatin1String(b.key), b.defaultValue);
}

bool TStdParaObj::Save(QString *error)
{
    IniFile ini(ParaFile);
    WriteTo(&ini);
    // WriteTo has already run, but an empty ParaFile counts as failure and short-circuits, so
    // UpdateFile is never called without a path.
    const bool ok = !ParaFile.isEmpty() && ini.UpdateFile();
    if (!ok && error)
        *error = ParaFile.isEmpty() ? QStringLiteral("no file for the calibration references") : ini.ErrorString();
    return ok;
}

void TStdParaObj::WriteTo(IniFile *ini) const
{
    if (!ini)
        return;
    for (int p = 0; p < PointCount; ++p) {
        // A moment that is no date at all (not finite, far out of range) is stored as day zero
        // rather than as text no reader understands.
        const QDateTime moment = DateTimeToQt(this->*kTimes[p]);
        ini->WriteDateTime(kSection, TimeKey(p + 1), moment.isValid() ? moment : DateTimeToQt(0));
    }
    for (int p = 0; p < PointCount; ++p)
        for (int v = 0; v < 3; ++v)
            ini->WriteFloat(kSection, QString::fromLatin1(kValueKeys[v]).arg(p + 1), this->*kValues[p][v]);
    for (const Bound &b : kBounds)
        ini->WriteFloat(kSection, QLatin1String(b.key), this->*b.field);
}
