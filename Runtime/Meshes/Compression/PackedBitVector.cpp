/*
 * Stores floats, integers and rotations as bit fields, lowest bit first, and reads them back. For
 * floats and integers, packing derives a field width from the range or the largest value, sizes a
 * zeroed buffer and lets BitWriter append the codes. Their bulk unpacking goes through ReadFields,
 * which takes eight fields at a time with a reader built for the width and falls back to ReadBits
 * at the ends; rotations and single integers use ReadBits directly. A width of 0 marks a stream
 * without bytes whose items all decode to one value.
 */
#include "Runtime/Meshes/Compression/PackedBitVector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// Writes values of a fixed bit size one after another into a zero-filled stream.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    // Each round fills the current byte from its lowest free bit. 5 in 3 bits and then 9 in 6 bits
    // make the first byte 5 | 9 << 3 = 0x4D, and the last bit opens the next byte. There is no
    // bounds check, so the caller has to size the buffer for the whole stream.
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
    // A field of 32 bits behind a shift of up to 7 spans at most 39 bits, so one 8-byte window
    // holds it.
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
    if (byte + 8 <= size)
    {
        // A plain load matches BitWriter's order just where the low byte comes first in memory, as
        // on little-endian machines.
        uint64_t window;
        std::memcpy(&window, data + byte, 8);
        return uint32_t((window >> shift) & mask);
    }
    uint64_t window = 0;
    for (uint64_t i = 0; i < 8 && byte + i < size; ++i)
        window |= uint64_t(data[byte + i]) << (8 * i);
    return uint32_t((window >> shift) & mask);
}

// Eight consecutive fields that start on a byte boundary span exactly kBits bytes, so every field's byte
// and shift are compile-time constants: one unaligned 8-byte load, a fixed shift and a mask each, with no
// position bookkeeping between them. Each load stays within the group's last byte + 7.
template <uint32_t kBits, typename T>
void ReadFieldGroups(const uint8_t* data, uint64_t groups, T* out)
{
    constexpr uint64_t mask = kBits >= 32 ? 0xFFFFFFFFull : ((1ull << kBits) - 1);
    for (uint64_t g = 0; g < groups; ++g, data += kBits, out += 8)
    {
#pragma GCC unroll 8
        for (uint32_t k = 0; k < 8; ++k)
        {
            uint64_t window;
            std::memcpy(&window, data + (k * kBits) / 8, 8);
            // At 6 bits, field 5 starts at bit 30: byte 3, shift 6. A 16-bit T keeps the low 16
            // bits of a wider field.
            out[k] = T((window >> ((k * kBits) % 8)) & mask);
        }
    }
}

template <typename T>
using FieldGroupReader = void (*)(const uint8_t*, uint64_t, T*);

template <typename T, uint32_t... kBits>
constexpr std::array<FieldGroupReader<T>, sizeof...(kBits)> MakeFieldGroupReaders(
    std::integer_sequence<uint32_t, kBits...>)
{
    return {&ReadFieldGroups<kBits + 1, T>...};
}

// Indexed by bit size - 1.
template <typename T>
constexpr std::array<FieldGroupReader<T>, 32> kFieldGroupReaders =
    MakeFieldGroupReaders<T>(std::make_integer_sequence<uint32_t, 32>());

// Writes count consecutive fields of bits (0..32) from a stream bit: single fields up to a byte boundary,
// then groups of eight while their loads lie inside the data, single fields (zero past the data) after.
template <typename T>
void ReadFields(const uint8_t* data, uint64_t size, uint64_t position, uint32_t bits, uint64_t count, T* out)
{
    if (bits == 0)
    {
        std::fill(out, out + count, T(0));
        return;
    }
    uint64_t i = 0;
    // Positions passed in are multiples of bits, so a byte boundary comes within seven fields: at
    // 6 bits, item 1 starts at bit 6 and item 4 at bit 24.
    for (; i < count && (position & 7) != 0; ++i, position += bits)
        out[i] = T(ReadBits(data, size, position, bits));
    const uint64_t byte = position >> 3;
    // A group at byte b loads up to b + bits - 1 + 8.
    const uint64_t readable = size >= byte + bits + 7 ? (size - byte - bits - 7) / bits + 1 : 0;
    const uint64_t groups = std::min((count - i) / 8, readable);
    kFieldGroupReaders<T>[bits - 1](data + byte, groups, out + i);
    i += groups * 8;
    position += groups * 8 * bits;
    for (; i < count; ++i, position += bits)
        out[i] = T(ReadBits(data, size, position, bits));
}

// The largest value must be the true maximum, as BitWriter cuts off bits above the field width;
// 999 gives 10 bits. When every value is 0 no bytes are stored and the count alone remains.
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
    // The width is capped because it is a stored byte and the reader table ends at 32. The
    // destination must have room for m_NumItems values.
    ReadFields(vector.m_Data.data(), vector.m_Data.size(), 0, std::min<uint32_t>(vector.m_BitSize, 32),
               vector.m_NumItems, destination);
}
} // namespace

// 0 needs no bits, 5 needs 3, 255 needs 8 and 256 needs 9.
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

// The first pass finds the range, the second scales each float to a code from 0 to 2^bits - 1.
// With 3 bits over 0 to 2, the value 0.5 gives 7 * 0.25 + 0.5 = 2.25, so code 2, which unpacks as
// 2 * 2 / 7, about 0.571.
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
            // NaN loses each comparison in this argument order and so does not enter the range.
            lowest = std::min(lowest, at(v, c));
            highest = std::max(highest, at(v, c));
        }
    m_NumItems = uint32_t(components) * vectorCount;
    if (m_NumItems == 0)
        lowest = highest = 0;
    m_Range = highest - lowest;
    m_Start = lowest;
    // Judged on the size as passed, before the range adjusts it, so a size of 0 or less stays
    // constant whatever the range.
    const bool constant = lowest == highest || bitSize <= 0;
    // Adds a bit per doubling of the range: 10 bits become 12 for a range of 4 and 8 for a range
    // of 0.25.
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
            // At 24 bits the float sum 16777215 + 0.5 rounds up to 16777216, which does not fit
            // the field and would be written as 0, hence the upper bound.
            const uint32_t code = std::min(uint32_t(float(maxCode) * t + 0.5f), maxCode);
            writer.Write(code, m_BitSize);
        }
}

namespace
{
// Items decoded to codes at a time before they are scaled into rows: a multiple of 8 (whole field groups)
// and of the widths 1 to 4 (whole rows), small enough to stay in L1.
const uint32_t kFloatChunk = 768;

// Rows of floats decoded from consecutive fields, a chunk of codes at a time. kWidth is the row width when
// fixed at compile time (0: given at run time), so the common widths unroll.
template <uint32_t kWidth>
void UnpackFloatRows(const uint8_t* data, uint64_t size, uint64_t position, uint32_t bits, uint32_t width,
                     uint32_t rows, float start, float scale, uint8_t* row, uint32_t stride)
{
    uint32_t codes[kFloatChunk];
    if (kWidth != 0)
    {
        // 768 fields fill whole bytes at any bit size, so each chunk starts at the same bit offset
        // within a byte as the first.
        const uint32_t chunkRows = kFloatChunk / kWidth;
        for (uint32_t r = 0; r < rows; r += chunkRows)
        {
            const uint32_t take = std::min(chunkRows, rows - r);
            ReadFields(data, size, position, bits, uint64_t(take) * kWidth, codes);
            position += uint64_t(take) * kWidth * bits;
            for (uint32_t i = 0; i < take; ++i, row += stride)
                for (uint32_t c = 0; c < kWidth; ++c)
                {
                    const float value = start + scale * float(codes[i * kWidth + c]);
                    std::memcpy(row + c * sizeof(float), &value, sizeof(float));
                }
        }
        return;
    }
    // Rows of any width: items walk the rows with a running column.
    const uint64_t items = uint64_t(rows) * width;
    // Kept across chunks, as a width need not divide 768: at width 5 a chunk ends after 153 rows
    // and 3 columns, and the next goes on at column 3.
    uint32_t column = 0;
    for (uint64_t done = 0; done < items; done += kFloatChunk)
    {
        const uint32_t take = uint32_t(std::min<uint64_t>(kFloatChunk, items - done));
        ReadFields(data, size, position + done * bits, bits, take, codes);
        for (uint32_t i = 0; i < take; ++i)
        {
            const float value = start + scale * float(codes[i]);
            std::memcpy(row + column * sizeof(float), &value, sizeof(float));
            if (++column == width)
            {
                column = 0;
                row += stride;
            }
        }
    }
}

// The float step between codes of a non-constant vector.
float CodeScale(float range, uint32_t bits)
{
    // The top code, 2^bits - 1, lands on the end of the range. Zero bits would divide by zero, so
    // both callers handle them before.
    return range / float((bits >= 32 ? 0xFFFFFFFFull : (1ull << bits)) - 1);
}
} // namespace

// Both counts are in floats, not vectors, and are not held to m_NumItems. A width of 0 yields
// zeros, which Value turns into m_Start.
void PackedBitVectorFloat::UnpackCodes(uint32_t* destination, uint32_t firstValue, uint32_t count) const
{
    const uint32_t bits = std::min<uint32_t>(m_BitSize, 32);
    ReadFields(m_Data.data(), m_Data.size(), uint64_t(firstValue) * bits, bits, count, destination);
}

// Same arithmetic as Unpack, which lets a table built from codes stand in for unpacked floats; the
// two have to stay alike.
float PackedBitVectorFloat::Value(uint32_t code) const
{
    const uint32_t bits = std::min<uint32_t>(m_BitSize, 32);
    return bits == 0 ? m_Start : m_Start + CodeScale(m_Range, bits) * float(code);
}

uint32_t PackedBitVectorFloat::Unpack(float* destination, int components, uint32_t stride,
                                      uint32_t firstValue, int64_t vectorCount) const
{
    if (components <= 0 || firstValue >= m_NumItems)
        return 0;
    // The first value counts floats while vectorCount counts vectors, and a negative one takes all
    // that remain. Floats that do not fill a vector are left out: 10 items at 3 components give 3
    // vectors.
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
    const float scale = CodeScale(m_Range, bits);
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

// Finds the field by index * width, without a walk from the start; an index past the end gives 0.
uint32_t PackedBitVectorInt::Get(uint32_t index) const
{
    const uint32_t bits = std::min<uint32_t>(m_BitSize, 32);
    if (bits == 0 || index >= m_NumItems)
        return 0;
    return ReadBits(m_Data.data(), m_Data.size(), uint64_t(index) * bits, bits);
}

// Each rotation takes 32 bits: 2 for the index of its largest component, 1 for that component's
// sign, then 29 for the others. Unpack gets the largest back from the unit length, so the input
// must be normalised. Being at least 0.5 in size, it keeps the square root there away from 0,
// where small errors grow.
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
            // The component after the dropped one, in cyclic order, gets 9 bits, and Unpack
            // repeats this rule. For (0.5, 0.5, 0.5, 0.5) the tie drops x, y stores 511 * 0.75 as
            // 383, and z and w store 767.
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
        // Damaged fields can sum to more than 1, and the bound keeps the root from becoming NaN.
        // Codes 383, 767 and 767 give about 0.502 for a dropped 0.5.
        const float rest = std::sqrt(std::max(0.0f, 1.0f - sum));
        q[dropped] = (code & 4) != 0 ? -rest : rest;
        destination[i] = Quaternionf(q[0], q[1], q[2], q[3]);
    }
}
