#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

#include <cstdint>

// The bit stream a network view's state is serialised through: written when sending, read when
// receiving, each serialise call handling one value in both directions. Values go most significant bit
// first; a read past the end leaves the value as it was and clears the ok flag. Delta compression
// against a previous state comes with the state synchronisation.
class NetworkBitStream
{
public:
    // A writing stream, empty.
    NetworkBitStream();
    // A reading stream over a copy of the bytes.
    NetworkBitStream(const uint8_t* data, size_t size);

    bool IsReading() const { return m_Reading; }
    bool IsDeltaCompressed() const { return false; }
    bool IsOk() const { return m_Ok; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }

    void Serialize(bool& value);
    void Serialize(uint8_t& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    // Without a previous state every value counts as changed, whatever the largest difference.
    void Serialize(float& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    // A 32-bit length, then the bytes.
    void Serialize(core::string& value);

private:
    void WriteBits(uint32_t value, int count);
    bool ReadBits(uint32_t& value, int count);

    dynamic_array<uint8_t> m_Data;
    size_t m_BitPosition = 0;
    bool m_Reading;
    bool m_Ok = true;
};
