#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Small pure helpers shared by the frame codec, the data views and the files.
//
// Frames are kept as "hex text": every byte written as two upper-case hexadecimal digits,
// neighbouring bytes separated by one space ("AB CD 03"). The texts here are Latin-1 byte
// strings; each character stands for one byte.

// CRC-16/MODBUS (start 0xFFFF, reflected polynomial 0xA001).
uint16_t Crc16(const uint8_t *buffer, qsizetype count);

// Converts successive digit pairs to bytes (stopping at the first character that is not a hex
// digit) and returns their CRC as four upper-case digits, high byte first. Empty when no byte
// could be formed.
QByteArray HexCrc(QByteArrayView hexText);

// Sum of the digit values weighted by powers of 16 from the right. Inputs are at most eight
// digits; a character that is not a hex digit counts as 0.
int HexToInt(QByteArrayView text);
int HexToSigned8(QByteArrayView text);
int HexToSigned16(QByteArrayView text);

// A value <= 0 becomes its low byte as two digits (-1 gives FF); a positive value is written
// with at least two digits.
QByteArray SignedByteToHex(int value);

// Every byte as two upper-case digits separated by one space; empty in, empty out.
QByteArray TextToHex(QByteArrayView text);

// Longer than width: the first width characters; otherwise spaces in front up to width.
QString PadLeft(const QString &text, int width);

// Major, minor, release, build of a file's version information. The only file that carries
// version information here is the running program itself, whose version is compiled in; any
// other file, or one that does not exist, gives four zeros.
std::array<uint16_t, 4> GetFileVersion(const QString &fileName);

// Largest, smallest element and sum of an integer array; 0 for an empty array.
int MaxOf(std::span<const int> values);
int MinOf(std::span<const int> values);
int64_t SumOf(std::span<const int> values);

// Splits a hex text into its fields (at spaces and commas) without copying: a field is a view
// into the text, so looking one up allocates nothing. The text must outlive the fields.
class TReplyFields
{
public:
    void Assign(QByteArrayView text);
    void Clear();
    qsizetype Count() const { return m_count; }
    QByteArrayView operator[](qsizetype index) const;
    // HexToInt of the field, or 0 when the index is outside the list.
    int Value(qsizetype index) const;
    // Little-endian number of `width` bytes starting at field `index` (the highest field first
    // when concatenated). Callers check the range first.
    uint32_t ValueLE(qsizetype index, int width) const;

private:
    QByteArrayView m_text;
    // Field starts and lengths. For text made by TextToHex every field is two characters at a
    // stride of three, and the list is not materialised at all.
    bool m_uniform = false;
    qsizetype m_count = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_spans;
};
