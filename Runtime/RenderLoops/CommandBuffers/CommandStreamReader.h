#pragma once

#include <cstdint>
#include <cstring>

// Bounds-checked sequential reads over a command stream. A read that would pass the end fails, and so
// does every read after it, so a record is read in full and checked once.
class CommandStreamReader
{
public:
    CommandStreamReader(const uint8_t* data, uint32_t size) : m_Data(data), m_Size(size) {}

    uint32_t GetOffset() const { return m_Offset; }
    bool AtEnd() const { return m_Offset >= m_Size; }
    bool Ok() const { return m_Ok; }
    void Fail() { m_Ok = false; }
    uint32_t Remaining() const { return m_Ok && m_Offset < m_Size ? m_Size - m_Offset : 0; }

    // Records start at the next 4-byte boundary; false when no record starts before the end.
    bool BeginRecord()
    {
        const uint64_t aligned = (uint64_t(m_Offset) + 3u) & ~uint64_t(3u);
        if (!m_Ok || aligned >= m_Size)
            return false;
        m_Offset = uint32_t(aligned);
        return true;
    }

    int32_t Int32() { return Read<int32_t>(4); }
    uint32_t UInt32() { return Read<uint32_t>(4); }
    float Float() { return Read<float>(4); }
    int16_t Int16() { return Read<int16_t>(2); }
    uint8_t Byte() { return Read<uint8_t>(1); }
    void* Pointer() { return Read<void*>(8); }
    // Copies count 32-bit values (floats, matrices) out of the stream.
    bool Words(void* out, uint32_t count)
    {
        Align(4);
        if (!Fits(uint64_t(count) * 4u))
            return false;
        std::memcpy(out, m_Data + m_Offset, size_t(count) * 4u);
        m_Offset += count * 4u;
        return true;
    }
    // Points at count bytes in place and skips them; null when they do not fit.
    const uint8_t* Bytes(uint32_t count)
    {
        if (!Fits(count))
            return nullptr;
        const uint8_t* at = m_Data + m_Offset;
        m_Offset += count;
        return at;
    }
    // Like Bytes, 4-byte aligned, for arrays of 32-bit values.
    const uint8_t* AlignedBytes(uint64_t count)
    {
        Align(4);
        if (!Fits(count))
            return nullptr;
        const uint8_t* at = m_Data + m_Offset;
        m_Offset += uint32_t(count);
        return at;
    }

private:
    void Align(uint32_t alignment)
    {
        const uint64_t aligned = (uint64_t(m_Offset) + alignment - 1) & ~uint64_t(alignment - 1);
        if (aligned > m_Size)
            m_Ok = false;
        else
            m_Offset = uint32_t(aligned);
    }
    bool Fits(uint64_t count)
    {
        if (!m_Ok || count > uint64_t(m_Size - m_Offset))
            m_Ok = false;
        return m_Ok;
    }
    template <class T>
    T Read(uint32_t alignment)
    {
        T value{};
        Align(alignment);
        if (!Fits(sizeof(T)))
            return value;
        std::memcpy(&value, m_Data + m_Offset, sizeof(T));
        m_Offset += uint32_t(sizeof(T));
        return value;
    }

    const uint8_t* m_Data;
    uint32_t m_Size;
    uint32_t m_Offset = 0;
    bool m_Ok = true;
};
