/*
 * Builds type descriptors through factories that check their layout, builds values, and formats
 * the serialiser's error messages. Strings and every other non-container kind go through Other,
 * which gives them a 4-byte reference size. IsManaged and InMemorySize tell the serialiser which
 * parts of a record image are replaced by an encoding and how many bytes each one skips.
 */
#include "uVoxDynamic.h"

#include <algorithm>
#include <array>

// Type descriptors, values and the serialiser's errors.

namespace {

// The size of the slot a string or dynamic array takes inside a record or array image.
constexpr int kReferenceSize = 4; // a string or dynamic array inside its container

} // namespace

// --- type kinds and descriptors -----------------------------------------------------------------

QString TypeKindName(TTypeKind kind)
{
    // Indexed by the enum's numeric value, so the order must match TTypeKind; anything past the
    // end is named tkUnknown.
    static constexpr std::array<const char *, 22> names = {
        "tkUnknown", "tkInteger",  "tkChar",    "tkEnumeration", "tkFloat",   "tkString",   "tkSet",    "tkClass",
        "tkMethod",  "tkWChar",    "tkLString", "tkWString",     "tkVariant", "tkArray",    "tkRecord", "tkInterface",
        "tkInt64",   "tkDynArray", "tkUString", "tkClassRef",    "tkPointer", "tkProcedure"};
    const auto index = static_cast<size_t>(kind);
    return index < names.size() ? QString::fromLatin1(names[index]) : QStringLiteral("tkUnknown");
}

// Each field must start at or after the previous field's end and finish inside the record. In a
// 12-byte record with a string at offset 4 (ending at 8), a next field at offset 6 is refused and
// one at offset 8 is accepted. A nested record field takes its full size. A record with no fields
// is always accepted.
TypeDescriptorPtr TypeDescriptor::Record(int size, std::vector<TVoxField> fields)
{
    if (size < 0)
        throw std::invalid_argument("record size is negative");
    int end = 0;
    for (const TVoxField &field : fields) {
        if (!field.Type)
            throw std::invalid_argument("record field without a type");
        if (field.Offset < end || field.Offset + field.Type->InMemorySize() > size)
            throw std::invalid_argument("record fields overlap, are out of order or outside the record");
        end = field.Offset + field.Type->InMemorySize();
    }
    auto type = std::shared_ptr<TypeDescriptor>(new TypeDescriptor);
    type->m_kind = TTypeKind::tkRecord;
    type->m_size = size;
    type->m_fields = std::move(fields);
    return type;
}

// Plain elements only have to divide the total evenly. Managed ones must fill it exactly: three
// strings make 12 bytes. The product is taken in 64 bits so a large count cannot overflow.
TypeDescriptorPtr TypeDescriptor::StaticArray(int totalSize, int elementCount, TypeDescriptorPtr element)
{
    if (elementCount < 1 || totalSize < 0 || totalSize % elementCount != 0)
        throw std::invalid_argument("static array size is not a whole number of elements");
    if (element && int64_t{element->InMemorySize()} * elementCount != totalSize)
        throw std::invalid_argument("static array size does not match its elements");
    auto type = std::shared_ptr<TypeDescriptor>(new TypeDescriptor);
    type->m_kind = TTypeKind::tkArray;
    type->m_size = totalSize;
    type->m_count = elementCount;
    type->m_element = std::move(element);
    return type;
}

TypeDescriptorPtr TypeDescriptor::DynArray(int elementSize, TypeDescriptorPtr element)
{
    // Must be positive, because the encoder divides a plain block's length by it.
    if (elementSize < 1)
        throw std::invalid_argument("dynamic array element size must be positive");
    auto type = std::shared_ptr<TypeDescriptor>(new TypeDescriptor);
    type->m_kind = TTypeKind::tkDynArray;
    type->m_size = elementSize;
    type->m_element = std::move(element);
    return type;
}

TypeDescriptorPtr TypeDescriptor::AnsiString()
{
    return Other(TTypeKind::tkLString);
}

TypeDescriptorPtr TypeDescriptor::WideString()
{
    return Other(TTypeKind::tkWString);
}

TypeDescriptorPtr TypeDescriptor::UnicodeString()
{
    return Other(TTypeKind::tkUString);
}

// Every kind that reaches here gets the 4-byte reference size, whether or not the serialiser can
// write it.
TypeDescriptorPtr TypeDescriptor::Other(TTypeKind kind)
{
    if (kind == TTypeKind::tkRecord || kind == TTypeKind::tkArray || kind == TTypeKind::tkDynArray)
        throw std::invalid_argument("records and arrays need their own descriptors");
    auto type = std::shared_ptr<TypeDescriptor>(new TypeDescriptor);
    type->m_kind = kind;
    type->m_size = kReferenceSize;
    return type;
}

// A static array without an element type is plain. Every kind other than a record or static array
// answers true, including plain ones such as tkInteger, so they reach the walk and raise
// EVoxDynamicInvalidType.
bool TypeDescriptor::IsManaged() const
{
    switch (m_kind) {
    case TTypeKind::tkRecord:
        return std::any_of(m_fields.begin(), m_fields.end(), [](const TVoxField &f) { return f.Type->IsManaged(); });
    case TTypeKind::tkArray:
        return m_element && m_element->IsManaged();
    default:
        return true;
    }
}

int TypeDescriptor::InMemorySize() const
{
    // Records and static arrays sit inline at their declared size; every other kind occupies a
    // 4-byte reference.
    return m_kind == TTypeKind::tkRecord || m_kind == TTypeKind::tkArray ? m_size : kReferenceSize;
}

// --- values ---------------------------------------------------------------------------------------

TVoxValue TVoxValue::Record(QByteArray image, std::vector<TVoxValue> fields)
{
    TVoxValue value;
    value.Bytes = std::move(image);
    value.Items = std::move(fields);
    return value;
}

TVoxValue TVoxValue::Block(QByteArray bytes)
{
    TVoxValue value;
    value.Bytes = std::move(bytes);
    return value;
}

TVoxValue TVoxValue::Elements(std::vector<TVoxValue> items)
{
    TVoxValue value;
    value.Items = std::move(items);
    return value;
}

TVoxValue TVoxValue::AnsiString(QByteArray bytes, uint16_t codePage)
{
    TVoxValue value;
    value.Bytes = std::move(bytes);
    value.CodePage = codePage;
    return value;
}

TVoxValue TVoxValue::Utf16String(QString text)
{
    TVoxValue value;
    value.Text = std::move(text);
    return value;
}

// --- errors -----------------------------------------------------------------------------------------

EVoxDynamicInvalidType::EVoxDynamicInvalidType(TTypeKind kind)
    : EVoxDynamic(QStringLiteral("Unsupported field type %1").arg(TypeKindName(kind)).toStdString()), m_kind(kind)
{
}

// Uses the same wording as the encoder's 32-bit limit message, but reports the 16-bit limit.
EVoxDynamicWordLimit::EVoxDynamicWordLimit(int64_t size)
    : EVoxDynamicLimit(
          QStringLiteral("Invalid dynamic array size %1 (max %2)").arg(size).arg(VoxWordLimit).toStdString()),
      m_size(size)
{
}
