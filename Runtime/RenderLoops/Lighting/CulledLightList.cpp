/*
 * Keeps a list's entries and the counted light references behind them in step: clearing gives up
 * one reference per non-null entry, copying takes one per entry, so two lists can be cleared
 * independently.
 */
#include "Runtime/RenderLoops/Lighting/CulledLight.h"

#include "Runtime/RenderLoops/Lighting/SharedLightData.h"

CulledLight& CulledLightList::Append()
{
    // Room grows 1, 2, 4, 8, so appending one by one seldom moves the entries. A move invalidates
    // references that earlier calls returned.
    if (entries.size() == entries.capacity())
        entries.reserve(entries.capacity() == 0 ? 1 : entries.capacity() * 2);
    entries.push_back(CulledLight());
    return entries.back();
}

void CulledLightList::Clear()
{
    for (CulledLight& entry : entries)
        if (entry.light != nullptr)
            entry.light->Release();
    entries.clear();
    hasMainLight = 0;
    directionalCount = spotCount = pointCount = fadingSpotCount = fadingPointCount = 0;
    directionalShadows = directionalShadowMask = localShadowMask = 0;
}

void CulledLightList::CopyFrom(const CulledLightList& source)
{
    Clear();
    entries.reserve(source.entries.size());
    for (const CulledLight& entry : source.entries)
    {
        // Copying the entry copies just the pointer; without this both lists would release the
        // same reference.
        if (entry.light != nullptr)
            entry.light->AddRef();
        entries.push_back(entry);
    }
    hasMainLight = source.hasMainLight;
    directionalCount = source.directionalCount;
    spotCount = source.spotCount;
    pointCount = source.pointCount;
    fadingSpotCount = source.fadingSpotCount;
    fadingPointCount = source.fadingPointCount;
    directionalShadows = source.directionalShadows;
    directionalShadowMask = source.directionalShadowMask;
    localShadowMask = source.localShadowMask;
}
