#include "Runtime/Core/Containers/DynamicArray.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <cstdio>

bool dynamic_array_detail::StorageSize(size_t count, size_t elementSize, size_t* bytes)
{
    if (count > (SIZE_MAX >> 1) || __builtin_mul_overflow(count, elementSize, bytes))
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "dynamic_array: cannot hold %zu elements of %zu bytes; the array is left unchanged",
                      count, elementSize);
        LogMessage(message, 0, "", 0, kLogModeError, 0);
        return false;
    }
    return true;
}
