/*
 * Routes the GI kit's allocations into the engine's memory manager and its messages into the
 * engine log, through two process-wide hooks. The allocator has static storage because the kit is
 * given only its address.
 */
#include "Runtime/GI/Enlighten/GIKitServices.h"

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
class EngineGIAllocator : public Geo::MemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* file, int line, const char*) override
    {
        // The kit takes null as out of memory.
        return AllocateWithLabel(size, alignment, kMemGI, kAllocateOptionMayFail, file, line);
    }
    void Free(void* p, const char*, int, const char*) override { FreeWithLabel(p, kMemGI); }
};

EngineGIAllocator s_Allocator;

void ReportToLog(Geo::ReportSeverity severity, const char* message)
{
    const int mode = severity == Geo::kReportError ? kLogModeError
                     : severity == Geo::kReportWarning ? kLogModeWarning
                                                       : kLogModeLog;
    // The message goes in as an argument, not as the format, so a percent sign inside it prints
    // literally.
    LogReport(mode, 0, "%s", message);
}
} // namespace

void InstallGIKitServices()
{
    Geo::SetMemoryAllocator(&s_Allocator);
    Geo::SetReportHandler(&ReportToLog);
}

void RemoveGIKitServices()
{
    // Removal reverses installation: the report handler goes while the allocator is still in
    // place.
    Geo::SetReportHandler(nullptr);
    Geo::SetMemoryAllocator(nullptr);
}
