#pragma once

// Stands in for RakNet's bit stream: bits most significant first within each byte, typed values in
// big-endian byte order, bit fields right-aligned over the value's little-endian bytes.

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace RakNet
{
class BitStream
{
public:
    // An empty stream for writing.
    BitStream();
    // A stream over a copy of the bytes, read from its first bit.
    BitStream(const uint8_t* data, size_t size);

    // Raw bits from input, most significant bit of each byte first. With rightAligned the last byte
    // contributes its low (bitCount mod 8) bits, else its high ones.
    void WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned = true);
    bool ReadBits(uint8_t* output, size_t bitCount, bool rightAligned = true);

    void Write(bool value) { WriteBit(value); }
    void Write(uint8_t value);
    void Write(int8_t value) { Write(uint8_t(value)); }
    void Write(uint16_t value);
    void Write(int16_t value) { Write(uint16_t(value)); }
    void Write(uint32_t value)
    {
        WriteByte(uint8_t(value >> 24));
        WriteByte(uint8_t(value >> 16));
        WriteByte(uint8_t(value >> 8));
        WriteByte(uint8_t(value));
    }
    void Write(int32_t value) { Write(uint32_t(value)); }
    void Write(uint64_t value);
    void Write(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        Write(bits);
    }
    void WriteBytes(const void* data, size_t size);

    // Each read leaves the value untouched and answers false when fewer bits are left than it needs.
    bool Read(bool& value);
    bool Read(uint8_t& value);
    bool Read(int8_t& value);
    bool Read(uint16_t& value);
    bool Read(int16_t& value);
    bool Read(uint32_t& value);
    bool Read(int32_t& value);
    bool Read(uint64_t& value);
    bool Read(float& value);
    bool ReadBytes(void* data, size_t size);

    // The low bitCount bits of value as a field: the whole low bytes first, then the rest of the last.
    void WriteField(uint32_t value, int bitCount);
    bool ReadField(uint32_t& value, int bitCount);

    // An IPv4 address in network byte order and a port.
    void WriteSystemAddress(uint32_t addressNetworkOrder, uint16_t port);
    bool ReadSystemAddress(uint32_t& addressNetworkOrder, uint16_t& port);

    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    size_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
    void SetReadOffset(size_t bit) { m_ReadOffset = bit < m_BitsUsed ? bit : m_BitsUsed; }
    void IgnoreBits(size_t count);
    const uint8_t* GetData() const { return m_Data.data(); }
    void Reset();

private:
    void WriteBit(bool bit)
    {
        if (m_BitsUsed % 8 == 0)
            m_Data.push_back(0);
        if (bit)
            m_Data[m_BitsUsed / 8] |= uint8_t(0x80u >> (m_BitsUsed % 8));
        ++m_BitsUsed;
    }
    // A whole byte lands across at most two stored bytes; the stored bytes always end at the last bit.
    void WriteByte(uint8_t value)
    {
        const size_t offset = m_BitsUsed % 8;
        if (offset == 0)
            m_Data.push_back(value);
        else
        {
            m_Data[m_BitsUsed / 8] |= uint8_t(value >> offset);
            m_Data.push_back(uint8_t(value << (8 - offset)));
        }
        m_BitsUsed += 8;
    }
    bool ReadBit();
    void WriteTyped(const uint8_t* littleEndian, size_t size);
    bool ReadTyped(uint8_t* littleEndian, size_t size);

    dynamic_array<uint8_t> m_Data;
    size_t m_BitsUsed = 0;
    size_t m_ReadOffset = 0;
};
} // namespace RakNet
