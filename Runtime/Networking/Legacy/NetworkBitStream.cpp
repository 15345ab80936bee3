#include "Runtime/Networking/Legacy/NetworkBitStream.h"

#include <cstring>

NetworkBitStream::NetworkBitStream() : m_Data(kMemNetwork), m_Reading(false)
{
}

NetworkBitStream::NetworkBitStream(const uint8_t* data, size_t size) : m_Data(kMemNetwork), m_Reading(true)
{
    m_Data.assign(data, data + size);
}

void NetworkBitStream::WriteBits(uint32_t value, int count)
{
    for (int bit = count - 1; bit >= 0; --bit, ++m_BitPosition)
    {
        if (m_BitPosition / 8 >= m_Data.size())
            m_Data.push_back(0);
        if ((value >> bit) & 1u)
            m_Data[m_BitPosition / 8] |= uint8_t(0x80u >> (m_BitPosition % 8));
    }
}

bool NetworkBitStream::ReadBits(uint32_t& value, int count)
{
    if (m_BitPosition + size_t(count) > m_Data.size() * 8)
    {
        m_Ok = false;
        return false;
    }
    uint32_t read = 0;
    for (int bit = 0; bit < count; ++bit, ++m_BitPosition)
        read = (read << 1) | ((m_Data[m_BitPosition / 8] >> (7 - m_BitPosition % 8)) & 1u);
    value = read;
    return true;
}

void NetworkBitStream::Serialize(bool& value)
{
    uint32_t bit = value ? 1 : 0;
    if (!m_Reading)
        WriteBits(bit, 1);
    else if (ReadBits(bit, 1))
        value = bit != 0;
}

void NetworkBitStream::Serialize(uint8_t& value)
{
    uint32_t bits = value;
    if (!m_Reading)
        WriteBits(bits, 8);
    else if (ReadBits(bits, 8))
        value = uint8_t(bits);
}

void NetworkBitStream::Serialize(int16_t& value)
{
    uint32_t bits = uint16_t(value);
    if (!m_Reading)
        WriteBits(bits, 16);
    else if (ReadBits(bits, 16))
        value = int16_t(uint16_t(bits));
}

void NetworkBitStream::Serialize(int32_t& value)
{
    uint32_t bits = uint32_t(value);
    if (!m_Reading)
        WriteBits(bits, 32);
    else if (ReadBits(bits, 32))
        value = int32_t(bits);
}

void NetworkBitStream::Serialize(float& value, float)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if (!m_Reading)
        WriteBits(bits, 32);
    else if (ReadBits(bits, 32))
        std::memcpy(&value, &bits, sizeof(bits));
}

void NetworkBitStream::Serialize(NetworkViewID& value)
{
    NetworkViewID copy = value;
    Serialize(reinterpret_cast<int32_t&>(copy.levelPrefix));
    Serialize(reinterpret_cast<int32_t&>(copy.id));
    Serialize(reinterpret_cast<int32_t&>(copy.type));
    if (m_Ok)
        value = copy;
}

void NetworkBitStream::Serialize(core::string& value)
{
    if (!m_Reading)
    {
        WriteBits(uint32_t(value.size()), 32);
        for (size_t i = 0; i < value.size(); ++i)
            WriteBits(uint8_t(value[i]), 8);
        return;
    }
    uint32_t length;
    if (!ReadBits(length, 32))
        return;
    // The length is the sender's: nothing longer than the bits that are really there is allocated.
    if (size_t(length) * 8 > m_Data.size() * 8 - m_BitPosition)
    {
        m_Ok = false;
        return;
    }
    core::string read(kMemString);
    read.resize(length);
    for (uint32_t i = 0; i < length; ++i)
    {
        uint32_t byte;
        ReadBits(byte, 8);
        read[i] = char(byte);
    }
    value = std::move(read);
}
