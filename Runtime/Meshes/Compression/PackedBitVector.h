#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

// Values quantised to a few bits each and packed least significant bit first into one byte stream:
// value i of bit size B occupies stream bits i*B .. (i+1)*B-1. Reads past the stored bytes give zero bits.

// Floats mapped linearly onto [start, start + range].
struct PackedBitVectorFloat
{
    DECLARE_SERIALIZE_TYPE("PackedBitVector")

    explicit PackedBitVectorFloat(MemLabelIdentifier label = kMemGeometry) : m_Data(label) {}

    // vectorCount vectors of components floats, read at the byte stride.
    void Pack(const float* values, int components, uint32_t stride, uint32_t vectorCount, int bitSize,
              bool adjustToRange);
    // Vectors of components floats written at the byte stride, from item firstValue; -1 for every vector
    // the stream holds. Gives the vectors written.
    uint32_t Unpack(float* destination, int components, uint32_t stride, uint32_t firstValue,
                    int64_t vectorCount = -1) const;
    // The stored codes of count items from item firstValue (zeros for a constant vector), for callers that
    // map them through a table; Value gives a code's float exactly as Unpack does. The items must exist.
    void UnpackCodes(uint32_t* destination, uint32_t firstValue, uint32_t count) const;
    float Value(uint32_t code) const;
    void Clear();
    // A stored size of at most 32 bits and bytes enough for every item: what unpacking needs of a read.
    bool HoldsItsItems() const;

    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Range);
        TRANSFER(m_Start);
        TRANSFER(m_Data);
        transfer.Align();
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

// Unsigned integers of up to 32 bits.
struct PackedBitVectorInt
{
    DECLARE_SERIALIZE_TYPE("PackedBitVector")

    explicit PackedBitVectorInt(MemLabelIdentifier label = kMemGeometry) : m_Data(label) {}

    void Pack16(const uint16_t* values, uint32_t count);
    void Pack32(const uint32_t* values, uint32_t count);
    // The destination holds m_NumItems values.
    void Unpack16(uint16_t* destination) const;
    void Unpack32(uint32_t* destination) const;
    uint32_t Get(uint32_t index) const;
    void Clear();
    bool HoldsItsItems() const;

    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        transfer.Align();
        TRANSFER(m_BitSize);
        transfer.Align();
    }
};

// Rotations in 32 bits: a 3-bit code names the dropped largest component (plus 4 when negative), the
// other three follow with 9 or 10 bits.
struct PackedBitVectorQuat
{
    DECLARE_SERIALIZE_TYPE("PackedBitVector")

    explicit PackedBitVectorQuat(MemLabelIdentifier label = kMemGeometry) : m_Data(label) {}

    void Pack(const Quaternionf* values, uint32_t count);
    // The destination holds m_NumItems quaternions.
    void Unpack(Quaternionf* destination) const;
    bool HoldsItsItems() const { return m_Data.size() >= uint64_t(m_NumItems) * 4; }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        transfer.Align();
    }
};

// Bytes a stream of count values of bitSize bits takes.
inline uint64_t PackedByteCount(uint64_t count, uint32_t bitSize)
{
    return (count * bitSize + 7) / 8;
}

inline bool PackedBitVectorFloat::HoldsItsItems() const
{
    return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

inline bool PackedBitVectorInt::HoldsItsItems() const
{
    return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

// The number of bits of the largest value (0 for 0).
int CountSignificantBits(uint32_t value);
