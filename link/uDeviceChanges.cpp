/*
 * Turns a request the logger has acknowledged into an event name and a list of changed fields,
 * each with its old and new value, judged against the logger as last read. WriteInfo compares the
 * setup dialog's texts field by field and keeps only fields that differ. The offset writes skip
 * channels sent as EmptyOffsetValue. Sync-time and delete-data always report one field,
 * restore-defaults reports none, and any other kind yields an empty event.
 */
#include "uDeviceChanges.h"

#include "uOffsetCheck.h"

namespace {

// Appends only when the two QVariants differ, so a field sent unchanged leaves no entry.
void Compare(QList<TDeviceChange> &changes, const char *field, const QVariant &before, const QVariant &after)
{
    if (before != after)
        changes.append({QString::fromLatin1(field), before, after});
}

TConfirmedChange OffsetChange(const char *event, const TPendingWrite &sent, const TOffsetInfo &offsets,
                              bool offsetsKnown, bool factory)
{
    TConfirmedChange change{QString::fromLatin1(event), {}};
    // The old values come from the factory or the user set, in the same temperature, humidity,
    // pressure order as sent.Offsets.
    const double before[3] = {factory ? offsets.FactTempOffset : offsets.UserTempOffset,
                              factory ? offsets.FactHumiOffset : offsets.UserHumiOffset,
                              factory ? offsets.FactPressOffset : offsets.UserPressOffset};
    static const char *const fields[3] = {"temperature_offset", "humidity_offset", "pressure_offset"};
    for (int i = 0; i < 3; ++i) {
        if (sent.Offsets[i] == EmptyOffsetValue) // that channel was left as it was
            continue;
        // With offsets never read, the old value is null and the channel is always listed. With
        // them read, old 0.5 and sent 0.5 is skipped, while sent 0.7 is listed with old 0.5.
        const QVariant old = offsetsKnown ? QVariant(before[i]) : QVariant();
        if (!offsetsKnown || before[i] != sent.Offsets[i])
            change.Changes.append({QString::fromLatin1(fields[i]), old, sent.Offsets[i]});
    }
    return change;
}

} // namespace

TConfirmedChange ConfirmedChange(int kind, const TPendingWrite &sent, const TDeviceInfo &info,
                                 const TOffsetInfo &offsets, bool offsetsKnown)
{
    switch (kind) {
    case pkWriteInfo: {
        // Compared as the setup dialog shows the logger, which is how the request was filled.
        const TDeviceInfoTexts before = DeviceInfoTexts(info);
        TConfirmedChange change{QStringLiteral("write-info"), {}};
        // Both names are trimmed, so a difference only in surrounding spaces is not a change.
        Compare(change.Changes, "name", before.UserName.trimmed(), sent.Name.trimmed());
        Compare(change.Changes, "interval", before.LogInterval, sent.LogInterval);
        // The dialog's bool becomes an int, so it compares equal to the int that was sent.
        Compare(change.Changes, "loop_record", int(before.LoopRecord), sent.LoopRecord);
        Compare(change.Changes, "start_mode", before.StartMode, sent.StartMode);
        Compare(change.Changes, "delay", before.DelayTime, sent.Delay);
        Compare(change.Changes, "t_high", before.Ch1High, sent.Ch1High);
        Compare(change.Changes, "t_low", before.Ch1Low, sent.Ch1Low);
        Compare(change.Changes, "rh_high", before.Ch2High, sent.Ch2High);
        Compare(change.Changes, "rh_low", before.Ch2Low, sent.Ch2Low);
        return change;
    }
    // Always listed, even when the clocks match, with the sent moment formatted like DeviceClock.
    case pkSyncTime:
        return {
            QStringLiteral("sync-time"),
            {{QStringLiteral("clock"), info.DeviceClock, sent.Clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}}};
    case pkWriteUserOffset:
        return OffsetChange("write-user-offset", sent, offsets, offsetsKnown, false);
    case pkWriteFactoryOffset:
        return OffsetChange("write-factory-offset", sent, offsets, offsetsKnown, true);
    case pkDeleteData:
        // Deleting reports the last read record count going to zero.
        return {QStringLiteral("delete-data"), {{QStringLiteral("records"), info.LogCount, 0}}};
    case pkRestoreDefaults:
        return {QStringLiteral("restore-defaults"), {}};
    // Connect, the reads, download and disconnect change nothing, so they get an empty event.
    default:
        return {};
    }
}
