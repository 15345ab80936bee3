#pragma once

#include <cstddef>
#include <cstdint>

// 100-nanosecond ticks since 0001-01-01, the unit of file times.
inline int64_t PosixTimeToTicks(int64_t seconds)
{
    return seconds * 10000000LL + 621355968000000000LL;
}

// Bit arrays: n bits held in 32-bit words.
inline size_t BitArrayWordCount(size_t bits)
{
    return (bits + 31) / 32;
}
void BitArrayClear(uint32_t* words, size_t bits);
void BitArrayCopy(const uint32_t* source, size_t bits, uint32_t* destination);
// Clears in the destination every bit set in the source.
void BitArrayRemove(const uint32_t* source, size_t bits, uint32_t* destination);

struct PointerAndSize
{
    void* pointer;
    uint64_t size;
};

inline void ClearPointerAndSize(PointerAndSize& pair)
{
    pair.pointer = nullptr;
    pair.size = 0;
}
