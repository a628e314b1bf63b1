#pragma once

#include "uComPortIntf.h"
#include "uSysFunc.h"
#include "uZR907PubFunc.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Request kinds: the value PendingKind holds while a reply is awaited.
enum TPendingKind : int32_t {
    pkNone = -1,
    pkConnect = 1,
    pkReadInfo = 3,
    pkSyncTime = 4,
    pkReadOffset = 6,
    pkWriteUserOffset = 7,
    pkWriteFactoryOffset = 77,
    pkDeleteData = 8,
    pkDownloadData = 9,
    pkRestoreDefaults = 10,
    pkWriteInfo = 11,
    pkDisconnect = 99,
};

// Command codes on the wire.
enum TCommandCode : uint8_t {
    cmdConnect = 0x51,
    cmdReadInfo = 0x11,
    cmdSyncTime = 0x12,
    cmdReadOffset = 0x17,
    cmdWriteUserOffset = 0x16,
    cmdWriteFactoryOffset = 0x22,
    cmdDeleteData = 0x18,
    cmdDownloadData = 0x19,
    cmdRestoreDefaults = 0x20,
    cmdWriteInfo = 0x10,
    cmdDisconnect = 0x54,
};

// What the logger reports about itself (the ReadInfo reply; Connect fills the name only).
struct TDeviceInfo
{
    QString DeviceName;
    int16_t Model = 0;
    QString IdSerial; // eight hex digits in wire order
    int32_t LogInterval = 0;
    int32_t LogCount = 0;
    int32_t LogCapacity = 0;
    int32_t FlashTime = 0;
    int16_t LoopRecord = 0;
    int32_t StartMode = 0;
    int32_t DelayTime = 0;
    QString DeviceClock; // yyyy-mm-dd hh:nn:ss
    int32_t Ch1High = 0;
    int32_t Ch1Low = 0;
    int32_t Ch2High = 0;
    int32_t Ch2Low = 0;
};

// The ReadOffset reply, in degrees Celsius, %RH and hPa.
struct TOffsetInfo
{
    double CurTemp = 0;
    double UserTempOffset = 0;
    double FactTempOffset = 0;
    double CurHumi = 0;
    double UserPressOffset = 0;
    double FactPressOffset = 0;
    double CurPress = 0;
    double UserHumiOffset = 0;
    double FactHumiOffset = 0;
};

// Builds every request the program sends to the logger, writes it to the port, and decodes
// every reply it accepts into the groups below. Decoders answer false on any failed check and
// never read past the end of the reply.
class TComPortCmd
{
public:
    int32_t PendingKind = pkNone;
    // The reply as hex text; set by the exchange driver before a decode, cleared by a failed one.
    QByteArray ReplyText;
    bool ReplyOk = false;
    // Not owned. While unset every request does nothing and returns false.
    IComPort *Port = nullptr;
    // Told every frame written to the port (a trace of the exchange); changes nothing.
    std::function<void(const QByteArray &frame)> FrameSent;
    QByteArray HeaderText;
    int32_t ReplyLength = 0;
    TDeviceInfo DeviceInfo;
    TOffsetInfo OffsetInfo;
    TAnalyRec DataSet;
    TReplyFields ReplyFields;
    int32_t RecordCount = 0;

    // --- requests -----------------------------------------------------------------------
    bool Connect();
    bool ReadInfo();
    bool SyncTime();                        // the PC's current local time
    bool SyncTime(const QDateTime &moment); // a given moment (tests, a fixed clock)
    bool ReadOffset();
    bool WriteUserOffset(double temp, double humi, double press);
    bool WriteFactoryOffset(double temp, double humi, double press);
    bool DeleteData();
    bool DownloadData();
    bool RestoreDefaults();
    bool WriteInfo(const QString &name, const QString &logInterval, int loopRecord, int startMode, const QString &delay,
                   const QString &ch1High, const QString &ch1Low, const QString &ch2High, const QString &ch2Low);
    bool Disconnect();

    // --- frame building (no port needed) -----------------------------------------------------
    // A whole frame for `command` and `payload`, CRC included.
    static QByteArray BuildFrame(uint8_t command, const QByteArray &payload);
    static QByteArray SyncTimeFrame(const QDateTime &moment);
    static QByteArray OffsetFrame(uint8_t command, double temp, double humi, double press);
    static QByteArray WriteInfoFrame(const QString &name, const QString &logInterval, int loopRecord, int startMode,
                                     const QString &delay, const QString &ch1High, const QString &ch1Low,
                                     const QString &ch2High, const QString &ch2Low);

    // --- decoders ----------------------------------------------------------------------------
    bool DecodeConnect();
    bool DecodeReadInfo();
    bool DecodeReadOffset();
    // The acknowledgement of SyncTime, the offset writes, DeleteData, RestoreDefaults,
    // WriteInfo and Disconnect.
    bool DecodeAck();
    // Checks the download reply and sets RecordCount.
    bool CheckDownload();
    // Fills DataSet from the checked download reply. `model` is the model the download was
    // started for; only models 1 and 2 carry humidity, pressure and dew point.
    void DecodeSamples(int model);

private:
    bool Send(int32_t kind, const QByteArray &frame, bool purgeRx, bool purgeTx);
    // The common checks of a framed reply; `minCount` is the length its decoder reads.
    bool CheckFrame(bool checkFieldCount, qsizetype minCount);
    bool Fail();
};

// The texts the device setup dialog shows for a ReadInfo reply.
struct TDeviceInfoTexts
{
    QString UserName;
    bool ModelKnown = false; // false: model and type controls keep what they show
    int32_t Model = -1;      // the model code the logger reported (0 ZR907A, 1 ZR907B, 2 ZR907C)
    QString ProductModel;
    QString ProductType;
    QString IdSerial;
    QString LogInterval;
    QString LogCount; // "1234/16000  7%"
    int FlashTime = 0;
    int StartMode = 0;
    QString DelayTime;
    bool LoopRecord = false;
    QString Ch1High, Ch1Low, Ch2High, Ch2Low;
    QString CurDateTime;
};
TDeviceInfoTexts DeviceInfoTexts(const TDeviceInfo &info);
