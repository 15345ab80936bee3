/*
 * Condenses a sequence of 16-byte keys into one hash that depends on their order, so callers sort
 * first.
 */
#include "Runtime/GI/Enlighten/SortedHash128.h"

#include "Runtime/Core/Hash/SpookyHash.h"

Hash128 HashSortedHash128Keys(const void* elements, size_t count, size_t stride)
{
    uint64_t seeds[2] = {0, 0};
    const uint8_t* element = static_cast<const uint8_t*>(elements);
    // Only the first 16 bytes of an element are hashed, so the key must lead it, and entries
    // differing only in value hash alike.
    for (size_t i = 0; i < count; ++i, element += stride)
        SpookyHash::Hash128(element, 16, &seeds[0], &seeds[1]);
    Hash128 hash;
    std::memcpy(hash.bytes, seeds, 16);
    return hash;
}
