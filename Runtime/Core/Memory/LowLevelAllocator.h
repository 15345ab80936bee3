#pragma once

#include <cstddef>

// The system layer under the engine's heaps: the C library heap.
struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* p, size_t size);
    static void Free(void* p);
    // Zeroed memory for count * size bytes; an overflowing product is logged and gives null.
    static void* Calloc(size_t count, size_t size);
};
