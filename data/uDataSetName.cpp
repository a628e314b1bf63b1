/*
 * Names downloaded data sets. It builds a default file name from the logger's name and the current
 * time, makes a named copy of a download with fresh statistics, and gives the localized message
 * for a name that is already taken.
 */
#include "uDataSetName.h"

#include "uDataStatistics.h"
#include "uPubShareInfo.h"

QString GeneratedSetName(const QByteArray &deviceName, const QDateTime &now)
{
    return QString::fromUtf8(CutShortString(deviceName, TAnalyRec::DeviceNameCapacity)) + QLatin1Char('_') +
           now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".log");
}

TAnalyRec NamedDataSet(const TAnalyRec &downloaded, const QString &name)
{
    TAnalyRec set;
    set.DeviceName = downloaded.DeviceName;
    set.Count = downloaded.Count;
    set.Values = downloaded.Values;
    set.Model = downloaded.Model;
    set.SetName = CutShortString(name.toUtf8(), TAnalyRec::SetNameCapacity);
    // The default range covers every sample, so Count and the statistics are recomputed over all
    // copied Values.
    ComputeStatistics(set);
    return set;
}

QString FileExistsText()
{
    return LangTextOrEnglish("File already exists, please rename the file name!", "文件已存在,请重命名文件名!",
                             "文檔已存在,請重命名文檔名!");
}
