#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Layout of a system block that serves one aligned request: an alignment gap (filled with 0xAA, its
// length in the 32-bit word just before the header), an 8-byte header word (bit 0: there is a gap;
// bits 1-63: the requested size), then the caller's bytes. The system block is
// size + alignment + 7 bytes long.
namespace AlignedBlockHeader
{
inline size_t SystemBlockSize(size_t size, size_t alignment)
{
    return size + alignment + 7;
}

inline size_t GapFor(const void* systemBlock, size_t alignment)
{
    return (alignment - 1) & (0 - (reinterpret_cast<uintptr_t>(systemBlock) + 8));
}

// Writes the gap and header into the system block and returns the caller's pointer.
inline void* Write(void* systemBlock, size_t size, size_t alignment)
{
    unsigned char* start = static_cast<unsigned char*>(systemBlock);
    const size_t gap = GapFor(systemBlock, alignment);
    uint64_t header = static_cast<uint64_t>(size) << 1;
    if (gap != 0)
    {
        // The common gap is 8 (16-byte alignment over a 16-byte aligned system block): one store.
        if (gap == 8)
        {
            const uint32_t fill = 0xAAAAAAAAu;
            std::memcpy(start, &fill, sizeof(fill));
        }
        else
        {
            std::memset(start, 0xAA, gap);
        }
        const uint32_t gapLength = static_cast<uint32_t>(gap);
        std::memcpy(start + gap - sizeof(uint32_t), &gapLength, sizeof(gapLength));
        header |= 1;
    }
    std::memcpy(start + gap, &header, sizeof(header));
    return start + gap + 8;
}

inline uint64_t HeaderWord(const void* p)
{
    uint64_t header;
    std::memcpy(&header, static_cast<const unsigned char*>(p) - 8, sizeof(header));
    return header;
}

inline size_t RequestedSize(const void* p)
{
    return static_cast<size_t>(HeaderWord(p) >> 1);
}

inline size_t GapOf(const void* p)
{
    if ((HeaderWord(p) & 1) == 0)
        return 0;
    uint32_t gapLength;
    std::memcpy(&gapLength, static_cast<const unsigned char*>(p) - 12, sizeof(gapLength));
    return gapLength;
}

inline void* SystemBlockOf(void* p)
{
    return static_cast<unsigned char*>(p) - 8 - GapOf(p);
}
} // namespace AlignedBlockHeader
