#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;

// TVoxDynamic writes one value of a described type to a byte stream and reads it back. Plain
// bytes are copied as they are; strings and dynamic arrays are replaced by their contents. A
// 4-byte header (format version, options, caller's type version) lets a reader refuse data of
// another layout.
//
// How a value is held. The bytes follow the classic 32-bit memory layout the files were
// designed around, so a value is kept in that form rather than in a C++ struct:
// - a record is its byte image (exactly its size) plus one TVoxValue per managed field, in the
//   descriptor's field order; the 4-byte reference slots of strings and dynamic arrays inside
//   the image carry no meaning and are never written;
// - a static array of managed elements holds one TVoxValue per element; one of plain elements
//   is a byte image like a record without managed fields;
// - a dynamic array of plain elements is one block of count x element-size bytes; one of managed
//   elements holds one TVoxValue per element;
// - an 8-bit string is its bytes plus its code page; a UTF-16 string is a QString.
// Converting between such a value and a C++ type is the job of whoever describes the type (see
// uAnalyRecType.h for the log files' record).

// Type kinds, named and ordered as the classic run-time type information names them; the name
// appears in EVoxDynamicInvalidType's message.
enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString, // 8-bit string with code page
    tkWString, // UTF-16 string whose length is counted in bytes
    tkVariant,
    tkArray, // static array
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString, // UTF-16 string whose length is counted in elements
    tkClassRef,
    tkPointer,
    tkProcedure,
};
QString TypeKindName(TTypeKind kind);

class TypeDescriptor;
using TypeDescriptorPtr = std::shared_ptr<const TypeDescriptor>;

struct TVoxField
{
    int Offset = 0;
    TypeDescriptorPtr Type;
};

// Describes a type to the serialiser, which never guesses a layout. Built only through the
// factories, which check that the description is consistent (fields inside the record, in
// ascending order, not overlapping) and throw std::invalid_argument otherwise.
class TypeDescriptor
{
public:
    // `fields` lists the managed fields only, in ascending offset order.
    static TypeDescriptorPtr Record(int size, std::vector<TVoxField> fields = {});
    // For both arrays, `element` is given only when the element type is managed.
    static TypeDescriptorPtr StaticArray(int totalSize, int elementCount, TypeDescriptorPtr element = nullptr);
    static TypeDescriptorPtr DynArray(int elementSize, TypeDescriptorPtr element = nullptr);
    static TypeDescriptorPtr AnsiString();
    static TypeDescriptorPtr WideString();
    static TypeDescriptorPtr UnicodeString();
    // Any other kind: describes nothing, and is refused wherever it has to be written or read.
    static TypeDescriptorPtr Other(TTypeKind kind);

    TTypeKind Kind() const { return m_kind; }
    // Record: its size. Static array: its total size. Dynamic array: its element size.
    int Size() const { return m_size; }
    int ElementCount() const { return m_count; }
    const TypeDescriptorPtr &Element() const { return m_element; }
    const std::vector<TVoxField> &Fields() const { return m_fields; }

    // A type is managed when it is a string or dynamic array, or a record or static array that
    // contains one. Other kinds count as managed too, so that they reach the walk and are refused.
    bool IsManaged() const;
    // Bytes the type takes inside its container: 4 for a reference, the declared size otherwise.
    int InMemorySize() const;

private:
    TypeDescriptor() = default;
    TTypeKind m_kind = TTypeKind::tkUnknown;
    int m_size = 0;
    int m_count = 0;
    TypeDescriptorPtr m_element;
    std::vector<TVoxField> m_fields;
};

class TVoxValue
{
public:
    // Record image, plain static array, plain dynamic array block, or the bytes of an 8-bit string.
    QByteArray Bytes;
    // Managed record fields in descriptor order, or the elements of a managed array.
    std::vector<TVoxValue> Items;
    // 8-bit strings: the code page the bytes are in.
    uint16_t CodePage = 0;
    // UTF-16 strings.
    QString Text;

    static TVoxValue Record(QByteArray image, std::vector<TVoxValue> fields = {});
    static TVoxValue Block(QByteArray bytes);
    static TVoxValue Elements(std::vector<TVoxValue> items);
    static TVoxValue AnsiString(QByteArray bytes, uint16_t codePage = DefaultCodePage);
    static TVoxValue Utf16String(QString text);

    bool operator==(const TVoxValue &) const = default;

    // The code page 8-bit strings get when they are read (the system's: UTF-8).
    static constexpr uint16_t DefaultCodePage = 65001;
};

enum class TVoxDynamicOption : uint8_t {
    AnsiCodePage = 0x01, // a non-empty 8-bit string is followed by its code page
    Utf8Strings = 0x02,  // UTF-16 strings are stored as UTF-8
    WordLengths = 0x04,  // counts and lengths are stored in 16 bits
    ArchCompat = 0x08,   // reading: counts land in a zeroed full-width integer
};
Q_DECLARE_FLAGS(VoxDynamicOptions, TVoxDynamicOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(VoxDynamicOptions)

// The largest count or length WordLengths can store.
constexpr int64_t VoxWordLimit = 65535;

// --- errors ---------------------------------------------------------------------------------

class EVoxDynamic : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class EVoxDynamicInvalidType : public EVoxDynamic
{
public:
    explicit EVoxDynamicInvalidType(TTypeKind kind);
    TTypeKind Kind() const { return m_kind; }

private:
    TTypeKind m_kind;
};

class EVoxDynamicLimit : public EVoxDynamic
{
public:
    using EVoxDynamic::EVoxDynamic;
};

class EVoxDynamicWordLimit : public EVoxDynamicLimit
{
public:
    explicit EVoxDynamicWordLimit(int64_t size);
    int64_t Size() const { return m_size; }

private:
    int64_t m_size;
};

// The stream's own errors: fewer bytes accepted than written, or fewer held than requested.
class EStreamError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
class EWriteError : public EStreamError
{
public:
    EWriteError() : EStreamError("Stream write error") {}
};
class EReadError : public EStreamError
{
public:
    EReadError() : EStreamError("Stream read error") {}
};

// --- the serialiser ---------------------------------------------------------------------------

// Stateless; every operation is a class-level function. Streams are random-access QIODevices
// (QBuffer, QFile) opened by the caller; reading and writing start at the stream's position.
// A value that does not match its descriptor (wrong image size, wrong number of fields or
// elements) is a caller's mistake and throws std::invalid_argument.
class TVoxDynamic
{
public:
    TVoxDynamic() = delete;

    static constexpr uint8_t FormatVersion = 1;

    // Bytes of the value's encoding, header not counted. Throws what writing would throw.
    static int64_t DynamicSize(const TVoxValue &value, const TypeDescriptor &type, VoxDynamicOptions options = {});

    // Writes the header and the encoding. With `reserve`, a stream shorter than position +
    // 4 + DynamicSize is first grown to that size (QBuffer, QFileDevice), so it grows once.
    static void WriteDynamic(QIODevice &stream, const TVoxValue &value, const TypeDescriptor &type,
                             uint16_t typeVersion = 1, VoxDynamicOptions options = {}, bool reserve = false);

    // Reads the header and, when its format version is 1 and its type version the expected one,
    // the value (with the options the header names; `compat` adds ArchCompat) and returns true.
    // A refused header moves the stream back by its 4 bytes and returns false. `value` is
    // assigned only when the whole value was read; an error leaves it as it was.
    //
    // Counts and lengths are checked against the bytes left in the stream before anything is
    // allocated for them, so damaged data fails with EReadError instead of a huge allocation; a
    // negative 32-bit count is an EReadError too. Text that is not valid UTF-8 (with
    // Utf8Strings) raises "Utf8ToUnicode failed!", and writing UTF-16 that is not valid (a lone
    // surrogate) raises "UnicodeToUtf8 failed!", rather than being replaced silently.
    static bool ReadDynamic(QIODevice &stream, TVoxValue &value, const TypeDescriptor &type,
                            uint16_t expectedTypeVersion = 1, bool compat = false);

    // The header's flags byte for a set of options (bit 0 always set).
    static uint8_t HeaderFlags(VoxDynamicOptions options);
};
