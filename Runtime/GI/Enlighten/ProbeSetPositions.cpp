/*
 * Constructs the position record in memory from the GI kit's allocator and takes it down again the
 * same way.
 */
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"

#include "Platform/Enlighten/GeoCore.h"

#include <new>

namespace
{
const char kSource[] = "Runtime/GI/Enlighten/ProbeSetPositions";
} // namespace

ProbeSetPositions* ProbeSetPositions::Create()
{
    void* storage = Geo::GeoAlloc(sizeof(ProbeSetPositions), 8, kSource, __LINE__, "ProbeSetPositions");
    return storage != nullptr ? new (storage) ProbeSetPositions() : nullptr;
}

void ProbeSetPositions::Destroy(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    // The destructor has to run first, as it frees the array's own storage, which is separate from
    // the record.
    positions->~ProbeSetPositions();
    Geo::GeoFree(positions, kSource, __LINE__, "ProbeSetPositions ptr");
}
