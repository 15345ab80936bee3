/*
 * Multiplies count and size with an overflow check, so that a wrapped product is not passed to
 * calloc.
 */
#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"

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
