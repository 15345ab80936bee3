#pragma once

#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Terrain/Data/Heightmap.h"

// A terrain's data: so far its heightmap and the resolution of its alphamaps.
class TerrainData : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(TerrainData, NamedObject)
public:
    // Limits scripts ask for.
    static const int32_t kMaximumResolution = 34816;
    static const int32_t kMinimumDetailResolutionPerPatch = 8;
    static const int32_t kMaximumDetailResolutionPerPatch = 1000;
    static const int32_t kMaximumDetailPatchCount = 10000;
    static const int32_t kMinimumAlphamapResolution = 16;
    static const int32_t kMaximumAlphamapResolution = 2048;
    static const int32_t kMinimumBaseMapResolution = 16;
    static const int32_t kMaximumBaseMapResolution = 2048;

    TerrainData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TerrainData() override;

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    int32_t GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int32_t resolution) { m_AlphamapResolution = resolution; }

private:
    Heightmap m_Heightmap;
    int32_t m_AlphamapResolution;
};
