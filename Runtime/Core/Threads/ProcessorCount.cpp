#include "Runtime/Core/Threads/ProcessorCount.h"

#include <unistd.h>

int GetProcessorCount()
{
    static const int count = []
    {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<int>(online) : 1;
    }();
    return count;
}
