#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Camera;
class Material;
class Mesh;
class ShaderPropertySheet;
class TerrainData;

// What the renderer needs of the frame's clock: waving grass moves with game time, only while playing.
struct DetailFrameTime
{
    float deltaTime = 0;
    bool playing = false;
};

// Per terrain and camera: the detail patch meshes near the camera, one per patch and render mode, built
// on first use and cached, submitted each frame with the waving-grass values.
class DetailPatchRenderer
{
public:
    static constexpr int kModeCount = 3;

    DetailPatchRenderer(int32_t terrainDataID, const Vector3f& terrainPosition);
    ~DetailPatchRenderer();
    DetailPatchRenderer(const DetailPatchRenderer&) = delete;
    DetailPatchRenderer& operator=(const DetailPatchRenderer&) = delete;

    void Render(Camera& camera, int32_t layer, bool releaseStale, float distance, float density,
                const DetailFrameTime& time);
    void ClearCache();
    void DropDirtyPatches();

    struct CacheEntry
    {
        int32_t patch = 0; // x + z · patch count
        Mesh* mesh = nullptr;
        bool visible = false;
        bool empty = false;
        bool initialised = false;
        uint32_t lastUsedFrame = 0;
        int32_t x = 0;
        int32_t z = 0;
    };
    // Kept sorted by patch index.
    const dynamic_array<CacheEntry>& GetCache(int mode) const { return m_Cache[mode]; }
    Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    const ShaderPropertySheet* GetProperties(int mode) const { return m_Sheets[mode]; }
    float GetWavePhase() const { return m_WavePhase; }
    void SetLightmap(int which, uint16_t index, const Vector4f& scaleOffset);

private:
    CacheEntry& FetchEntry(int mode, int32_t x, int32_t z, int32_t patchCount, float density);
    void DestroyEntry(CacheEntry& entry);

    Material* m_Materials[kModeCount] = {};
    ShaderPropertySheet* m_Sheets[kModeCount] = {};
    dynamic_array<CacheEntry> m_Cache[kModeCount];
    int32_t m_TerrainDataID;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    Vector3f m_TerrainPosition;
    uint16_t m_LightmapIndex[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapScaleOffset[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    uint32_t m_Frame = 0;
    float m_WavePhase = 0;
};
