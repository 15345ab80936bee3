/*
 * Packs values into a byte buffer bit by bit and reads them back in the order they were written.
 * Writes append at m_BitsUsed while reads advance m_ReadOffset, so the two positions move
 * independently over the same m_Data. The stream holds no type or length marks, so a reader must
 * ask for the same widths in the same order as the writer. The public reads check the bits left
 * before moving, so a failed read consumes nothing.
 */
#include "Platform/RakNet/BitStream.h"

#include <cstring>

namespace RakNet
{
BitStream::BitStream() : m_Data(kMemNetwork)
{
}

BitStream::BitStream(const uint8_t* data, size_t size) : m_Data(kMemNetwork)
{
    m_Data.assign(data, data + size);
    m_BitsUsed = size * 8;
}

void BitStream::Reset()
{
    // Both positions must return to zero with the buffer, because writes use m_BitsUsed to pick
    // the stored byte.
    m_Data.clear();
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

// Has no bounds check, so callers first make sure a bit is left. At offset 10 it takes byte 1 and
// shifts by 5, giving that byte's third highest bit.
bool BitStream::ReadBit()
{
    bool bit = (m_Data[m_ReadOffset / 8] >> (7 - m_ReadOffset % 8)) & 1u;
    ++m_ReadOffset;
    return bit;
}

void BitStream::IgnoreBits(size_t count)
{
    // Comparing with the unread count first keeps the sum from overflowing, and an oversized skip
    // stops at the end.
    m_ReadOffset = count > GetNumberOfUnreadBits() ? m_BitsUsed : m_ReadOffset + count;
}

void BitStream::WriteBits(const uint8_t* input, size_t bitCount, bool rightAligned)
{
    for (size_t byte = 0; byte * 8 < bitCount; ++byte)
    {
        size_t bits = bitCount - byte * 8 >= 8 ? 8 : bitCount - byte * 8;
        if (bits == 8)
        {
            WriteByte(input[byte]);
            continue;
        }
        // For a 3-bit tail, right-aligned input sends bits 2, 1, 0 and left-aligned input sends
        // bits 7, 6, 5.
        int first = rightAligned ? int(bits) - 1 : 7;
        for (size_t i = 0; i < bits; ++i)
            WriteBit((input[byte] >> (first - int(i))) & 1u);
    }
}

bool BitStream::ReadBits(uint8_t* output, size_t bitCount, bool rightAligned)
{
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    for (size_t byte = 0; byte * 8 < bitCount; ++byte)
    {
        size_t bits = bitCount - byte * 8 >= 8 ? 8 : bitCount - byte * 8;
        uint8_t value = 0;
        for (size_t i = 0; i < bits; ++i)
            value = uint8_t((value << 1) | (ReadBit() ? 1u : 0u));
        // A tail of 101 is stored as 0x05 when right-aligned and as 0xA0 otherwise.
        output[byte] = rightAligned ? value : uint8_t(value << (8 - bits));
    }
    return true;
}

// Typed values travel big-endian: the little-endian bytes reversed, 8 bits each.
void BitStream::WriteTyped(const uint8_t* littleEndian, size_t size)
{
    // The test runs before the decrement takes effect, so the unsigned index ends cleanly at 0.
    // For 0x1234 the bytes are 0x34, 0x12 and 0x12 goes out first.
    for (size_t i = size; i-- > 0;)
        WriteByte(littleEndian[i]);
}

bool BitStream::ReadTyped(uint8_t* littleEndian, size_t size)
{
    if (size * 8 > GetNumberOfUnreadBits())
        return false;
    // The size check above covers the whole value, so these results need no test.
    for (size_t i = size; i-- > 0;)
        ReadBits(&littleEndian[i], 8);
    return true;
}

void BitStream::Write(uint8_t value)
{
    WriteTyped(&value, 1);
}

void BitStream::Write(uint16_t value)
{
    uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteTyped(bytes, 2);
}

void BitStream::Write(uint64_t value)
{
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
    WriteTyped(bytes, 8);
}

void BitStream::WriteBytes(const void* data, size_t size)
{
    WriteBits(static_cast<const uint8_t*>(data), size * 8);
}

bool BitStream::Read(bool& value)
{
    if (GetNumberOfUnreadBits() < 1)
        return false;
    value = ReadBit();
    return true;
}

bool BitStream::Read(uint8_t& value)
{
    return ReadTyped(&value, 1);
}

bool BitStream::Read(int8_t& value)
{
    uint8_t bits;
    if (!Read(bits))
        return false;
    value = int8_t(bits);
    return true;
}

bool BitStream::Read(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadTyped(bytes, 2))
        return false;
    value = uint16_t(bytes[0] | (bytes[1] << 8));
    return true;
}

bool BitStream::Read(int16_t& value)
{
    uint16_t bits;
    if (!Read(bits))
        return false;
    value = int16_t(bits);
    return true;
}

bool BitStream::Read(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadTyped(bytes, 4))
        return false;
    value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return true;
}

bool BitStream::Read(int32_t& value)
{
    uint32_t bits;
    if (!Read(bits))
        return false;
    value = int32_t(bits);
    return true;
}

bool BitStream::Read(uint64_t& value)
{
    uint8_t bytes[8];
    if (!ReadTyped(bytes, 8))
        return false;
    value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return true;
}

bool BitStream::Read(float& value)
{
    uint32_t bits;
    if (!Read(bits))
        return false;
    std::memcpy(&value, &bits, sizeof(bits));
    return true;
}

bool BitStream::ReadBytes(void* data, size_t size)
{
    // Dividing avoids overflow in size * 8; 23 unread bits are enough for 2 bytes, not 3.
    if (size > GetNumberOfUnreadBits() / 8)
        return false;
    return ReadBits(static_cast<uint8_t*>(data), size * 8);
}

// bitCount must lie between 0 and 32, as only four bytes are prepared. Writing 0x1AB in 9 bits
// sends 0xAB, then a single 1.
void BitStream::WriteField(uint32_t value, int bitCount)
{
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
    WriteBits(bytes, size_t(bitCount), true);
}

bool BitStream::ReadField(uint32_t& value, int bitCount)
{
    // ReadBits fills only the bytes the field reaches, so the zeros supply the upper part of the
    // value.
    uint8_t bytes[4] = {};
    if (!ReadBits(bytes, size_t(bitCount), true))
        return false;
    value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

void BitStream::WriteSystemAddress(uint32_t addressNetworkOrder, uint16_t port)
{
    // The address travels with its bits inverted: a first octet of 10 goes out as 245. Copying the
    // bytes in memory order keeps network order on any host.
    uint32_t complemented = ~addressNetworkOrder;
    uint8_t bytes[4];
    std::memcpy(bytes, &complemented, sizeof(bytes));
    WriteBits(bytes, 32);
    Write(port);
}

bool BitStream::ReadSystemAddress(uint32_t& addressNetworkOrder, uint16_t& port)
{
    // Checking 32 address bits plus 16 port bits together means neither output changes when the
    // port is cut off.
    if (GetNumberOfUnreadBits() < 48)
        return false;
    uint8_t bytes[4];
    ReadBits(bytes, 32);
    uint32_t complemented;
    std::memcpy(&complemented, bytes, sizeof(bytes));
    addressNetworkOrder = ~complemented;
    return Read(port);
}
} // namespace RakNet
