#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

#include <algorithm>
#include <cstring>

namespace kinevra
{
namespace
{
struct KindCounts
{
    uint32_t positions = 0, quaternions = 0, scales = 0, floats = 0, ints = 0, bools = 0;
    uint32_t Masked() const { return positions + quaternions + scales + floats + ints; }
};

KindCounts CountKinds(const ValueArrayConstant& constant)
{
    KindCounts counts;
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        switch (constant.m_ValueArray[i].m_Type)
        {
        case kPositionType:
            ++counts.positions;
            break;
        case kQuaternionType:
            ++counts.quaternions;
            break;
        case kScaleType:
            ++counts.scales;
            break;
        case kFloatType:
            ++counts.floats;
            break;
        case kInt32Type:
            ++counts.ints;
            break;
        case kBoolType:
        case kTriggerType:
            ++counts.bools;
            break;
        default:
            break;
        }
    }
    return counts;
}

template <typename T>
T* Take(memory::InPlaceAllocator& block, uint32_t count)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(block.Allocate(sizeof(T) * count, alignof(T)));
}

template <typename T>
void Fill(T* values, uint32_t count, const T& value)
{
    for (uint32_t i = 0; i < count; ++i)
        values[i] = value;
}

ValueArrayConstant* NewConstant(uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewRecords<ValueArrayConstant>(allocator, 1);
    if (constant == nullptr)
        return nullptr;
    ValueConstant* entries = NewRecords<ValueConstant>(allocator, count);
    if (count != 0 && entries == nullptr)
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    constant->m_Count = count;
    constant->m_ValueArray = entries;
    return constant;
}

template <typename T>
void CopyFirst(const OffsetPtr<T>& source, uint32_t sourceCount, const OffsetPtr<T>& destination,
               uint32_t destinationCount)
{
    const uint32_t count = std::min(sourceCount, destinationCount);
    if (count != 0)
        std::memcpy(destination.Get(), source.Get(), sizeof(T) * count);
}

template <typename T>
void CopyWhere(const OffsetPtr<T>& source, const OffsetPtr<T>& destination, const OffsetPtr<bool>& mask,
               uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            destination[i] = source[i];
}

// Applies op to the entries of the five masked kinds, bounded by the destination's counts.
template <typename Op>
void ForEachKind(const ValueArrayMask* source, ValueArrayMask& destination, Op op)
{
    op(source ? &source->m_PositionValues : nullptr, destination.m_PositionValues,
       destination.m_PositionCount);
    op(source ? &source->m_QuaternionValues : nullptr, destination.m_QuaternionValues,
       destination.m_QuaternionCount);
    op(source ? &source->m_ScaleValues : nullptr, destination.m_ScaleValues, destination.m_ScaleCount);
    op(source ? &source->m_FloatValues : nullptr, destination.m_FloatValues, destination.m_FloatCount);
    op(source ? &source->m_IntValues : nullptr, destination.m_IntValues, destination.m_IntCount);
}

void SetEntries(const OffsetPtr<bool>& entries, uint32_t count, bool value)
{
    for (uint32_t i = 0; i < count; ++i)
        entries[i] = value;
}

// Copies one value of the given type code between typed arrays.
void CopyOneValue(uint32_t type, const ValueArray& source, uint32_t from, ValueArray& destination,
                  uint32_t to)
{
    switch (type)
    {
    case kFloatType:
        destination.m_FloatValues[to] = source.m_FloatValues[from];
        break;
    case kInt32Type:
        destination.m_IntValues[to] = source.m_IntValues[from];
        break;
    case kBoolType:
    case kTriggerType:
        destination.m_BoolValues[to] = source.m_BoolValues[from];
        break;
    case kPositionType:
        destination.m_PositionValues[to] = source.m_PositionValues[from];
        break;
    case kQuaternionType:
        destination.m_QuaternionValues[to] = source.m_QuaternionValues[from];
        break;
    case kScaleType:
        destination.m_ScaleValues[to] = source.m_ScaleValues[from];
        break;
    default:
        break;
    }
}

void CopyMappedValue(const ValueArrayConstant& sourceConstant, const ValueArray& source, int32_t sourceIndex,
                     const ValueArrayConstant& destinationConstant, ValueArray& destination,
                     int32_t destinationIndex)
{
    if (sourceIndex == -1 || destinationIndex == -1)
        return;
    const ValueConstant& s = sourceConstant.m_ValueArray[sourceIndex];
    const ValueConstant& d = destinationConstant.m_ValueArray[destinationIndex];
    if (s.m_Type != d.m_Type)
        return;
    CopyOneValue(s.m_Type, source, s.m_Index, destination, d.m_Index);
}
} // namespace

ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewConstant(count, allocator);
    if (constant == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        constant->m_ValueArray[i] = ValueConstant{0, type, i};
    return constant;
}

ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                            memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewConstant(count, allocator);
    // Entries past the source's own stay default: nothing is read beyond its array.
    const uint32_t copied = std::min(count, source.m_Count);
    if (constant != nullptr && copied != 0)
        std::memcpy(constant->m_ValueArray.Get(), source.m_ValueArray.Get(), sizeof(ValueConstant) * copied);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_ValueArray.Get());
    allocator.Deallocate(constant);
}

size_t ValueArrayBlockSize(const ValueArrayConstant& constant)
{
    const KindCounts c = CountKinds(constant);
    return sizeof(ValueArray) + 16u * (size_t(c.positions) + c.quaternions + c.scales) +
           4u * (size_t(c.floats) + c.ints) + c.bools;
}

size_t FloatValueArrayBlockSize(const ValueArrayConstant& constant)
{
    return sizeof(ValueArray) + 4u * size_t(CountKinds(constant).floats);
}

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const KindCounts c = CountKinds(constant);
    const size_t size = ValueArrayBlockSize(constant);
    void* memory = allocator.Allocate(size, 64);
    if (memory == nullptr)
        return nullptr;
    memory::InPlaceAllocator block(memory, size);
    ValueArray* values = new (block.Allocate(sizeof(ValueArray), alignof(ValueArray))) ValueArray();
    values->m_PositionCount = c.positions;
    values->m_PositionValues = Take<float3>(block, c.positions);
    values->m_QuaternionCount = c.quaternions;
    values->m_QuaternionValues = Take<float4>(block, c.quaternions);
    values->m_ScaleCount = c.scales;
    values->m_ScaleValues = Take<float3>(block, c.scales);
    values->m_FloatCount = c.floats;
    values->m_FloatValues = Take<float>(block, c.floats);
    values->m_IntCount = c.ints;
    values->m_IntValues = Take<int32_t>(block, c.ints);
    values->m_BoolCount = c.bools;
    values->m_BoolValues = Take<bool>(block, c.bools);
    Fill(values->m_PositionValues.Get(), c.positions, float3(0, 0, 0, 0));
    Fill(values->m_QuaternionValues.Get(), c.quaternions, float4(0, 0, 0, 1));
    Fill(values->m_ScaleValues.Get(), c.scales, float3(1, 1, 1, 0));
    Fill(values->m_FloatValues.Get(), c.floats, 0.0f);
    Fill(values->m_IntValues.Get(), c.ints, int32_t(0));
    Fill(values->m_BoolValues.Get(), c.bools, false);
    return values;
}

ValueArray* CreateFloatValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const uint32_t floats = CountKinds(constant).floats;
    const size_t size = FloatValueArrayBlockSize(constant);
    void* memory = allocator.Allocate(size, 64);
    if (memory == nullptr)
        return nullptr;
    memory::InPlaceAllocator block(memory, size);
    ValueArray* values = new (block.Allocate(sizeof(ValueArray), alignof(ValueArray))) ValueArray();
    values->m_FloatCount = floats;
    values->m_FloatValues = Take<float>(block, floats);
    Fill(values->m_FloatValues.Get(), floats, 0.0f);
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values != nullptr)
        allocator.Deallocate(values);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const KindCounts c = CountKinds(constant);
    ValueArrayMask* mask = NewRecords<ValueArrayMask>(allocator, 1);
    if (mask == nullptr)
        return nullptr;
    const uint32_t total = c.Masked();
    bool* entries = nullptr;
    if (total != 0)
    {
        entries = static_cast<bool*>(allocator.Allocate(total, 1));
        if (entries == nullptr)
        {
            allocator.Deallocate(mask);
            return nullptr;
        }
        std::memset(entries, 0, total);
    }
    // The position pointer always holds the block's start, even with no positions: destroy frees through it.
    mask->m_PositionCount = c.positions;
    mask->m_PositionValues = entries;
    mask->m_QuaternionCount = c.quaternions;
    mask->m_QuaternionValues = c.quaternions ? entries + c.positions : nullptr;
    mask->m_ScaleCount = c.scales;
    mask->m_ScaleValues = c.scales ? entries + c.positions + c.quaternions : nullptr;
    mask->m_FloatCount = c.floats;
    mask->m_FloatValues = c.floats ? entries + c.positions + c.quaternions + c.scales : nullptr;
    mask->m_IntCount = c.ints;
    mask->m_IntValues = c.ints ? entries + c.positions + c.quaternions + c.scales + c.floats : nullptr;
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    allocator.Deallocate(mask->m_PositionValues.Get());
    allocator.Deallocate(mask);
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    const KindCounts c = CountKinds(constant);
    ValueArrayWeight* weights = NewRecords<ValueArrayWeight>(allocator, 1);
    if (weights == nullptr)
        return nullptr;
    const uint32_t total = c.Masked();
    float* block = nullptr;
    if (total != 0)
    {
        block = static_cast<float*>(allocator.Allocate(sizeof(float) * total, alignof(float)));
        if (block == nullptr)
        {
            allocator.Deallocate(weights);
            return nullptr;
        }
    }
    // Block order: positions, quaternions, scales, floats, ints; the record keeps ints before floats.
    weights->m_PositionCount = c.positions;
    weights->m_PositionValues = block;
    weights->m_QuaternionCount = c.quaternions;
    weights->m_QuaternionValues = c.quaternions ? block + c.positions : nullptr;
    weights->m_ScaleCount = c.scales;
    weights->m_ScaleValues = c.scales ? block + c.positions + c.quaternions : nullptr;
    weights->m_FloatCount = c.floats;
    weights->m_FloatValues = c.floats ? block + c.positions + c.quaternions + c.scales : nullptr;
    weights->m_IntCount = c.ints;
    weights->m_IntValues = c.ints ? block + c.positions + c.quaternions + c.scales + c.floats : nullptr;
    ClearValueArrayWeight(*weights);
    return weights;
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator)
{
    if (weights == nullptr)
        return;
    allocator.Deallocate(weights->m_PositionValues.Get());
    allocator.Deallocate(weights);
}

void ClearValueArrayWeight(ValueArrayWeight& weights)
{
    Fill(weights.m_PositionValues.Get(), weights.m_PositionCount, 0.0f);
    Fill(weights.m_QuaternionValues.Get(), weights.m_QuaternionCount, 0.0f);
    Fill(weights.m_ScaleValues.Get(), weights.m_ScaleCount, 0.0f);
    Fill(weights.m_IntValues.Get(), weights.m_IntCount, 0.0f);
    Fill(weights.m_FloatValues.Get(), weights.m_FloatCount, 0.0f);
}

void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopyFirst(source.m_PositionValues, source.m_PositionCount, destination.m_PositionValues,
              destination.m_PositionCount);
    CopyFirst(source.m_QuaternionValues, source.m_QuaternionCount, destination.m_QuaternionValues,
              destination.m_QuaternionCount);
    CopyFirst(source.m_ScaleValues, source.m_ScaleCount, destination.m_ScaleValues, destination.m_ScaleCount);
    CopyFirst(source.m_FloatValues, source.m_FloatCount, destination.m_FloatValues, destination.m_FloatCount);
    CopyFirst(source.m_IntValues, source.m_IntCount, destination.m_IntValues, destination.m_IntCount);
    CopyFirst(source.m_BoolValues, source.m_BoolCount, destination.m_BoolValues, destination.m_BoolCount);
}

void ValueArrayCopyFloats(const ValueArray& source, ValueArray& destination)
{
    CopyFirst(source.m_FloatValues, source.m_FloatCount, destination.m_FloatValues, destination.m_FloatCount);
}

void ValueArrayCopyMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyWhere(source.m_PositionValues, destination.m_PositionValues, mask.m_PositionValues,
              destination.m_PositionCount);
    CopyWhere(source.m_QuaternionValues, destination.m_QuaternionValues, mask.m_QuaternionValues,
              destination.m_QuaternionCount);
    CopyWhere(source.m_ScaleValues, destination.m_ScaleValues, mask.m_ScaleValues, destination.m_ScaleCount);
    CopyWhere(source.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues, destination.m_FloatCount);
    CopyWhere(source.m_IntValues, destination.m_IntValues, mask.m_IntValues, destination.m_IntCount);
}

void ValueArrayCopyFloatsMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyWhere(source.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues, destination.m_FloatCount);
}

void CopyValuesByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                     const ValueArrayConstant& destinationConstant, ValueArray& destination,
                     const int32_t* map)
{
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
        CopyMappedValue(sourceConstant, source, map[i], destinationConstant, destination,
                        static_cast<int32_t>(i));
}

void CopyValuesByReverseMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                            const ValueArrayConstant& destinationConstant, ValueArray& destination,
                            const int32_t* map)
{
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
        CopyMappedValue(sourceConstant, source, static_cast<int32_t>(i), destinationConstant, destination,
                        map[i]);
}

void CopyTransformValues(int32_t position, int32_t quaternion, int32_t scale, const ValueArray& source,
                         ValueArray& destination)
{
    if (position != -1)
        destination.m_PositionValues[position] = source.m_PositionValues[position];
    if (quaternion != -1)
        destination.m_QuaternionValues[quaternion] = source.m_QuaternionValues[quaternion];
    if (scale != -1)
        destination.m_ScaleValues[scale] = source.m_ScaleValues[scale];
}

void SetValueArrayMask(ValueArrayMask& mask, bool value)
{
    ForEachKind(nullptr, mask,
                [value](const OffsetPtr<bool>*, const OffsetPtr<bool>& d, uint32_t n)
                { SetEntries(d, n, value); });
}

void ClearValueArrayMask(ValueArrayMask& mask)
{
    SetValueArrayMask(mask, false);
}

void SetFloatMask(ValueArrayMask& mask, bool value)
{
    SetEntries(mask.m_FloatValues, mask.m_FloatCount, value);
}

void ClearFloatMask(ValueArrayMask& mask)
{
    SetFloatMask(mask, false);
}

void CopyValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    ForEachKind(&source, destination,
                [](const OffsetPtr<bool>* s, const OffsetPtr<bool>& d, uint32_t n)
                {
                    for (uint32_t i = 0; i < n; ++i)
                        d[i] = (*s)[i];
                });
}

void CopyFloatMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        destination.m_FloatValues[i] = source.m_FloatValues[i];
}

void OrValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    ForEachKind(&source, destination,
                [](const OffsetPtr<bool>* s, const OffsetPtr<bool>& d, uint32_t n)
                {
                    for (uint32_t i = 0; i < n; ++i)
                        d[i] = d[i] || (*s)[i];
                });
}

void OrFloatMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
        destination.m_FloatValues[i] = destination.m_FloatValues[i] || source.m_FloatValues[i];
}

void AndValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    ForEachKind(&source, destination,
                [](const OffsetPtr<bool>* s, const OffsetPtr<bool>& d, uint32_t n)
                {
                    for (uint32_t i = 0; i < n; ++i)
                        d[i] = d[i] && (*s)[i];
                });
}

void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachKind(nullptr, mask,
                [](const OffsetPtr<bool>*, const OffsetPtr<bool>& d, uint32_t n)
                {
                    for (uint32_t i = 0; i < n; ++i)
                        d[i] = !d[i];
                });
}

void SetTransformMask(int32_t position, int32_t quaternion, int32_t scale, ValueArrayMask& mask, bool value)
{
    if (position != -1)
        mask.m_PositionValues[position] = value;
    if (quaternion != -1)
        mask.m_QuaternionValues[quaternion] = value;
    if (scale != -1)
        mask.m_ScaleValues[scale] = value;
}

void ClearTransformMask(int32_t position, int32_t quaternion, int32_t scale, ValueArrayMask& mask)
{
    SetTransformMask(position, quaternion, scale, mask, false);
}

void CopyTransformMask(int32_t position, int32_t quaternion, int32_t scale, const ValueArrayMask& source,
                       ValueArrayMask& destination)
{
    if (position != -1)
        destination.m_PositionValues[position] = source.m_PositionValues[position];
    if (quaternion != -1)
        destination.m_QuaternionValues[quaternion] = source.m_QuaternionValues[quaternion];
    if (scale != -1)
        destination.m_ScaleValues[scale] = source.m_ScaleValues[scale];
}
} // namespace kinevra
