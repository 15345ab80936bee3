/*
 * Caches the platform's answer in a function-local static, initialised by the first call.
 */
#include "Runtime/Core/Threads/ProcessorCount.h"

#include "Platform/Device/PlatformDevice.h"

int GetProcessorCount()
{
    static const int count = GetPlatformProcessorCount();
    return count;
}
