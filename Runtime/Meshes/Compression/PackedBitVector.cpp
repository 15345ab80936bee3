#include "Runtime/Meshes/Compression/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Writes values of a fixed bit size one after another into a zero-filled stream.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    void Write(uint32_t value, uint32_t bits)
    {
        uint64_t v = value;
        while (bits != 0)
        {
            const uint32_t shift = uint32_t(m_Position & 7);
            const uint32_t take = std::min<uint32_t>(bits, 8 - shift);
            m_Data[m_Position >> 3] |= uint8_t((v & ((1u << take) - 1)) << shift);
            v >>= take;
            bits -= take;
            m_Position += take;
        }
    }

private:
    uint8_t* m_Data;
    uint64_t m_Position = 0;
};

// Reads a field of up to 32 bits at a stream bit; bits past the stored bytes read as zero.
inline uint32_t ReadBits(const uint8_t* data, uint64_t size, uint64_t bitPosition, uint32_t bits)
{
    const uint64_t byte = bitPosition >> 3;
    const uint32_t shift = uint32_t(bitPosition & 7);
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
    if (byte + 8 <= size)
    {
        uint64_t window;
        std::memcpy(&window, data + byte, 8);
        return uint32_t((window >> shift) & mask);
    }
    uint64_t window = 0;
    for (uint64_t i = 0; i < 8 && byte + i < size; ++i)
        window |= uint64_t(data[byte + i]) << (8 * i);
    return uint32_t((window >> shift) & mask);
}

// Hands count consecutive fields from a stream bit to the sink, reading whole 8-byte windows while they
// lie inside the data and byte by byte after.
template <typename Sink>
inline void ReadFields(const uint8_t* data, uint64_t size, uint64_t position, uint32_t bits, uint64_t count,
                       Sink sink)
{
    if (bits == 0)
    {
        for (uint64_t i = 0; i < count; ++i)
            sink(i, 0u);
        return;
    }
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
    const uint64_t fastEnd = size >= 8 ? (size - 7) * 8 : 0;
    uint64_t i = 0;
    for (; i < count && position < fastEnd; ++i, position += bits)
    {
        uint64_t window;
        std::memcpy(&window, data + (position >> 3), 8);
        sink(i, uint32_t((window >> (position & 7)) & mask));
    }
    for (; i < count; ++i, position += bits)
        sink(i, ReadBits(data, size, position, bits));
}

void PackIntegers(PackedBitVectorInt& vector, uint32_t count, uint32_t largest, const auto& valueAt)
{
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(CountSignificantBits(largest));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(size_t(PackedByteCount(count, vector.m_BitSize)), 0, true);
    if (vector.m_BitSize == 0)
        return;
    BitWriter writer(vector.m_Data.data());
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(valueAt(i), vector.m_BitSize);
}

template <typename T>
void UnpackIntegers(const PackedBitVectorInt& vector, T* destination)
{
    ReadFields(vector.m_Data.data(), vector.m_Data.size(), 0, std::min<uint32_t>(vector.m_BitSize, 32),
               vector.m_NumItems, [destination](uint64_t i, uint32_t value) { destination[i] = T(value); });
}
} // namespace

int CountSignificantBits(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

void PackedBitVectorFloat::Clear()
{
    m_NumItems = 0;
    m_Range = m_Start = 0;
    m_BitSize = 0;
    m_Data.clear_dealloc();
}

void PackedBitVectorFloat::Pack(const float* values, int components, uint32_t stride, uint32_t vectorCount,
                                int bitSize, bool adjustToRange)
{
    float lowest = INFINITY, highest = -INFINITY;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(values);
    auto at = [&](uint32_t v, int c)
    {
        float value;
        std::memcpy(&value, base + uint64_t(v) * stride + uint64_t(c) * sizeof(float), sizeof(float));
        return value;
    };
    for (uint32_t v = 0; v < vectorCount; ++v)
        for (int c = 0; c < components; ++c)
        {
            lowest = std::min(lowest, at(v, c));
            highest = std::max(highest, at(v, c));
        }
    m_NumItems = uint32_t(components) * vectorCount;
    if (m_NumItems == 0)
        lowest = highest = 0;
    m_Range = highest - lowest;
    m_Start = lowest;
    const bool constant = lowest == highest || bitSize <= 0;
    if (adjustToRange && m_Range > 0)
        bitSize += int(std::ceil(std::log2(m_Range)));
    // A tiny range could take the size below one bit; a non-constant vector keeps between 1 and 24.
    m_BitSize = constant ? 0 : uint8_t(std::clamp(bitSize, 1, 24));
    m_Data.clear();
    m_Data.resize_initialized(size_t(PackedByteCount(m_NumItems, m_BitSize)), 0, true);
    if (constant)
        return;
    const uint32_t maxCode = (1u << m_BitSize) - 1;
    const float invRange = m_Range > 0 ? 1.0f / m_Range : 0.0f;
    BitWriter writer(m_Data.data());
    for (uint32_t v = 0; v < vectorCount; ++v)
        for (int c = 0; c < components; ++c)
        {
            float t = (at(v, c) - m_Start) * invRange;
            // Values that are not numbers pack as the start.
            t = t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
            const uint32_t code = std::min(uint32_t(float(maxCode) * t + 0.5f), maxCode);
            writer.Write(code, m_BitSize);
        }
}

namespace
{
// Rows of floats decoded from consecutive fields. Rows whose last field still has a whole 8-byte window
// inside the data read one unaligned window per field; the rest go byte by byte. kWidth is the row width
// when fixed at compile time (0: given at run time), so the common widths unroll.
template <uint32_t kWidth>
void UnpackFloatRows(const uint8_t* data, uint64_t size, uint64_t position, uint32_t bits, uint32_t width,
                     uint32_t rows, float start, float scale, uint8_t* row, uint32_t stride)
{
    const uint32_t w = kWidth != 0 ? kWidth : width;
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
    const uint64_t rowBits = uint64_t(w) * bits;
    const uint64_t windowEnd = size >= 8 ? (size - 7) * 8 : 0;
    uint32_t r = 0;
    for (; r < rows && position + rowBits - bits < windowEnd; ++r, row += stride)
        for (uint32_t c = 0; c < w; ++c, position += bits)
        {
            uint64_t window;
            std::memcpy(&window, data + (position >> 3), 8);
            const float value = start + scale * float(uint32_t((window >> (position & 7)) & mask));
            std::memcpy(row + c * sizeof(float), &value, sizeof(float));
        }
    for (; r < rows; ++r, row += stride)
        for (uint32_t c = 0; c < w; ++c, position += bits)
        {
            const float value = start + scale * float(ReadBits(data, size, position, bits));
            std::memcpy(row + c * sizeof(float), &value, sizeof(float));
        }
}
} // namespace

uint32_t PackedBitVectorFloat::Unpack(float* destination, int components, uint32_t stride,
                                      uint32_t firstValue, int64_t vectorCount) const
{
    if (components <= 0 || firstValue >= m_NumItems)
        return 0;
    const uint32_t available = (m_NumItems - firstValue) / uint32_t(components);
    const uint32_t count = vectorCount < 0 ? available : uint32_t(std::min<int64_t>(vectorCount, available));
    const uint32_t bits = std::min<uint32_t>(m_BitSize, 32);
    const uint32_t width = uint32_t(components);
    uint8_t* row = reinterpret_cast<uint8_t*>(destination);
    if (bits == 0)
    {
        for (uint32_t r = 0; r < count; ++r, row += stride)
            for (uint32_t c = 0; c < width; ++c)
                std::memcpy(row + c * sizeof(float), &m_Start, sizeof(float));
        return count;
    }
    const float scale = m_Range / float((bits >= 32 ? 0xFFFFFFFFull : (1ull << bits)) - 1);
    const uint64_t position = uint64_t(firstValue) * bits;
    const uint8_t* data = m_Data.data();
    const uint64_t size = m_Data.size();
    switch (width)
    {
    case 1: UnpackFloatRows<1>(data, size, position, bits, width, count, m_Start, scale, row, stride); break;
    case 2: UnpackFloatRows<2>(data, size, position, bits, width, count, m_Start, scale, row, stride); break;
    case 3: UnpackFloatRows<3>(data, size, position, bits, width, count, m_Start, scale, row, stride); break;
    case 4: UnpackFloatRows<4>(data, size, position, bits, width, count, m_Start, scale, row, stride); break;
    default: UnpackFloatRows<0>(data, size, position, bits, width, count, m_Start, scale, row, stride); break;
    }
    return count;
}

void PackedBitVectorInt::Clear()
{
    m_NumItems = 0;
    m_BitSize = 0;
    m_Data.clear_dealloc();
}

void PackedBitVectorInt::Pack16(const uint16_t* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    PackIntegers(*this, count, largest, [values](uint32_t i) { return uint32_t(values[i]); });
}

void PackedBitVectorInt::Pack32(const uint32_t* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    PackIntegers(*this, count, largest, [values](uint32_t i) { return values[i]; });
}

void PackedBitVectorInt::Unpack16(uint16_t* destination) const
{
    UnpackIntegers(*this, destination);
}

void PackedBitVectorInt::Unpack32(uint32_t* destination) const
{
    UnpackIntegers(*this, destination);
}

uint32_t PackedBitVectorInt::Get(uint32_t index) const
{
    const uint32_t bits = std::min<uint32_t>(m_BitSize, 32);
    if (bits == 0 || index >= m_NumItems)
        return 0;
    return ReadBits(m_Data.data(), m_Data.size(), uint64_t(index) * bits, bits);
}

void PackedBitVectorQuat::Pack(const Quaternionf* values, uint32_t count)
{
    m_NumItems = count;
    m_Data.clear();
    m_Data.resize_initialized(size_t(count) * 4, 0, true);
    BitWriter writer(m_Data.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        const float q[4] = {values[i].x, values[i].y, values[i].z, values[i].w};
        const float ax = std::fabs(q[0]), ay = std::fabs(q[1]), az = std::fabs(q[2]), aw = std::fabs(q[3]);
        int dropped = 0;
        if (aw > std::max(ax, std::max(ay, az)))
            dropped = 3;
        else if (az > std::max(ax, ay))
            dropped = 2;
        else if (ay > ax)
            dropped = 1;
        writer.Write(uint32_t(dropped | (q[dropped] < 0 ? 4 : 0)), 3);
        for (int c = 0; c < 4; ++c)
        {
            if (c == dropped)
                continue;
            const uint32_t bits = c == (dropped + 1) % 4 ? 9 : 10;
            const float t = std::clamp((q[c] + 1.0f) * 0.5f, 0.0f, 1.0f);
            writer.Write(uint32_t(float((1u << bits) - 1) * t), bits);
        }
    }
}

void PackedBitVectorQuat::Unpack(Quaternionf* destination) const
{
    const uint8_t* data = m_Data.data();
    const uint64_t size = m_Data.size();
    uint64_t position = 0;
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const uint32_t code = ReadBits(data, size, position, 3);
        position += 3;
        const int dropped = int(code & 3);
        float q[4];
        float sum = 0;
        for (int c = 0; c < 4; ++c)
        {
            if (c == dropped)
                continue;
            const uint32_t bits = c == (dropped + 1) % 4 ? 9 : 10;
            const uint32_t stored = ReadBits(data, size, position, bits);
            position += bits;
            q[c] = float(stored) / (float((1u << bits) - 1) * 0.5f) - 1.0f;
            sum += q[c] * q[c];
        }
        const float rest = std::sqrt(std::max(0.0f, 1.0f - sum));
        q[dropped] = (code & 4) != 0 ? -rest : rest;
        destination[i] = Quaternionf(q[0], q[1], q[2], q[3]);
    }
}
