#pragma once

#include <cstdint>
#include <cstring>

// Small word helpers the stand-in kit's files share.

inline uint32_t SubstanceFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float SubstanceBitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// How a pointer argument is recorded: 1 when given, 0 when null.
inline uint32_t SubstancePresenceWord(const void* pointer)
{
    return pointer != nullptr ? 1u : 0u;
}
