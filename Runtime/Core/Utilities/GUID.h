#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// A 128-bit identifier of assets and objects: four 32-bit words.
struct GUID
{
    uint32_t data[4];

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
};

// The GUID of whatever has none.
inline constexpr GUID kZeroGUID = {{0, 0, 0, 0}};

// 32 lower-case digits: each word's eight digits from its lowest nibble to its highest.
core::string GUIDToString(const GUID& guid);
// 16 bytes from the system's random source.
GUID GenerateGUID();
uint32_t HashGUID(const GUID& guid);

// The text form of a 16-byte content hash: two lower-case digits per byte, in byte order.
core::string HashBytesToString(const void* bytes16);
uint32_t HashBytesXorWords(const void* bytes16);

// Hash128 lives with the hash functions; any 16-byte hash value is accepted here.
template <typename THash128>
core::string Hash128ToString(const THash128& hash)
{
    static_assert(sizeof(THash128) == 16, "a 128-bit hash");
    return HashBytesToString(&hash);
}

template <typename THash128>
uint32_t HashGUID(const THash128& hash)
{
    static_assert(sizeof(THash128) == 16, "a 128-bit hash");
    return HashBytesXorWords(&hash);
}
