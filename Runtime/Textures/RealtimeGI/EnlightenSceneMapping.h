#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

// How renderers, realtime-GI systems, probe sets, atlases and terrain chunks of the loaded scenes refer
// to one another. The lightmap settings keep one; it is read and changed on the main thread only.

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    // Scale x, scale y, offset x, offset y of the renderer's UVs in its system's atlas space.
    Vector4f dynamicLightmapSTInSystem{1.0f, 1.0f, 0.0f, 0.0f};
    int32_t systemId = 0;
    Hash128 instanceHash;
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    alignas(8) Hash128 inputSystemHash;
    alignas(8) Hash128 radiositySystemHash;
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    alignas(8) Hash128 atlasHash;
    int32_t firstSystemId = 0;
};

// A terrain split into a grid of chunk systems numbered row by row from firstSystemId.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;
};

// The systems one loaded scene brought.
struct EnlightenSceneRange
{
    Hash128 identifier;
    int32_t sceneHandle = 0;
    int32_t firstSystemIndex = 0;
    int32_t systemCount = 0;
};

struct EnlightenRendererLookupEntry
{
    int32_t instanceID = 0;
    int32_t rendererIndex = 0;
};

struct EnlightenSceneMapping
{
    dynamic_array<EnlightenRendererInformation> m_Renderers{kMemGI};
    dynamic_array<EnlightenSystemInformation> m_Systems{kMemGI};
    dynamic_array<Hash128> m_Probesets{kMemGI};
    dynamic_array<EnlightenSceneRange> sceneRanges{kMemGI};
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases{kMemGI};
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks{kMemGI};
    // Sorted by instance ID, one entry per distinct ID (the first renderer of equal IDs).
    dynamic_array<EnlightenRendererLookupEntry> rendererLookup{kMemGI};
};

// Look-ups; none changes the mapping.
const EnlightenRendererInformation* GetRendererInformation(const EnlightenSceneMapping& mapping,
                                                           int32_t rendererInstanceID);
Hash128 GetRendererInstanceHash(const EnlightenSceneMapping& mapping, int32_t rendererInstanceID);
Hash128 GetRendererSystemHash(const EnlightenSceneMapping& mapping, int32_t rendererInstanceID);
// A terrain answers with its first chunk's renderer record; anything else as a renderer.
Hash128 GetTerrainOrRendererInstanceHash(const EnlightenSceneMapping& mapping, int32_t instanceID);
int32_t GetSystemIndex(const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash);
const EnlightenSystemInformation* GetSystemInformation(const EnlightenSceneMapping& mapping,
                                                       const Hash128& inputSystemHash);
const EnlightenSystemAtlasInformation* GetSystemAtlasInformation(const EnlightenSceneMapping& mapping,
                                                                 const EnlightenSystemInformation& system);
const EnlightenSystemAtlasInformation* GetSystemAtlasInformation(const EnlightenSceneMapping& mapping,
                                                                 const Hash128& inputSystemHash);
const EnlightenRendererInformation* GetSystemFirstRenderer(const EnlightenSceneMapping& mapping,
                                                           int32_t systemIndex);
uint32_t GetSystemRendererCount(const EnlightenSceneMapping& mapping, int32_t systemIndex);
bool GetTerrainChunks(const EnlightenSceneMapping& mapping, int32_t terrainInstanceID,
                      int32_t& firstSystemIndex, int32_t& numChunksInX, int32_t& numChunksInY);
bool GetTerrainChunkCounts(const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash,
                           int32_t& numChunksInX, int32_t& numChunksInY);
bool GetTerrainChunkUVScaleOffset(const EnlightenSceneMapping& mapping, Vector4f& scaleOffset,
                                  int32_t terrainInstanceID, const Hash128& inputSystemHash);
int32_t GetSceneRangeIndex(const EnlightenSceneMapping& mapping, int32_t sceneHandle);
void CollectRadiositySystemHashes(const EnlightenSceneMapping& mapping, dynamic_array<Hash128>& hashes);
void CollectProbesetHashes(const EnlightenSceneMapping& mapping, dynamic_array<Hash128>& hashes);
// rendererOwnST is the renderer's own realtime-lightmap scale/offset when it supplies its own UVs, else
// null (the renderer interface lives above the textures and answers that question for its caller).
Vector4f GetRendererDynamicLightmapST(const Vector4f* rendererOwnST,
                                      const EnlightenRendererInformation& info);

// Changes.
void ResetSceneRanges(EnlightenSceneMapping& mapping, int32_t sceneHandle);
void AppendSceneMapping(EnlightenSceneMapping& mapping, int32_t sceneHandle,
                        const EnlightenSceneMapping& other);
// -1 when the removed range was the last one; else low 32 bits the first atlas index f that moves and
// high 32 bits the shift g - f to apply to every realtime lightmap index at least f.
int64_t RemoveSceneRange(EnlightenSceneMapping& mapping, int32_t rangeIndex);
void RebuildRendererLookup(EnlightenSceneMapping& mapping);
// Every live renderer that is not an asset.
void CollectSceneRenderers(dynamic_array<Object*>& renderers);

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    int32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static bool UsesRealtimeGI(const GISettings& settings)
    {
        return settings.m_EnableRealtimeLightmaps &&
               (settings.m_EnvironmentLightingMode == 0 || !settings.m_EnableBakedLightmaps);
    }
};
