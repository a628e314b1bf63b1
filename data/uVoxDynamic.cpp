/*
 * Writes a TVoxValue as a 4-byte header followed by its encoding, and reads it back, both guided
 * by a TypeDescriptor. One templated Encoder walks the value and its descriptor recursively. With
 * SizeSink it only adds up byte counts (DynamicSize); with StreamSink it writes to the device
 * (WriteDynamic), so the computed size and the written bytes come from the same code. Decoder
 * repeats the same walk in reverse. Before it allocates anything for a count, it checks that count
 * against the bytes left in the stream. The options, taken from the header on reading, choose the
 * width of counts, UTF-8 or UTF-16 text, and whether code pages are stored.
 */
#include "uVoxDynamic.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

// Plain runs are copied to and from memory as they are, and UTF-16 text is stored little-endian.
static_assert(std::endian::native == std::endian::little, "the byte images are little-endian memory");

namespace {

// The largest count the 32-bit count field can carry; the encoder refuses anything larger.
constexpr int64_t kCountMax = std::numeric_limits<int32_t>::max();

// A value whose shape disagrees with its descriptor is the caller's mistake, so it raises
// std::invalid_argument rather than an EVoxDynamic error.
[[noreturn]] void Mismatch(const char *what)
{
    throw std::invalid_argument(std::string("value does not match its descriptor: ") + what);
}

// Strict conversions: text that is not valid UTF-16 or UTF-8 fails instead of being replaced
// silently, so what is read back is always what was written.
QByteArray ToUtf8(const QString &text)
{
    // Called only for non-empty text, so an empty result also means the conversion failed.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray utf8 = encoder(text);
    if (encoder.hasError() || utf8.isEmpty())
        throw EVoxDynamic("UnicodeToUtf8 failed!");
    return utf8;
}

// With ConvertInitialBom, a leading byte order mark becomes a character in the text instead of
// being dropped. Only non-empty input reaches this function, so an empty result is treated as
// failure.
QString FromUtf8(const QByteArray &utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(utf8);
    if (decoder.hasError() || text.isEmpty())
        throw EVoxDynamic("Utf8ToUnicode failed!");
    return text;
}

// One walk serves both DynamicSize and WriteDynamic: the sink either counts or writes.
struct SizeSink
{
    // Bytes the encoding would take; DynamicSize returns it.
    int64_t total = 0;
    void Raw(const void *, int64_t count) { total += count; }
};

// Writes through to the device, and throws EWriteError when the device accepts fewer bytes than
// given; zero-length runs are skipped.
struct StreamSink
{
    QIODevice &stream;
    void Raw(const void *data, int64_t count)
    {
        if (count > 0 && stream.write(static_cast<const char *>(data), count) != count)
            throw EWriteError();
    }
};

// Holds the sink by reference, so the sink must outlive the encoder; both public entry points
// build one on the stack for a single value.
template <class Sink> class Encoder
{
public:
    Encoder(Sink &sink, VoxDynamicOptions options) : m_sink(sink), m_options(options) {}

    // Static arrays carry no count, because the descriptor fixes their length. A plain one must be
    // exactly Size bytes and is copied as is; a managed one must hold ElementCount items, each
    // encoded in turn. An 8-bit string writes its length, its bytes, and with AnsiCodePage a
    // 16-bit code page. For example, "abc" with 32-bit counts takes 4 + 3 + 2 = 9 bytes. An empty
    // string writes only its zero count, which the decoder relies on.
    void Value(const TVoxValue &value, const TypeDescriptor &type)
    {
        switch (type.Kind()) {
        case TTypeKind::tkRecord:
            return Record(value, type);
        case TTypeKind::tkArray:
            if (!type.Element()) {
                if (value.Bytes.size() != type.Size())
                    Mismatch("static array size");
                return m_sink.Raw(value.Bytes.constData(), value.Bytes.size());
            }
            if (value.Items.size() != static_cast<size_t>(type.ElementCount()))
                Mismatch("static array element count");
            for (const TVoxValue &item : value.Items)
                Value(item, *type.Element());
            return;
        case TTypeKind::tkDynArray:
            return DynArray(value, type);
        case TTypeKind::tkLString:
            Count(value.Bytes.size());
            if (!value.Bytes.isEmpty()) {
                m_sink.Raw(value.Bytes.constData(), value.Bytes.size());
                if (m_options & TVoxDynamicOption::AnsiCodePage)
                    Word(value.CodePage);
            }
            return;
        case TTypeKind::tkWString:
        case TTypeKind::tkUString:
            return Utf16(value.Text);
        default:
            throw EVoxDynamicInvalidType(type.Kind());
        }
    }

private:
    // The image is copied in pieces: the bytes before each managed field, then that field's
    // encoding in place of its InMemorySize bytes. For a string that is the 4-byte slot. For a
    // 12-byte record with a string at offset 4, bytes 0–3, the string's encoding and bytes 8–11
    // are written. Items are compared with the fields only when there are fields, so a plain
    // record ignores them.
    void Record(const TVoxValue &value, const TypeDescriptor &type)
    {
        const QByteArray &image = value.Bytes;
        const auto &fields = type.Fields();
        if (image.size() != type.Size() || (!fields.empty() && value.Items.size() != fields.size()))
            Mismatch("record image or field count");
        int offset = 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            const TVoxField &field = fields[i];
            if (field.Offset > offset)
                m_sink.Raw(image.constData() + offset, field.Offset - offset);
            Value(value.Items[i], *field.Type);
            offset = field.Offset + field.Type->InMemorySize();
        }
        if (type.Size() > offset)
            m_sink.Raw(image.constData() + offset, type.Size() - offset);
    }

    // A plain block is sent as an element count, not a byte count. For example, 24 bytes of 8-byte
    // elements write count 3 and then the 24 bytes. The length must divide evenly so the decoder
    // can rebuild the block as count × Size.
    void DynArray(const TVoxValue &value, const TypeDescriptor &type)
    {
        if (type.Element()) {
            Count(static_cast<int64_t>(value.Items.size()));
            for (const TVoxValue &item : value.Items)
                Value(item, *type.Element());
            return;
        }
        if (value.Bytes.size() % type.Size() != 0)
            Mismatch("dynamic array block is not a whole number of elements");
        Count(value.Bytes.size() / type.Size());
        if (!value.Bytes.isEmpty())
            m_sink.Raw(value.Bytes.constData(), value.Bytes.size());
    }

    // WString and UString are encoded the same way. With Utf8Strings the count is the number of
    // UTF-8 bytes; otherwise it is UTF-16 code units, at two bytes each, written straight from
    // memory, which the little-endian static_assert allows.
    void Utf16(const QString &text)
    {
        if (text.isEmpty())
            return Count(0);
        if (m_options & TVoxDynamicOption::Utf8Strings) {
            const QByteArray utf8 = ToUtf8(text);
            Count(utf8.size());
            return m_sink.Raw(utf8.constData(), utf8.size());
        }
        Count(text.size());
        m_sink.Raw(text.utf16(), text.size() * int64_t{2});
    }

    // The same field carries lengths and element counts. It is 16-bit with WordLengths (at most
    // 65535, else EVoxDynamicWordLimit) and 32-bit little-endian otherwise. Because DynamicSize
    // runs this too, an oversized value already throws while the size is being computed.
    void Count(int64_t count)
    {
        if (m_options & TVoxDynamicOption::WordLengths) {
            if (count > VoxWordLimit)
                throw EVoxDynamicWordLimit(count);
            return Word(static_cast<uint16_t>(count));
        }
        if (count > kCountMax)
            throw EVoxDynamicLimit(
                QStringLiteral("Invalid dynamic array size %1 (max %2)").arg(count).arg(kCountMax).toStdString());
        const int32_t le = qToLittleEndian(static_cast<int32_t>(count));
        m_sink.Raw(&le, sizeof le);
    }

    void Word(uint16_t word)
    {
        const uint16_t le = qToLittleEndian(word);
        m_sink.Raw(&le, sizeof le);
    }

    Sink &m_sink;
    VoxDynamicOptions m_options;
};

// m_end is the stream's size when the decoder is built. Need measures the remaining bytes against
// it, so the device must report a real size.
class Decoder
{
public:
    Decoder(QIODevice &stream, VoxDynamicOptions options) : m_stream(stream), m_options(options), m_end(stream.size())
    {
    }

    // Mirrors Encoder::Value case for case, so any change to the encoding has to be made in both.
    // The code page is set to DefaultCodePage before anything is read. An empty string, or one
    // read without AnsiCodePage, therefore keeps it. Need checks for the two code-page bytes
    // together with the string itself.
    TVoxValue Value(const TypeDescriptor &type)
    {
        TVoxValue value;
        switch (type.Kind()) {
        case TTypeKind::tkRecord:
            Record(value, type);
            break;
        case TTypeKind::tkArray:
            if (!type.Element()) {
                value.Bytes = Block(type.Size());
                break;
            }
            value.Items.reserve(type.ElementCount());
            for (int i = 0; i < type.ElementCount(); ++i)
                value.Items.push_back(Value(*type.Element()));
            break;
        case TTypeKind::tkDynArray:
            DynArray(value, type);
            break;
        case TTypeKind::tkLString: {
            const int64_t length = Count();
            value.CodePage = TVoxValue::DefaultCodePage;
            if (length == 0)
                break;
            const bool withCodePage = m_options & TVoxDynamicOption::AnsiCodePage;
            Need(length + (withCodePage ? 2 : 0));
            value.Bytes = Block(length);
            if (withCodePage)
                value.CodePage = Word();
            break;
        }
        case TTypeKind::tkWString:
        case TTypeKind::tkUString:
            value.Text = Utf16();
            break;
        default:
            throw EVoxDynamicInvalidType(type.Kind());
        }
        return value;
    }

private:
    // The gap reads follow the field order; descriptor factories keep offsets ascending and
    // non-overlapping, so each gap length is zero or more.
    void Record(TVoxValue &value, const TypeDescriptor &type)
    {
        // Reference slots stay zero; everything else is read into the image.
        value.Bytes = QByteArray(type.Size(), '\0');
        char *image = value.Bytes.data();
        value.Items.reserve(type.Fields().size());
        int offset = 0;
        for (const TVoxField &field : type.Fields()) {
            Raw(image + offset, field.Offset - offset);
            value.Items.push_back(Value(*field.Type));
            offset = field.Offset + field.Type->InMemorySize();
        }
        Raw(image + offset, type.Size() - offset);
    }

    // For a plain block, Block checks count × Size against the stream before allocating.
    void DynArray(TVoxValue &value, const TypeDescriptor &type)
    {
        const int64_t count = Count();
        if (!type.Element()) {
            value.Bytes = Block(count * type.Size());
            return;
        }
        // Every managed element takes at least a count field, so a count that claims more
        // elements than the rest of the stream could hold is refused before the allocation.
        Need(count * std::max<int64_t>(1, MinimumSize(*type.Element())));
        value.Items.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
            value.Items.push_back(Value(*type.Element()));
    }

    // The UTF-8 path is bounded by Block; the UTF-16 path checks length × 2 before it sizes the
    // QString, then fills it from the little-endian bytes directly.
    QString Utf16()
    {
        const int64_t length = Count();
        if (length == 0)
            return {};
        if (m_options & TVoxDynamicOption::Utf8Strings)
            return FromUtf8(Block(length));
        Need(length * 2);
        QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
        Raw(text.data(), length * 2);
        return text;
    }

    // Smallest number of bytes an encoding of the type can take: used to bound counts.
    int64_t MinimumSize(const TypeDescriptor &type) const
    {
        const int64_t countField = (m_options & TVoxDynamicOption::WordLengths) ? 2 : 4;
        switch (type.Kind()) {
        case TTypeKind::tkRecord: {
            int64_t size = type.Size();
            for (const TVoxField &field : type.Fields())
                size += MinimumSize(*field.Type) - field.Type->InMemorySize();
            return size;
        }
        case TTypeKind::tkArray:
            return type.Element() ? type.ElementCount() * MinimumSize(*type.Element()) : type.Size();
        case TTypeKind::tkDynArray:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
        case TTypeKind::tkUString:
            return countField;
        default:
            return 0;
        }
    }

    // A 16-bit count cannot be negative; a negative 32-bit one can only come from damaged data.
    int64_t Count()
    {
        if (m_options & TVoxDynamicOption::WordLengths)
            return Word();
        int32_t le = 0;
        Raw(&le, sizeof le);
        const int32_t count = qFromLittleEndian(le);
        if (count < 0)
            throw EReadError();
        return count;
    }

    uint16_t Word()
    {
        uint16_t le = 0;
        Raw(&le, sizeof le);
        return qFromLittleEndian(le);
    }

    void Need(int64_t bytes) const
    {
        if (bytes > m_end - m_stream.pos())
            throw EReadError();
    }

    QByteArray Block(int64_t bytes)
    {
        Need(bytes);
        QByteArray block(static_cast<qsizetype>(bytes), Qt::Uninitialized);
        Raw(block.data(), bytes);
        return block;
    }

    // A short read always throws EReadError, so a truncated stream never yields a partly filled
    // value.
    void Raw(void *data, int64_t count)
    {
        if (count > 0 && m_stream.read(static_cast<char *>(data), count) != count)
            throw EReadError();
    }

    QIODevice &m_stream;
    VoxDynamicOptions m_options;
    int64_t m_end;
};

} // namespace

// --- the serialiser ---------------------------------------------------------------------------------

uint8_t TVoxDynamic::HeaderFlags(VoxDynamicOptions options)
{
    // The header bits differ from the enum values: AnsiCodePage is sent as 0x08 and ArchCompat as
    // 0x10. ReadDynamic decodes the same mapping, so the two must be changed together. Bit 0 is
    // always set.
    uint8_t flags = 0x01;
    if (options & TVoxDynamicOption::Utf8Strings)
        flags |= 0x02;
    if (options & TVoxDynamicOption::WordLengths)
        flags |= 0x04;
    if (options & TVoxDynamicOption::AnsiCodePage)
        flags |= 0x08;
    if (options & TVoxDynamicOption::ArchCompat)
        flags |= 0x10;
    return flags;
}

// Uses the encoder with a counting sink, so the result is exactly what WriteDynamic would write
// after the header, and it throws in the same cases.
int64_t TVoxDynamic::DynamicSize(const TVoxValue &value, const TypeDescriptor &type, VoxDynamicOptions options)
{
    SizeSink sink;
    Encoder<SizeSink>(sink, options).Value(value, type);
    return sink.total;
}

void TVoxDynamic::WriteDynamic(QIODevice &stream, const TVoxValue &value, const TypeDescriptor &type,
                               uint16_t typeVersion, VoxDynamicOptions options, bool reserve)
{
    // The device is grown once to the final size. Only QBuffer and QFileDevice are grown; other
    // devices are written without it. The stream is put back at the start position before the
    // header is written.
    if (reserve) {
        const int64_t position = stream.pos();
        const int64_t total = position + 4 + DynamicSize(value, type, options);
        if (stream.size() < total) {
            if (auto *buffer = qobject_cast<QBuffer *>(&stream))
                buffer->buffer().resize(total);
            else if (auto *file = qobject_cast<QFileDevice *>(&stream))
                file->resize(total);
            stream.seek(position);
        }
    }
    const uint16_t version = qToLittleEndian(typeVersion);
    // Header layout: byte 0 is the format version, byte 1 the flags, bytes 2–3 the caller's type
    // version in little-endian order.
    char header[4] = {static_cast<char>(FormatVersion), static_cast<char>(HeaderFlags(options)), 0, 0};
    std::memcpy(header + 2, &version, 2);
    StreamSink sink{stream};
    sink.Raw(header, sizeof header);
    Encoder<StreamSink>(sink, options).Value(value, type);
}

bool TVoxDynamic::ReadDynamic(QIODevice &stream, TVoxValue &value, const TypeDescriptor &type,
                              uint16_t expectedTypeVersion, bool compat)
{
    uint8_t header[4];
    // A header shorter than 4 bytes throws instead of returning false, and the stream is not moved
    // back.
    if (stream.read(reinterpret_cast<char *>(header), 4) != 4)
        throw EReadError();
    const uint16_t typeVersion = qFromLittleEndian<uint16_t>(header + 2);
    if (header[0] != FormatVersion || typeVersion != expectedTypeVersion) {
        // A refused header is given back, so the caller can try another type version at the same
        // place.
        stream.seek(stream.pos() - 4);
        return false;
    }
    VoxDynamicOptions options;
    options.setFlag(TVoxDynamicOption::Utf8Strings, header[1] & 0x02);
    options.setFlag(TVoxDynamicOption::WordLengths, header[1] & 0x04);
    options.setFlag(TVoxDynamicOption::AnsiCodePage, header[1] & 0x08);
    // Counts are always read into zeroed integers here, so ArchCompat changes nothing in the
    // reading itself; it is kept for what the header says.
    options.setFlag(TVoxDynamicOption::ArchCompat, (header[1] & 0x10) || compat);
    // The decoder builds a separate value, and `value` is assigned only after it returns. An
    // exception thrown while decoding leaves the caller's value as it was.
    value = Decoder(stream, options).Value(type);
    return true;
}
