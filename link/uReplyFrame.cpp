#include "uReplyFrame.h"

#include "uComPortBasic.h"
#include "uSysFunc.h"

namespace {

uint8_t At(QByteArrayView bytes, qsizetype i)
{
    return static_cast<uint8_t>(bytes[i]);
}

bool StartsWithHeader(QByteArrayView bytes)
{
    return bytes.size() >= 2 && At(bytes, 0) == 0xAB && At(bytes, 1) == 0xCD;
}

// A frame AB CD len command payload CRC: complete at len + 3 bytes with a matching CRC.
qsizetype FramedLength(QByteArrayView bytes, int requiredLen)
{
    if (!StartsWithHeader(bytes) || bytes.size() < 3)
        return 0;
    const qsizetype len = At(bytes, 2);
    if (len < 3 || (requiredLen >= 0 && len != requiredLen))
        return 0;
    const qsizetype total = len + 3;
    if (bytes.size() < total)
        return 0;
    const uint16_t crc = Crc16(reinterpret_cast<const uint8_t *>(bytes.data()), len + 1);
    const uint16_t sent = static_cast<uint16_t>(At(bytes, len + 1) | (At(bytes, len + 2) << 8));
    return crc == sent ? total : 0;
}

// AB CD, two bytes not examined, N (32-bit little-endian: the bytes after it), the records, and
// a 16-bit sum of every byte before it.
qsizetype DownloadLength(QByteArrayView bytes)
{
    constexpr qsizetype kHeader = 8;
    if (!StartsWithHeader(bytes) || bytes.size() < kHeader)
        return 0;
    uint64_t n = 0;
    for (qsizetype i = 7; i >= 4; --i)
        n = n * 256 + At(bytes, i);
    const uint64_t total = n + kHeader;
    if (static_cast<uint64_t>(bytes.size()) < total)
        return 0;
    const auto length = static_cast<qsizetype>(total);
    if (n / 12 == 0)
        return length; // no records: the check takes it without a checksum
    uint32_t sum = 0;
    for (qsizetype i = 0; i < length - 2; ++i)
        sum += At(bytes, i);
    const uint16_t sent = static_cast<uint16_t>(At(bytes, length - 2) | (At(bytes, length - 1) << 8));
    return static_cast<uint16_t>(sum) == sent ? length : 0;
}

} // namespace

qsizetype CompleteReplyLength(int kind, QByteArrayView bytes)
{
    switch (kind) {
    case pkConnect:
    case pkReadInfo:
    case pkReadOffset:
        return FramedLength(bytes, -1);
    case pkSyncTime:
    case pkWriteUserOffset:
    case pkWriteFactoryOffset:
    case pkDeleteData:
    case pkRestoreDefaults:
    case pkWriteInfo:
    case pkDisconnect:
        return FramedLength(bytes, 4);
    case pkDownloadData:
        return DownloadLength(bytes);
    default:
        return 0;
    }
}
