/*
 * Routes allocations and reports to replaceable global targets, with the C heap and standard error
 * as defaults.
 */
#include "Platform/Enlighten/GeoCore.h"

#include <cstdio>
#include <cstdlib>

namespace Geo
{
namespace
{
AnsiAllocator s_StandardAllocator;
MemoryAllocator* s_Allocator = &s_StandardAllocator;
ReportHandler s_ReportHandler = nullptr;
} // namespace

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*, int, const char*)
{
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    // aligned_alloc wants a multiple of the alignment.
    const size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    // Rounding 20 up to alignment 16 gives 32; a size near the top of size_t wraps to a small
    // number and fails here.
    if (rounded < size)
        return nullptr;
    // Zero bytes still get a real block, so null means only failure.
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void AnsiAllocator::Free(void* p, const char*, int, const char*)
{
    std::free(p);
}

void SetMemoryAllocator(MemoryAllocator* allocator)
{
    // GeoFree uses whichever allocator is set at that moment, so blocks should be freed before a
    // switch. s_Allocator is never null, so its users need no check.
    s_Allocator = allocator != nullptr ? allocator : &s_StandardAllocator;
}

MemoryAllocator& GetMemoryAllocator()
{
    return *s_Allocator;
}

void* GeoAlloc(size_t size, size_t alignment, const char* file, int line, const char* description)
{
    return s_Allocator->Allocate(size, alignment, file, line, description);
}

void GeoFree(void* p, const char* file, int line, const char* description)
{
    if (p != nullptr)
        s_Allocator->Free(p, file, line, description);
}

void SetReportHandler(ReportHandler handler)
{
    s_ReportHandler = handler;
}

void Report(ReportSeverity severity, const char* message)
{
    if (s_ReportHandler != nullptr)
        s_ReportHandler(severity, message);
    else
        std::fprintf(stderr, "%s\n", message);
}
} // namespace Geo
