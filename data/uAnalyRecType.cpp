/*
 * Converts between a TAnalyRec and the serialiser value of its 192-byte log record. The header is
 * built byte by byte: seventeen doubles copied in record order, the two int32 fields in
 * little-endian and the names as length-prefixed short strings. The samples travel as one separate
 * block item. AnalyRecType describes that same shape for reading, so a value read with it can go
 * back through AnalyRecFromVox.
 */
#include "uAnalyRecType.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using namespace AnalyRecLayout;

// The statistics and the two times, in record order from offset 0, 8 bytes each.
constexpr std::array<double TAnalyRec::*, 17> kHeaderDoubles = {
    &TAnalyRec::MaxC, &TAnalyRec::MinC, &TAnalyRec::AvgC, &TAnalyRec::MaxRH,     &TAnalyRec::MinRH,  &TAnalyRec::AvgRH,
    &TAnalyRec::MaxP, &TAnalyRec::MinP, &TAnalyRec::AvgP, &TAnalyRec::MaxDP,     &TAnalyRec::MinDP,  &TAnalyRec::AvgDP,
    &TAnalyRec::MaxF, &TAnalyRec::MinF, &TAnalyRec::AvgF, &TAnalyRec::StartTime, &TAnalyRec::EndTime};
// The doubles must end exactly where the Values slot starts: 17 × 8 = 136.
static_assert(kHeaderDoubles.size() * 8 == ValuesOffset);

void PutShortString(char *slot, const QByteArray &text, int capacity)
{
    // The first byte holds the cut length, so at most the capacity is copied: 10 bytes after the
    // length byte for the device name.
    const QByteArray cut = CutShortString(text, capacity);
    slot[0] = static_cast<char>(cut.size());
    std::memcpy(slot + 1, cut.constData(), cut.size());
}

QByteArray GetShortString(const char *slot, int capacity)
{
    // The length byte is read unsigned, so a stored 200 stays 200 before it is cut to the
    // capacity.
    const int length = std::min<int>(static_cast<uint8_t>(slot[0]), capacity);
    return QByteArray(slot + 1, length);
}

void PutInt32(char *at, int32_t value)
{
    qToLittleEndian(value, at);
}

int32_t GetInt32(const char *at)
{
    return qFromLittleEndian<int32_t>(at);
}

} // namespace

const TypeDescriptor &AnalyRecType()
{
    static const TypeDescriptorPtr type =
        TypeDescriptor::Record(Size, {{ValuesOffset, TypeDescriptor::DynArray(SampleSize)}});
    return *type;
}

TVoxValue AnalyRecToVox(const TAnalyRec &rec)
{
    QByteArray image(Size, '\0');
    char *p = image.data();
    for (size_t i = 0; i < kHeaderDoubles.size(); ++i)
        std::memcpy(p + 8 * i, &(rec.*kHeaderDoubles[i]), 8);
    PutInt32(p + ModelOffset, rec.Model);
    PutInt32(p + CountOffset, rec.Count);
    PutShortString(p + DeviceNameOffset, rec.DeviceName, TAnalyRec::DeviceNameCapacity);
    PutShortString(p + SetNameOffset, rec.SetName, TAnalyRec::SetNameCapacity);

    const auto *samples = reinterpret_cast<const char *>(rec.Values.data());
    TVoxValue values =
        TVoxValue::Block(QByteArray::fromRawData(samples, static_cast<qsizetype>(rec.Values.size()) * SampleSize));
    return TVoxValue::Record(std::move(image), {std::move(values)});
}

TAnalyRec AnalyRecFromVox(const TVoxValue &value)
{
    // Rejects a header of the wrong size, anything but exactly one item, or a block that is not a
    // whole number of samples.
    if (value.Bytes.size() != Size || value.Items.size() != 1 || value.Items[0].Bytes.size() % SampleSize != 0)
        throw std::invalid_argument("not a TAnalyRec value");
    TAnalyRec rec;
    const char *p = value.Bytes.constData();
    for (size_t i = 0; i < kHeaderDoubles.size(); ++i)
        std::memcpy(&(rec.*kHeaderDoubles[i]), p + 8 * i, 8);
    rec.Model = GetInt32(p + ModelOffset);
    rec.Count = GetInt32(p + CountOffset);
    rec.DeviceName = GetShortString(p + DeviceNameOffset, TAnalyRec::DeviceNameCapacity);
    rec.SetName = GetShortString(p + SetNameOffset, TAnalyRec::SetNameCapacity);

    const QByteArray &block = value.Items[0].Bytes;
    // The sample count follows from the block size: 480 bytes give 10 samples of 48 bytes.
    rec.Values.resize(static_cast<size_t>(block.size() / SampleSize));
    if (!block.isEmpty())
        std::memcpy(rec.Values.data(), block.constData(), block.size());
    return rec;
}
