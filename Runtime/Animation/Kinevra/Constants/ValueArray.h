/*
 * Describes animation values and stores them by type. A ValueArrayConstant lists each value's ID,
 * type and index, and FindValueIndex searches it by ID. ValueArray holds the values themselves in
 * typed arrays, while ValueArrayMask and ValueArrayWeight hold flags and weights in similar
 * arrays. Each array is a count followed by an offset pointer, so these records cannot be copied
 * by assignment and must move together with their arrays.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"
#include "Runtime/Animation/Kinevra/Constants/OffsetPtr.h"

#include <cstddef>
#include <cstdint>

namespace kinevra
{
// The type of one value slot; codes 2 and 5 belong to no array.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    // ValueArray has no array of its own for triggers.
    kTriggerType = 9,
    // Also the default of ValueConstant::m_Type, so an unfilled record does not pass for a float
    // or another stored type.
    kLastType = 10,
};

struct ValueConstant
{
    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr uint64_t kMinStreamedSize = 12;
    uint32_t m_ID = 0;
    uint32_t m_Type = kLastType;
    // Not what FindValueIndex returns: that is the position of the whole record in m_ValueArray.
    uint32_t m_Index = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ValueArrayConstant
{
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The position of the first value with that ID, -1 when there is none.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// The typed value store: floats before ints.
struct ValueArray
{
    static const char* GetTypeString() { return "ValueArray"; }
    uint32_t m_PositionCount = 0;
    OffsetPtr<float3> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float3> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Which values an operation touches; booleans have no mask.
struct ValueArrayMask
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
};

// One weight per value; here the ints come before the floats.
struct ValueArrayWeight
{
    uint32_t m_PositionCount = 0;
    OffsetPtr<float> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float> m_ScaleValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<float> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
};

static_assert(sizeof(ValueConstant) == 12 && sizeof(ValueArrayConstant) == 16, "value constant layout");
// Six pairs of 16 bytes: a 4-byte count is padded to 8 so that the pointer after it is aligned.
static_assert(sizeof(ValueArray) == 96 && alignof(ValueArray) == 8, "ValueArray layout");
static_assert(offsetof(ValueArray, m_FloatCount) == 48 && offsetof(ValueArray, m_IntValues) == 72 &&
                  offsetof(ValueArray, m_BoolValues) == 88,
              "ValueArray layout");
static_assert(sizeof(ValueArrayMask) == 80 && offsetof(ValueArrayMask, m_IntValues) == 72, "mask layout");
// The fourth pair, at 48, is the ints here but the floats in ValueArray and ValueArrayMask, so
// code that walks the records by offset cannot treat them alike.
static_assert(sizeof(ValueArrayWeight) == 80 && offsetof(ValueArrayWeight, m_IntCount) == 48 &&
                  offsetof(ValueArrayWeight, m_FloatValues) == 72,
              "weight layout");
} // namespace kinevra
