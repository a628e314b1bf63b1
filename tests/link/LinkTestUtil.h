#pragma once

#include "uComPortBasic.h"
#include "uComPortIntf.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Records what the command set writes: every purge and every single-byte write.
class TRecordingPort : public IComPort
{
public:
    struct Purge
    {
        bool rx, tx;
    };
    std::vector<Purge> purges;
    QByteArray written;
    int writeCalls = 0;

    void Purge(bool rx, bool tx) override { purges.push_back({rx, tx}); }
    void WriteByte(uint8_t value) override
    {
        written.append(static_cast<char>(value));
        ++writeCalls;
    }
};

inline QByteArray Bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A download reply carrying `records` (12 bytes each) with a correct N and checksum.
inline QByteArray DownloadReply(const QByteArray &records)
{
    QByteArray reply = Bytes("ABCD0000");
    const uint32_t n = static_cast<uint32_t>(records.size() + 2);
    for (int i = 0; i < 4; ++i)
        reply.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    reply.append(records);
    uint32_t sum = 0;
    for (char c : reply)
        sum += static_cast<uint8_t>(c);
    reply.append(static_cast<char>(sum & 0xFF)).append(static_cast<char>((sum >> 8) & 0xFF));
    return reply;
}

// One sample record: date and time, then raw temperature, humidity and pressure in tenths.
inline QByteArray SampleRecord(int y, int mo, int d, int h, int mi, int s, int16_t t, uint16_t rh, uint16_t p)
{
    QByteArray r;
    for (int b : {y - 2000, mo, d, h, mi, s})
        r.append(static_cast<char>(b));
    for (uint16_t v : {static_cast<uint16_t>(t), rh, p})
        r.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
    return r;
}
