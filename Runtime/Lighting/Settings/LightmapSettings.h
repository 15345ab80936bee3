#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <atomic>
#include <cstdint>

class LightProbes;
class Texture2D;
struct PlimoScene;

// Lightmap indices at or above this mean "no lightmap" and are never shifted.
const uint16_t kNoLightmapIndex = 0xFFFE;
// The most lightmaps the active scene's manager holds.
const int32_t kMaxLightmapCount = 65533;

// One lightmap index's textures.
struct LightmapData
{
    DECLARE_SERIALIZE_TYPE("LightmapData")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;
};

// Which slice of a list belongs to which loaded scene.
struct SceneIndexRange
{
    int32_t sceneHandle = 0;
    int32_t firstIndex = 0;
    int32_t count = 0;
};

struct GISettings
{
    DECLARE_SERIALIZE_TYPE("GISettings")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;
};

struct EnlightenRendererInformation
{
    DECLARE_SERIALIZE_TYPE("EnlightenRendererInformation")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem = Vector4f(0, 0, 0, 0);
    int32_t systemId = 0;
    Hash128 instanceHash;
};

struct EnlightenSystemInformation
{
    DECLARE_SERIALIZE_TYPE("EnlightenSystemInformation")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
};

struct EnlightenSystemAtlasInformation
{
    DECLARE_SERIALIZE_TYPE("EnlightenSystemAtlasInformation")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;
};

struct EnlightenTerrainChunksInformation
{
    DECLARE_SERIALIZE_TYPE("EnlightenTerrainChunksInformation")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;
};

// Which renderers belong to which realtime GI system and where each system lies in its atlas, for every
// loaded scene.
struct EnlightenSceneMapping
{
    dynamic_array<EnlightenRendererInformation> m_Renderers = dynamic_array<EnlightenRendererInformation>(kMemGI);
    dynamic_array<EnlightenSystemInformation> m_Systems = dynamic_array<EnlightenSystemInformation>(kMemGI);
    dynamic_array<Hash128> m_Probesets = dynamic_array<Hash128>(kMemGI);
    dynamic_array<SceneIndexRange> m_SceneRanges = dynamic_array<SceneIndexRange>(kMemGI);
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases =
        dynamic_array<EnlightenSystemAtlasInformation>(kMemGI);
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks =
        dynamic_array<EnlightenTerrainChunksInformation>(kMemGI);
    // (renderer instance ID, index into m_Renderers), sorted by ID, the first of equal IDs kept.
    dynamic_array<std::pair<int32_t, int32_t>> m_RendererLookup = dynamic_array<std::pair<int32_t, int32_t>>(kMemGI);

    void RebuildRendererLookup();
    // Appends another scene's mapping with its indices moved past this one's lists.
    void AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Removes the scene's systems, renderers, atlases and chunks; the packed shift of the atlas indices
    // that follow (see LightmapSettings::RemoveSceneLightmaps).
    uint64_t RemoveScene(int32_t sceneHandle);
    void TakeOver(EnlightenSceneMapping& other);
};

// The three texture IDs of one lightmap index (a texture that is not there is the black texture).
struct LightmapTextureIDs
{
    TextureID color = 0;
    TextureID directional = 0;
    TextureID shadowMask = 0;
};

// The lightmap textures as a frame reads them: counted, and copied before any change while a frame holds
// it, so a frame keeps the textures it started with.
struct SharedLightmapSettingsData
{
    MemLabelIdentifier label = kMemRenderer;
    std::atomic<int32_t> refCount{1};
    int32_t m_LightmapsMode = 1;
    bool usesShadowMask = false;
    dynamic_array<LightmapTextureIDs> lightmaps = dynamic_array<LightmapTextureIDs>(kMemRenderer);
    dynamic_array<LightmapTextureIDs> realtimeLightmaps = dynamic_array<LightmapTextureIDs>(kMemRenderer);

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record with the last reference.
    void Release();
    // The entry of the index, or all zeros past the count.
    LightmapTextureIDs GetLightmap(uint16_t index) const;
    LightmapTextureIDs GetRealtimeLightmap(uint16_t index) const;
};

// "Non-Directional" or "Directional".
const char* LightmapsModeName(int32_t mode);
// A packed index shift: the delta in the upper 32 bits, the first index that moves in the lower 32.
const uint64_t kNoIndexShift = 0xFFFFFFFFull;
// The index after the shift.
uint16_t ApplyIndexShift(uint16_t index, uint64_t shift);

// A scene's baked and realtime lightmapping; the active scene's manager holds what every loaded scene
// brought.
class LightmapSettings : public LevelGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
public:
    LightmapSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    // The scene-loaded, scene-unloaded and active-scene callbacks.
    static void InitializeClass();
    static void CleanupClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetDefaults() override;
    void PostLoad(PostLoadMode mode) override;

    // The shared record with one more reference; the caller releases it.
    SharedLightmapSettingsData* AcquireSharedData();
    const SharedLightmapSettingsData& GetSharedData() const { return *m_SharedData; }
    int32_t GetLightmapsMode() const { return m_SharedData->m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode);

    void RebuildSharedData();
    void SetRealtimeLightmapTextures(const LightmapTextureIDs* entries, int32_t count);
    // False, appending nothing, when the total would pass kMaxLightmapCount.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    uint64_t RemoveSceneLightmaps(int32_t sceneHandle);

    Vector4f GetLightmapDecodeValues() const;
    Vector4f GetRealtimeLightmapDecodeValues() const;

    LightProbes* GetLightProbes() const;
    bool HasLightProbePositions() const;
    bool HasLightProbeTetrahedra() const;

    // Scene events; public for the callbacks and for tests that stand in for the scene manager.
    void MergeLoadedScene(int32_t sceneHandle, const dynamic_array<Object*>& sceneObjects);
    void SetUpSingleSceneRanges(int32_t sceneHandle);
    void OnSceneUnloaded(int32_t sceneHandle);
    void TakeOverFrom(LightmapSettings& previous);

    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps = dynamic_array<LightmapData>(kMemRenderer);
    dynamic_array<SceneIndexRange> m_LightmapSceneRanges = dynamic_array<SceneIndexRange>(kMemRenderer);
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    bool m_UseShadowmask = true;

private:
    void MakeSharedDataUnique();

    SharedLightmapSettingsData* m_SharedData;
};

PLIMO_DECLARE_CLASS_REGISTRATION(LightmapSettings);

// The active scene's manager, or null.
LightmapSettings* TryGetLightmapSettings();
// The active scene's light probes, or null.
LightProbes* GetSceneLightProbes();
// The texture's ID, the black texture's for null.
TextureID GetTextureIDOrBlack(const Texture2D* texture);
