#pragma once

#include "Runtime/Core/Math/Vector3.h"

class Terrain;

// The interface through which engine code reaches the terrain module; null when the module is absent.
// Its operations are added by the module that implements it.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;

    // The ground height at point on a terrain a navigation surface was built on: the terrain object (null
    // when it is not loaded) and the placement the surface recorded for it. False when the terrain does
    // not cover the point.
    virtual bool SampleHeight(void* terrain, const Vector3f& placement, const Vector3f& point, float& height)
    {
        (void)terrain;
        (void)placement;
        (void)point;
        (void)height;
        return false;
    }

    // Terrains drawn while enabled; each is listed once.
    virtual void RegisterTerrain(Terrain* terrain) { (void)terrain; }
    virtual void UnregisterTerrain(Terrain* terrain) { (void)terrain; }
};
