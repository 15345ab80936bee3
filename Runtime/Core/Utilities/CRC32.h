#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320): Begin, Update over the data, End.
inline uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t count);
inline uint32_t CRC32End(uint32_t crc)
{
    return ~crc;
}
// The CRC-32 of one block.
inline uint32_t ComputeCRC32(const void* bytes, size_t count)
{
    return CRC32End(CRC32Update(CRC32Begin(), bytes, count));
}
