#pragma once

#include "uVoxDynamic.h"
#include "uZR907PubFunc.h"

// TAnalyRec in the form the log files store: the classic 192-byte record whose only managed
// field is the dynamic array of 48-byte samples at offset 136. This is the one place that
// knows the layout; everything else goes through these functions.
//
//   0   15 doubles MaxC ... AvgF        120 StartTime     128 EndTime
//   136 Values (reference)              140 Model (int32) 144 Count (int32)
//   148 DeviceName (length byte + 10)   159 SetName (length byte + 30)   190 alignment (2)
namespace AnalyRecLayout {
constexpr int Size = 192;
constexpr int ValuesOffset = 136;
constexpr int ModelOffset = 140;
constexpr int CountOffset = 144;
constexpr int DeviceNameOffset = 148;
constexpr int SetNameOffset = 159;
constexpr int SampleSize = static_cast<int>(sizeof(TAnalyValueRec));
} // namespace AnalyRecLayout

const TypeDescriptor &AnalyRecType();

// The record as a serialiser value. Bytes without meaning (the reference slot, the unused
// string bytes, the alignment) are zero; names longer than their capacity are cut. The samples
// are not copied: the value refers to `rec`'s array and must not outlive it or see it change.
TVoxValue AnalyRecToVox(const TAnalyRec &rec);

// Back from a value read with AnalyRecType(). A stored string length above the capacity is
// taken as the capacity (the bytes beyond it belong to the next field).
TAnalyRec AnalyRecFromVox(const TVoxValue &value);
