#pragma once

#include <cstddef>
#include <cstdint>

// Stands in for the GI kit's foundation: the one memory allocator and the one report sink through which
// every byte and every message of the kit goes.
namespace Geo
{
class MemoryAllocator
{
public:
    virtual ~MemoryAllocator() = default;
    // Null when the request cannot be met; alignment is a power of two.
    virtual void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* description) = 0;
    virtual void Free(void* p, const char* file, int line, const char* description) = 0;
};

// The kit's standard allocator over the C heap.
class AnsiAllocator : public MemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* description) override;
    void Free(void* p, const char* file, int line, const char* description) override;
};

// Null puts the standard allocator back. The caller keeps the allocator alive while it is set.
void SetMemoryAllocator(MemoryAllocator* allocator);
MemoryAllocator& GetMemoryAllocator();

void* GeoAlloc(size_t size, size_t alignment, const char* file, int line, const char* description);
void GeoFree(void* p, const char* file, int line, const char* description);

enum ReportSeverity : int
{
    kReportInfo = 0,
    kReportWarning = 1,
    kReportError = 2,
};
typedef void (*ReportHandler)(ReportSeverity severity, const char* message);
// Null writes reports to standard error.
void SetReportHandler(ReportHandler handler);
void Report(ReportSeverity severity, const char* message);
} // namespace Geo

#define GEO_ALLOC(size, alignment, description) ::Geo::GeoAlloc(size, alignment, __FILE__, __LINE__, description)
#define GEO_FREE(p, description) ::Geo::GeoFree(p, __FILE__, __LINE__, description)
