#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class TerrainData;
class Texture2D;

// One texture layer of a terrain's surface.
struct SplatPrototype
{
    DECLARE_SERIALIZE_TYPE("SplatPrototype")
    static constexpr uint64_t kMinStreamedSize = 60;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15, 15);
    Vector2f tileOffset = Vector2f(0, 0);
    // Specular colour in x, y, z and the metallic value in w.
    Vector4f specularMetallic = Vector4f(0, 0, 0, 0);
    float smoothness = 0;
};

// The terrain's texture layers and the alphamaps that weight them, four layers a texture (layer k is
// channel k % 4 of alphamap k / 4), and the base map's settings and run-time textures.
class SplatDatabase
{
public:
    DECLARE_SERIALIZE_TYPE("SplatDatabase")
    explicit SplatDatabase(TerrainData* owner);
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The loading thread makes the base map only when every texture it needs is already in memory.
    void PostLoad() { PrepareBaseMap(); }
    void PostLoadThreaded()
    {
        ClampResolutions();
        GenerateBaseMap(true);
    }
    // Resolutions read from a file size the weight array and both textures: out-of-range values are
    // brought into the engine's limits, said once with the terrain data.
    void ClampResolutions();

    // Makes or refreshes the base map and its metallic/specular companion. Threaded, it gives up unless
    // every layer and alphamap texture is in memory and leaves registering and upload to the main thread.
    void GenerateBaseMap(bool threaded);
    // Regenerated first when the active colour space changed; none until registered.
    Texture2D* GetBaseMap();
    Texture2D* GetBaseMapMetallic() const { return m_BaseMapMetallic; }
    void FinishBaseMap();
    // After load on the main thread: missing alphamaps are made and the base map finished or made.
    void PrepareBaseMap();
    // The interleaved weights: resolution² texels of layer-count bytes, layer k from channel k % 4 of
    // alphamap k / 4.
    void ReadAlphamaps(bool threaded, dynamic_array<uint8_t>& weights);
    Texture2D* CreateAlphamapTexture(const ColorRGBA8& color);
    void EnsureAlphamapTextures();
    // The base map's two textures, destroyed before the terrain data goes.
    void DestroyBaseMaps();

    const dynamic_array<SplatPrototype>& GetSplats() const { return m_Splats; }
    dynamic_array<SplatPrototype>& GetSplats() { return m_Splats; }
    const dynamic_array<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    dynamic_array<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    int32_t GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int32_t resolution) { m_AlphamapResolution = resolution; }
    int32_t GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int32_t resolution) { m_BaseMapResolution = resolution; }
    void SetBaseMapDirty() { m_BaseMapDirty = true; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    bool GetMaterialRequiresMetallic() const { return m_MaterialRequiresMetallic; }
    bool GetMaterialRequiresSmoothness() const { return m_MaterialRequiresSmoothness; }
    // What the terrain's materials read; a change means the base map must be made again.
    void SetMaterialRequirements(bool smoothness, bool metallic)
    {
        if (smoothness != m_MaterialRequiresSmoothness || metallic != m_MaterialRequiresMetallic)
            m_BaseMapDirty = true;
        m_MaterialRequiresSmoothness = smoothness;
        m_MaterialRequiresMetallic = metallic;
    }
    bool IsBaseMapDirty() const { return m_BaseMapDirty; }
    TerrainData* GetOwner() const { return m_Owner; }

private:
    Texture2D* ResolveTexture(const PPtr<Texture2D>& texture, bool threaded) const;
    bool PrepareBaseMapTexture(Texture2D*& texture, int32_t resolution, bool threaded);

    dynamic_array<SplatPrototype> m_Splats;
    dynamic_array<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap = nullptr;
    Texture2D* m_BaseMapMetallic = nullptr;
    TerrainData* m_Owner;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    // -1 until a base map was made.
    int32_t m_ColorSpace = -1;
    bool m_MaterialRequiresMetallic = true;
    bool m_MaterialRequiresSmoothness = true;
    bool m_BaseMapDirty = true;
};
