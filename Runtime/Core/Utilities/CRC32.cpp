#include "Runtime/Core/Utilities/CRC32.h"

#include <array>
#include <bit>
#include <cstring>

namespace
{
// Eight tables: [0] is the byte-at-a-time table; [k] advances a byte's remainder by k more zero bytes, so
// eight bytes are folded in with eight independent look-ups instead of a chain of eight.
using CRC32Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CRC32Tables MakeCRC32Tables()
{
    CRC32Tables tables{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        tables[0][i] = value;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}

constexpr CRC32Tables kCRC32Tables = MakeCRC32Tables();

uint32_t LoadLittleEndian32(const unsigned char* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    return value;
}
} // namespace

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t count)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    const CRC32Tables& t = kCRC32Tables;
    for (; count >= 8; p += 8, count -= 8)
    {
        const uint32_t low = LoadLittleEndian32(p) ^ crc;
        const uint32_t high = LoadLittleEndian32(p + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; count > 0; ++p, --count)
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}
