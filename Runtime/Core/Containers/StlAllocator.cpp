/*
 * Holds the out-of-line failure path of stl_allocator: allocate() calls it when count exceeds
 * max_size(), and it logs, then aborts.
 */
#include "Runtime/Core/Containers/StlAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <cstdlib>

void stl_allocator_detail::ReportSizeOverflow(size_t count, size_t elementSize, MemLabelIdentifier label)
{
    LogReport(kLogModeFatal, 0, "stl_allocator: %zu elements of %zu bytes cannot be allocated (label %s)",
              count, elementSize, GetMemLabelName(label));
    std::abort();
}
