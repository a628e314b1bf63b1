/*
 * Hex text is turned into bytes and numbers, and bytes are turned back into hex text, with the
 * shared DigitValue and kHexDigits tables on both sides. Crc16 checks the frames, and HexCrc feeds
 * it bytes parsed from digit pairs. TReplyFields first finds the shape of a hex text once in
 * Assign, then serves fields and their values by index. It uses a fixed stride for TextToHex
 * output and a span list otherwise. Its lookups stay valid only while the viewed text lives and
 * until the next Assign.
 */
#include "uSysFunc.h"

#include "zr907_version.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace {

// Upper-case digits indexed by a nibble value 0 to 15.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Value of one hex digit, or -1.
inline int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

inline bool IsSeparator(char c) { return c == ' ' || c == ','; }

} // namespace

uint16_t Crc16(const uint8_t *buffer, qsizetype count)
{
    uint16_t crc = 0xFFFF;
    for (qsizetype i = 0; i < count; ++i) {
        crc ^= buffer[i];
        // Each input bit shifts the register right once, and a 1 shifted out XORs in the reflected
        // polynomial.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

QByteArray HexCrc(QByteArrayView hexText)
{
    QByteArray bytes;
    bytes.reserve(hexText.size() / 2);
    // Digits must be contiguous, as "ABCD" gives two bytes, and a lone trailing digit is dropped.
    // A space is not a hex digit, so "AB CD" forms only the byte AB.
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2) {
        const int hi = DigitValue(hexText[i]);
        const int lo = DigitValue(hexText[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    if (bytes.isEmpty())
        return {};
    const uint16_t crc = Crc16(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());
    // High nibble first, so a CRC of 0x1234 becomes "1234".
    QByteArray out(4, '0');
    out[0] = kHexDigits[(crc >> 12) & 0xF];
    out[1] = kHexDigits[(crc >> 8) & 0xF];
    out[2] = kHexDigits[(crc >> 4) & 0xF];
    out[3] = kHexDigits[crc & 0xF];
    return out;
}

int HexToInt(QByteArrayView text)
{
    // Unsigned arithmetic: an over-long text wraps instead of overflowing.
    uint32_t value = 0;
    for (char c : text) {
        const int digit = DigitValue(c);
        // A bad digit still shifts the value, so "1G" gives 16.
        value = value * 16 + static_cast<uint32_t>(digit < 0 ? 0 : digit);
    }
    return static_cast<int>(value);
}

int HexToSigned8(QByteArrayView text)
{
    const int v = HexToInt(text);
    // Only 128 to 255 is read as a negative byte: "80" gives -128 and "7F" gives 127, but a longer
    // text such as "100" stays 256.
    return (v >= 128 && v <= 255) ? v - 256 : v;
}

int HexToSigned16(QByteArrayView text)
{
    const int v = HexToInt(text);
    return (v >= 32768 && v <= 65535) ? v - 65536 : v;
}

QByteArray SignedByteToHex(int value)
{
    // Masking gives -1 as 0xFF ("FF"), and 0 becomes "00" through the padding below. Positive
    // values are not masked, so 300 gives "12C".
    if (value <= 0)
        value &= 0xFF;
    QByteArray out = QByteArray::number(value, 16).toUpper();
    if (out.size() < 2)
        out.prepend('0');
    return out;
}

QByteArray TextToHex(QByteArrayView text)
{
    if (text.isEmpty())
        return {};
    // Three characters per byte minus the last space, so 3 bytes give 8 characters. The spaces are
    // already in place, and only the digits are written.
    QByteArray out(text.size() * 3 - 1, ' ');
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        dst[i * 3] = kHexDigits[b >> 4];
        dst[i * 3 + 1] = kHexDigits[b & 0xF];
    }
    return out;
}

QString PadLeft(const QString &text, int width)
{
    if (text.size() > width)
        return text.left(width);
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

std::array<uint16_t, 4> GetFileVersion(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {0, 0, 0, 0};
    // Without an application object there is no path to compare, so every file gives zeros.
    const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (self.isEmpty() || info.canonicalFilePath() != QFileInfo(self).canonicalFilePath())
        return {0, 0, 0, 0};
    return {ZR907_VERSION_MAJOR, ZR907_VERSION_MINOR, ZR907_VERSION_PATCH, ZR907_VERSION_TWEAK};
}

int MaxOf(std::span<const int> values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

int MinOf(std::span<const int> values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

int64_t SumOf(std::span<const int> values)
{
    return std::accumulate(values.begin(), values.end(), int64_t{0});
}

void TReplyFields::Assign(QByteArrayView text)
{
    m_text = text;
    m_spans.clear();
    m_count = 0;
    m_uniform = false;
    if (text.isEmpty())
        return;

    // The common case, text made by TextToHex: "XX XX ... XX". Checking the shape is one pass
    // without any allocation.
    if (text.size() % 3 == 2) {
        // Checks that each third character is a space and that neither of the two before it is a
        // separator. For example "AB CD" has size 5, so it has 5/3+1 = 2 fields.
        bool uniform = true;
        for (qsizetype i = 2; i < text.size(); i += 3) {
            if (text[i] != ' ' || IsSeparator(text[i - 1]) || IsSeparator(text[i - 2])) {
                uniform = false;
                break;
            }
        }
        if (uniform && !IsSeparator(text[text.size() - 1]) && !IsSeparator(text[text.size() - 2])) {
            m_uniform = true;
            m_count = text.size() / 3 + 1;
            return;
        }
    }

    // Anything else: split at spaces and commas; runs of separators give no empty fields.
    qsizetype i = 0;
    // Each pass skips separators, then records one non-empty run.
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        if (i > start)
            m_spans.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(i - start));
    }
    m_count = static_cast<qsizetype>(m_spans.size());
}

void TReplyFields::Clear()
{
    Assign({});
}

QByteArrayView TReplyFields::operator[](qsizetype index) const
{
    // An index outside the list gives an empty view rather than reading past the spans.
    if (index < 0 || index >= m_count)
        return {};
    if (m_uniform)
        return m_text.sliced(index * 3, 2);
    return m_text.sliced(m_spans[index].first, m_spans[index].second);
}

int TReplyFields::Value(qsizetype index) const
{
    if (index < 0 || index >= m_count)
        return 0;
    if (m_uniform) {
        // Reads the two digits in place, counting a bad digit as 0, as HexToInt would.
        const int hi = DigitValue(m_text[index * 3]);
        const int lo = DigitValue(m_text[index * 3 + 1]);
        return (hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo);
    }
    return HexToInt((*this)[index]);
}

uint32_t TReplyFields::ValueLE(qsizetype index, int width) const
{
    uint32_t value = 0;
    // Builds from the highest field down, so fields "34 12" with width 2 give 0x1234. A field past
    // the end adds 0.
    for (int k = width - 1; k >= 0; --k)
        value = (value << 8) | static_cast<uint32_t>(Value(index + k) & 0xFF);
    return value;
}
