/*
 * Turns a data set into what the archive stores beside its bytes, and reads stored bytes back into
 * a set. DescribeDataSet runs the trip statistics under the given limits and fills the description
 * through VerdictName, LimitsToJson and ArchiveSampleTime. DataSetFromImage parses .log bytes
 * through ReadLogData.
 */
#include "uArchiveSetInfo.h"

#include "uLogFile.h"

#include <QBuffer>

QString VerdictName(TVerdict verdict)
{
    switch (verdict) {
    case TVerdict::Passed:
        return QStringLiteral("pass");
    case TVerdict::Failed:
        return QStringLiteral("fail");
    case TVerdict::NoLimits:
        return QStringLiteral("none");
    case TVerdict::NoData:
        // NoData breaks out to the final return, which also answers for any value outside the four
        // cases.
        break;
    }
    return QStringLiteral("nodata");
}

QJsonObject LimitsToJson(const TAlarmLimits &limits)
{
    QJsonObject json;
    // Only limits that are set become keys: a TempHigh of 30 alone gives {"temp_high": 30}, and no
    // limits give an empty object.
    auto put = [&json](const char *key, const std::optional<double> &value) {
        if (value)
            json.insert(QLatin1String(key), *value);
    };
    put("temp_high", limits.TempHigh);
    put("temp_low", limits.TempLow);
    put("humi_high", limits.HumiHigh);
    put("humi_low", limits.HumiLow);
    return json;
}

QString ArchiveSampleTime(TDateTime time)
{
    // Fixed width, second precision and no zone, so such strings sort in time order when compared
    // as text.
    return DateTimeToQt(time).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

TArchiveSetInfo DescribeDataSet(const TAnalyRec &dataSet, const TAlarmLimits &limits, const QString &idSerial,
                                const QString &origin)
{
    TTripOptions options;
    options.Limits = limits;
    const TTripStatistics trip = ComputeTripStatistics(dataSet, options);
    TArchiveSetInfo info;
    info.LoggerName = QString::fromUtf8(dataSet.DeviceName);
    info.Model = dataSet.Model;
    info.IdSerial = idSerial;
    // With no valid sample both times stay empty and every channel is marked unmeasured, while
    // Count still counts all stored values.
    info.FirstSample = trip.Valid > 0 ? ArchiveSampleTime(trip.First) : QString();
    info.LastSample = trip.Valid > 0 ? ArchiveSampleTime(trip.Last) : QString();
    info.Count = static_cast<int>(dataSet.Values.size());
    info.IntervalSeconds = trip.IntervalSeconds;
    // The i-th entry of info.Channels takes the i-th channel of this list.
    const TChannel channels[] = {TChannel::TempC, TChannel::Humidity, TChannel::Pressure};
    for (size_t i = 0; i < info.Channels.size(); ++i) {
        const TChannelStatistics &stats = trip.Channel(channels[i]);
        info.Channels[i] = {stats.Measured && trip.Valid > 0, stats.Min, stats.Max, stats.Mean};
    }
    info.Limits = LimitsToJson(limits);
    info.Verdict = VerdictName(trip.Verdict);
    info.Origin = origin;
    return info;
}

std::optional<TAnalyRec> DataSetFromImage(const QByteArray &image, QString *error)
{
    // QBuffer reads through a non-const QByteArray pointer, so it wraps a local copy and the
    // caller's bytes stay untouched.
    QByteArray copy = image;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TLogFileContents contents = ReadLogData(buffer);
    if (!contents.Ok()) {
        if (error)
            *error = contents.Status.Detail.isEmpty() ? QStringLiteral("not a data set") : contents.Status.Detail;
        return std::nullopt;
    }
    return std::move(contents.DataSet);
}
