/*
 * Checks an array's storage size before anything is allocated.
 */
#include "Runtime/Core/Containers/DynamicArray.h"

#include "Runtime/Core/Logging/LogMessage.h"

bool dynamic_array_detail::StorageSize(size_t count, size_t elementSize, size_t* bytes)
{
    // With 8-byte elements, 2^61 passes the count test, but its 2^64 bytes overflow.
    if (count > (SIZE_MAX >> 1) || __builtin_mul_overflow(count, elementSize, bytes))
    {
        LogReport(kLogModeError, 0,
                  "dynamic_array: cannot hold %zu elements of %zu bytes; the array is left unchanged", count,
                  elementSize);
        return false;
    }
    return true;
}
