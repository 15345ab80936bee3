#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Navigation/HeightMesh/HeightMeshData.h"

#include <cstdint>
#include <functional>
#include <map>

// Lifts points onto the real ground under the navigation surfaces: per loaded surface, its detailed
// height meshes and the terrains it was built on. The lists belong to the navigation data; the
// manager removes a surface before its data goes.
class HeightMeshQuery
{
public:
    HeightMeshQuery();
    virtual ~HeightMeshQuery();

    // Ignored when the surface has neither height meshes nor heightmaps; replaces an entry of that ID.
    void AddSurface(int32_t surfaceID, const HeightMeshList* heightMeshes, const HeightmapList* heightmaps,
                    float sampleHalfSize, float heightAllowance);
    void RemoveSurface(int32_t surfaceID);
    size_t GetSurfaceCount() const { return m_Surfaces.size(); }

    // Replaces position.y by the ground height; false, position unchanged, when no source knows it.
    bool SetPositionHeight(Vector3f& position) const;

private:
    struct Source
    {
        const HeightMeshList* heightMeshes;
        const HeightmapList* heightmaps;
        float sampleHalfSize;
        float heightAllowance;
    };

    bool SampleHeightMeshes(const Vector3f& position, float& height) const;
    bool SampleTerrains(const Vector3f& position, float& height) const;

    typedef std::map<int32_t, Source, std::less<int32_t>,
                     stl_allocator<std::pair<const int32_t, Source>, kMemAI>>
        SourceMap;
    SourceMap m_Surfaces;
};
