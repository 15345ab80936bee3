#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <cstdlib>

void* LowLevelAllocator::Malloc(size_t size)
{
    return std::malloc(size);
}

void* LowLevelAllocator::Realloc(void* p, size_t size)
{
    return std::realloc(p, size);
}

void LowLevelAllocator::Free(void* p)
{
    if (p != nullptr)
        std::free(p);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    size_t total;
    if (__builtin_mul_overflow(count, size, &total))
    {
        LogMessage("Overflow in memory allocator.", 0, "", 0, kLogModeInternalError, 0);
        return nullptr;
    }
    return std::calloc(1, total);
}
