#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// Reverses the bytes of a value; an 8-byte value is reversed as a whole.
template <typename T>
inline void SwapEndianBytes(T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (sizeof(T) == 2)
    {
        uint16_t v;
        std::memcpy(&v, &value, 2);
        v = __builtin_bswap16(v);
        std::memcpy(&value, &v, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t v;
        std::memcpy(&v, &value, 4);
        v = __builtin_bswap32(v);
        std::memcpy(&value, &v, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t v;
        std::memcpy(&v, &value, 8);
        v = __builtin_bswap64(v);
        std::memcpy(&value, &v, 8);
    }
}
