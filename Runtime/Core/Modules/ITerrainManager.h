#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Camera;
class GameObject;
class Heightmap;
class Material;
class Mesh;
class Object;
class Terrain;
class TerrainData;
struct CullingParameters;

// The ground of one finest terrain patch as scene-geometry collectors take it: 289 world positions (17 x 17,
// vertex (x, z) at 17 x + z) and the triangle strip that covers them.
struct TerrainPatchGeometry
{
    TerrainPatchGeometry() : positions(kMemTerrain), strip(kMemTerrain) {}
    dynamic_array<Vector3f> positions;
    dynamic_array<uint16_t> strip;
};

// The interface through which engine code reaches the terrain module; null when the module is absent.
// Its operations are added by the module that implements it; the defaults answer as if there were no
// terrain.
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

    // Selects, links and hands to the camera the patches of every terrain the parameters see.
    virtual void CullTerrains(Camera& /*camera*/, const CullingParameters& /*parameters*/) {}
    // The height of a terrain data placed at position under a world point; false off the terrain.
    virtual bool GetHeightAtWorldPosition(Object* /*terrainData*/, const Vector3f& /*position*/,
                                          const Vector3f& /*world*/, float& /*height*/)
    {
        return false;
    }
    // The heightmap's physics height field, made first when there is none; null without one.
    virtual void* GetPhysicsHeightField(Heightmap& /*heightmap*/) { return nullptr; }
    // The world size a heightmap spans.
    virtual Vector3f GetHeightmapSize(Heightmap& /*heightmap*/) { return Vector3f(0, 0, 0); }
    // For a terrain data placed at position: one hidden mesh per finest patch appended to out, or that
    // patch's ground for every finest patch whose bounds meet box. False for any other object.
    virtual bool BuildTerrainPatchMeshes(Object* /*terrainData*/, const Vector3f& /*position*/,
                                         dynamic_array<Mesh*>& /*out*/)
    {
        return false;
    }
    virtual bool CollectTerrainGeometry(Object* /*terrainData*/, const Vector3f& /*position*/,
                                        dynamic_array<TerrainPatchGeometry>& /*out*/, const AABB& /*box*/)
    {
        return false;
    }
    // The shader property id of "_MainTex" (base-map textures); 0 without the module.
    virtual int32_t GetMainTexPropertyName() { return 0; }
    virtual void ResetAllTerrainLightmaps() {}
    // For the objects that are terrains: indices below 0xFFFE move by the offsets.
    virtual void OffsetLightmapIndices(const int32_t* /*instanceIDs*/, int32_t /*count*/,
                                       int32_t /*staticOffset*/, int32_t /*dynamicOffset*/)
    {
    }
    // For every terrain: indices from a threshold up to 0xFFFE move by the rule's delta.
    virtual void ShiftLightmapIndices(int32_t /*staticThreshold*/, int32_t /*staticDelta*/,
                                      int32_t /*dynamicThreshold*/, int32_t /*dynamicDelta*/)
    {
    }
    virtual Terrain* GetFirstTerrain() { return nullptr; }
    virtual void ReleaseGPUResources() {}
    virtual void RecreateGPUResources() {}
    virtual Material* GetBaseMapMaterial(Terrain& /*terrain*/) { return nullptr; }
    virtual AABB GetTerrainBounds(Terrain& /*terrain*/) { return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
    virtual AABB GetTerrainBoundsForProbes(Terrain& /*terrain*/)
    {
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    virtual TerrainData* GetTerrainData(Terrain& /*terrain*/) { return nullptr; }
    virtual Vector3f GetTerrainPosition(Terrain& /*terrain*/) { return Vector3f(0, 0, 0); }
    virtual Mesh* GetTerrainQuadMesh(Terrain& /*terrain*/) { return nullptr; }
    // An active game object "Terrain" with a transform and a terrain drawing data (none for null).
    virtual GameObject* CreateTerrainGameObject(TerrainData* /*data*/) { return nullptr; }
};
