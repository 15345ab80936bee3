/*
 * Forwards to libxxhash's XXH32, so that callers need not include xxhash.h.
 */
#include "Runtime/Core/Hash/XXHash32.h"

#include <xxhash.h>

uint32_t ComputeXXHash32(const void* bytes, size_t length, uint32_t seed)
{
    return XXH32(bytes, length, seed);
}
