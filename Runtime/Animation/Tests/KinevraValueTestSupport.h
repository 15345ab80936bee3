#pragma once

#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"

#include <initializer_list>

namespace kinevra_test
{
using namespace kinevra;

// A constant with one value per type code, each indexed within its own typed array.
inline ValueArrayConstant* MakeValueConstant(std::initializer_list<uint32_t> types,
                                             memory::Allocator& allocator)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kLastType, uint32_t(types.size()), allocator);
    uint32_t next[kLastType + 1] = {};
    uint32_t i = 0;
    for (uint32_t type : types)
    {
        const uint32_t slot = type == kTriggerType ? kBoolType : type;
        constant->m_ValueArray[i] = ValueConstant{1000 + i, type, slot <= kLastType ? next[slot]++ : 0};
        ++i;
    }
    return constant;
}

// Value arrays, masks and weights over one constant: two positions, two quaternions, one scale, two
// floats, two ints and one bool.
struct ValueFixture
{
    CountingAllocator allocator;
    ValueArrayConstant* constant =
        MakeValueConstant({kPositionType, kPositionType, kQuaternionType, kQuaternionType, kScaleType,
                           kFloatType, kFloatType, kInt32Type, kInt32Type, kBoolType},
                          allocator);
    ValueArray* NewValues() { return CreateValueArray(*constant, allocator); }
    ValueArrayMask* NewMask(bool value)
    {
        ValueArrayMask* mask = CreateValueArrayMask(*constant, allocator);
        SetValueArrayMask(*mask, value);
        return mask;
    }
    ValueArrayWeight* NewWeights() { return CreateValueArrayWeight(*constant, allocator); }
};
} // namespace kinevra_test
