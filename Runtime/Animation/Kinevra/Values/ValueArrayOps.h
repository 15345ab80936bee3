#pragma once

#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

// Creating, copying and masking value arrays. Copies and mask operations never resize their destination
// and stop at the smaller count; indices of -1 in transform triples and maps are skipped. Every destroy
// ignores null.
namespace kinevra
{
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                            memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);

// One block: header, then positions, quaternions, scales, floats, ints, bools.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
// One block holding only the constant's floats.
ValueArray* CreateFloatValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);
void ClearValueArrayWeight(ValueArrayWeight& weights);

// Block sizes the creators allocate, for a constant.
size_t ValueArrayBlockSize(const ValueArrayConstant& constant);
size_t FloatValueArrayBlockSize(const ValueArrayConstant& constant);

void ValueArrayCopy(const ValueArray& source, ValueArray& destination);
void ValueArrayCopyFloats(const ValueArray& source, ValueArray& destination);
// Bools are never masked, so never copied here.
void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
void ValueArrayCopyFloatsMasked(const ValueArray& source, ValueArray& destination,
                                const ValueArrayMask& mask);
// map: one source value index (or -1) per destination value; values of differing type codes are skipped.
void CopyValuesByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                     const ValueArrayConstant& destinationConstant, ValueArray& destination,
                     const int32_t* map);
// map: one destination value index (or -1) per source value.
void CopyValuesByReverseMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                            const ValueArrayConstant& destinationConstant, ValueArray& destination,
                            const int32_t* map);
void CopyTransformValues(int32_t position, int32_t quaternion, int32_t scale, const ValueArray& source,
                         ValueArray& destination);

void SetValueArrayMask(ValueArrayMask& mask, bool value);
void ClearValueArrayMask(ValueArrayMask& mask);
void SetFloatMask(ValueArrayMask& mask, bool value);
void ClearFloatMask(ValueArrayMask& mask);
void CopyValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void CopyFloatMask(const ValueArrayMask& source, ValueArrayMask& destination);
void OrValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void OrFloatMask(const ValueArrayMask& source, ValueArrayMask& destination);
void AndValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination);
void InvertValueArrayMask(ValueArrayMask& mask);
void SetTransformMask(int32_t position, int32_t quaternion, int32_t scale, ValueArrayMask& mask, bool value);
void ClearTransformMask(int32_t position, int32_t quaternion, int32_t scale, ValueArrayMask& mask);
void CopyTransformMask(int32_t position, int32_t quaternion, int32_t scale, const ValueArrayMask& source,
                       ValueArrayMask& destination);
} // namespace kinevra
