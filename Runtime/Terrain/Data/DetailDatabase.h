#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Terrain/Details/DetailGeometry.h"
#include "Runtime/Textures/Atlas/TextureAtlas.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class GameObject;
class TerrainData;
class Texture2D;
class TreeDatabase;

// One square patch of the detail grid: the layers standing in it and, per layer, patch samples squared
// object counts.
struct DetailPatch
{
    DECLARE_SERIALIZE_TYPE("DetailPatch")
    static constexpr uint64_t kMinStreamedSize = 32;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    dynamic_array<uint8_t> layerIndices{kMemTerrain};
    dynamic_array<uint8_t> numberOfObjects{kMemTerrain};
    // Run time only: edited since its meshes were built.
    bool dirty = false;
};

// One detail layer: a grass texture or a small mesh.
struct DetailPrototype
{
    DECLARE_SERIALIZE_TYPE("DetailPrototype")
    static constexpr uint64_t kMinStreamedSize = 92;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1;
    float maxWidth = 2;
    float minHeight = 1;
    float maxHeight = 2;
    float noiseSpread = 10;
    float bendFactor = 1;
    ColorRGBA healthyColor = ColorRGBA(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1);
    ColorRGBA dryColor = ColorRGBA(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1);
    float lightmapFactor = 1;
    // 0 grass billboard, 1 vertex-lit mesh, 2 waving grass mesh.
    int32_t renderMode = 2;
    // Non-zero: the layer uses the prototype's mesh, else its texture.
    int32_t usePrototypeMesh = 0;
    // Run time only: rebuilt from the prototype whenever the database is refreshed.
    DetailGeometry geometry;
};

// The terrain's detail layers and patches; the tree database's stored fields travel in its record.
class DetailDatabase
{
public:
    DECLARE_SERIALIZE_TYPE("DetailDatabase")
    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad() { RefreshPrototypes(); }
    // Packs the atlas on the loading thread when every preload texture is already in memory.
    void PostLoadThreaded() { PrepareAtlasThreaded(); }
    void PrepareAtlasThreaded();
    // Rebuilds every prototype's geometry and the atlas; finishes an atlas packed on the loading thread.
    void RefreshPrototypes();
    // Fills each prototype's geometry; textures receives the one it puts in the atlas, or none.
    void ExtractPrototypeGeometry(dynamic_array<Texture2D*>& textures);
    // Texture coordinates taken into each prototype's rectangle of the atlas.
    void RemapCoordinates(const AtlasRect* rects);
    Texture2D* GetAtlas() const { return m_Atlas; }
    // Patches whose arrays do not match their layers and the patch samples are emptied, and the patch
    // count is held to the stored patches, each said once.
    void CheckConsistency();
    void SetDirty() { m_Dirty = true; }
    bool IsDirty() const { return m_Dirty; }
    void DestroyAtlas();

    const dynamic_array<DetailPatch>& GetPatches() const { return m_Patches; }
    dynamic_array<DetailPatch>& GetPatches() { return m_Patches; }
    const dynamic_array<DetailPrototype>& GetPrototypes() const { return m_DetailPrototypes; }
    dynamic_array<DetailPrototype>& GetPrototypes() { return m_DetailPrototypes; }
    int32_t GetPatchCount() const { return m_PatchCount; }
    void SetPatchCount(int32_t count) { m_PatchCount = count; }
    int32_t GetPatchSamples() const { return m_PatchSamples; }
    void SetPatchSamples(int32_t samples) { m_PatchSamples = samples; }
    const dynamic_array<Vector3f>& GetRandomRotations() const { return m_RandomRotations; }
    const ColorRGBA& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    const uint32_t* GetRandomState() const { return m_Random; }
    void SetWavingGrass(float strength, float amount, float speed, const ColorRGBA& tint)
    {
        m_WavingGrassStrength = strength;
        m_WavingGrassAmount = amount;
        m_WavingGrassSpeed = speed;
        m_WavingGrassTint = tint;
    }
    TerrainData* GetOwner() const { return m_Owner; }
    const dynamic_array<PPtr<Texture2D>>& GetPreloadTextureAtlasData() const
    {
        return m_PreloadTextureAtlasData;
    }
    dynamic_array<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }

private:
    bool PackAtlas(Texture2D* const* textures, size_t count, AtlasRect* rects, bool upload);

    bool m_Dirty = true;
    dynamic_array<DetailPatch> m_Patches;
    dynamic_array<DetailPrototype> m_DetailPrototypes;
    TerrainData* m_Owner;
    TreeDatabase* m_Trees;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 8;
    dynamic_array<Vector3f> m_RandomRotations;
    ColorRGBA m_WavingGrassTint = ColorRGBA(0.7f, 0.6f, 0.5f, 0);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    // The engine's xorshift state seeded with 0.
    uint32_t m_Random[4] = {0, 1, 1812433254u, 1900727103u};
    dynamic_array<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    Texture2D* m_Atlas = nullptr;
    // Packed on the loading thread, applied to the coordinates on the main thread.
    dynamic_array<AtlasRect> m_AtlasRects{kMemTerrain};
};
