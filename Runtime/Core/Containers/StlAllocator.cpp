#include "Runtime/Core/Containers/StlAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <cstdio>
#include <cstdlib>

void stl_allocator_detail::ReportSizeOverflow(size_t count, size_t elementSize, MemLabelIdentifier label)
{
    char message[192];
    std::snprintf(message, sizeof(message),
                  "stl_allocator: %zu elements of %zu bytes cannot be allocated (label %s)", count,
                  elementSize, GetMemLabelName(label));
    LogMessage(message, 0, "", 0, kLogModeFatal, 0);
    std::abort();
}
