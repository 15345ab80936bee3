#pragma once

#include <cstddef>
#include <cstdlib>

// The system layer under the engine's heaps: the C library heap. Inline, for it sits on every
// heap's allocation path.
struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return std::malloc(size); }
    static void* Realloc(void* p, size_t size) { return std::realloc(p, size); }
    // free ignores null itself.
    static void Free(void* p) { std::free(p); }
    // Zeroed memory for count * size bytes; an overflowing product is logged and gives null.
    static void* Calloc(size_t count, size_t size);
};
