#pragma once

#include <cstdint>
#include <cstring>

// 128-bit content identifier of assets and generated data, kept as 16 bytes in their stored order.
struct Hash128
{
    uint8_t bytes[16] = {};

    bool IsValid() const
    {
        for (uint8_t b : bytes)
            if (b != 0)
                return true;
        return false;
    }
    friend bool operator==(const Hash128& a, const Hash128& b)
    {
        return std::memcmp(a.bytes, b.bytes, 16) == 0;
    }
    friend bool operator!=(const Hash128& a, const Hash128& b) { return !(a == b); }
};
static_assert(sizeof(Hash128) == 16);
