#pragma once

#include "Platform/Enlighten/GeoGuid.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/GI/Enlighten/SortedHash128.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"

class HLRTManager;
class AtlasedSystem;
class Texture2D;
class Light;
class RuntimeScene;
struct RadiosityData;
struct EnlightenRendererInformation;
struct EnlightenSceneMapping;
struct GIAtlasTextureSet;
struct ProbeSetMap;
namespace Enlighten
{
class BaseProbeSet;
}

// The realtime GI runtime: keeps the GI kit's systems and probe sets equal to the active scene mapping's,
// gives every system its place in a shared atlas and every probe set its slice of the probe output, and
// runs the kit once a frame while the scene enables realtime lightmaps. Main thread only.
class EnlightenRuntimeManager final : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    bool SetRendererEmission(int32_t rendererInstanceID, const ColorRGBA& colour) override;
    bool RequestMaterialUpdate(int32_t rendererInstanceID) override;
    void LoadSceneGIData(int32_t sceneHandle) override;
    void UpdateSceneGIData(const core::string& folder) override;
    void RequestAllMaterialUpdates() override;

    // The per-frame step of the player loop's GI stage.
    void Update();

    void SyncKitSystems(SortedHash128Set& target, bool unload);
    void SyncKitProbeSets(SortedHash128Set& target, bool unload, const ProbeSetMap& probeSetMap);
    void ResizeProbeOutput(size_t count);
    // Null when the system has no atlas or the texture is not there; kind 0 irradiance, 1 directionality,
    // 2 the precomputed RGBX texture.
    Texture2D* GetAtlasOutputTexture(const Hash128& radiositySystem, int32_t kind);
    bool AreGIOutputTexturesReady() override;
    void HandOverAtlasTextures();
    void ReleaseAllAtlasTextures();

    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    GIDataRegistry& GetDataRegistry() { return m_Data; }
    SortedHash128Map<Hash128>& GetRegisteredSystems() { return m_RegisteredSystems; }
    SortedHash128Map<Hash128>& GetRegisteredProbeSets() { return m_RegisteredProbeSets; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutput() const { return m_ProbeOutput; }
    const Hash128SortedVector& GetMaterialUpdateQueue() const { return m_MaterialQueue; }
    const Hash128SortedVector& GetAlbedoUploadQueue() const { return m_AlbedoQueue; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    uint32_t GetMaterialVersion() const { return m_MaterialVersion; }
    uint32_t GetOutputVersion() const { return m_OutputVersion; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    size_t GetAtlasTextureSetCount() const { return m_AtlasTextures.size(); }
    GIAtlasTextureSet* FindAtlasTextureSet(const Hash128& atlas) const;
    size_t GetLightCount() { return m_Lights.size(); }
    SortedHash128Map<int32_t>& GetLights() { return m_Lights; }

    // The falloff of lights without their own description; made on first use, counted by its holders.
    LightFalloff::Table& GetDefaultFalloffTable();
    // The per-frame input steps: the kit's lights and environment brought in line with the scene's.
    void UpdateGILights();
    void UpdateGIEnvironment();
    // Renders the system's albedo and, with the emission switch, its emission (else zero emission), and
    // makes its albedo and emission buffers again from them.
    bool PrepareSystemMaterials(const Hash128& system, bool emission);

private:
    struct ProbeSetEntry
    {
        Enlighten::BaseProbeSet* probeSet;
        int32_t lastOutputCounter;
    };

    void CreateUpdateManager();
    void SendWorkerProperties(bool forced);
    bool NeedsRecreation() const;
    void SyncWithLoadedData();
    // Marks the kit for solving after a change and, with an unload, frees the removed identifiers' data.
    void FinishSync(bool changed, void (GIDataRegistry::*unload)(const Hash128&),
                    const dynamic_array<SortedHash128MapEntry<Hash128>>& removed);
    bool AddSystem(const Hash128& data);
    bool AddProbeSet(const Hash128& data, const ProbeSetMap& probeSetMap, Geo::GeoGuid& kitId);
    void* GetAtlasOutputPointer(const Geo::GeoGuid& kitId, AtlasedSystem& system, int32_t kind, int32_t width,
                                int32_t height, int32_t& rowPitch, bool& rgb9e5);
    RadiosityData* FindKitSystemData(const Hash128& kitId);
    bool IssueAlbedoUpdate(const Hash128& system);
    bool SendGILight(const Hash128& identifier, const SharedLightData& light);
    void ReleaseAtlasTextureSet(GIAtlasTextureSet* set);
    void ClearEverything();

    Hash128SortedVector m_ReportedFailures;
    Hash128SortedVector m_WarnedTexelIdMaps;
    Hash128SortedVector m_MaterialQueue;
    Hash128SortedVector m_AlbedoQueue;
    uint32_t m_MaterialVersion = 0;
    uint32_t m_OutputVersion = 0;
    GIDataRegistry m_Data;
    int32_t m_WorkerThreadCount = 0;
    HLRTManager* m_UpdateManager = nullptr;
    unsigned char m_WorkerProperties[32];
    Hash128OrderedMap<Hash128> m_KitIds;
    Hash128OrderedMap<AtlasedSystem*> m_Systems;
    Hash128OrderedMap<GIAtlasTextureSet*> m_AtlasTextures;
    SortedHash128Map<int32_t> m_Lights;
    // Per-frame scratch of the light step, kept for its capacity.
    SortedHash128Map<int32_t> m_FrameLights;
    dynamic_array<Light*> m_FrameLightList = dynamic_array<Light*>(kMemGI);
    Hash128OrderedMap<ProbeSetEntry> m_ProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutput = dynamic_array<SphericalHarmonicsL2>(kMemDynamicArray);
    SortedHash128Map<Hash128> m_RegisteredSystems = SortedHash128Map<Hash128>(kMemDefault);
    SortedHash128Map<Hash128> m_RegisteredProbeSets;
    Hash128 m_EnvironmentHash;
    uint32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    uint32_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentId = {0, 8};
    uint32_t m_ProcessorCount = 0;
    LightFalloff::Table* m_DefaultFalloffTable = nullptr;
    int32_t m_CreationFormat = 22;
    int32_t m_CreationLightmapsMode = 0;
};

EnlightenRuntimeManager* GetEnlightenRuntimeManager();
// The mapping's record of a renderer by instance ID; null when it holds none.
const EnlightenRendererInformation* FindMappedRenderer(const EnlightenSceneMapping& mapping, int32_t rendererInstanceID);
// The GI data folder of a loaded scene: from the build's scene list by its build index, else its own path.
core::string GetSceneGIDataFolder(const RuntimeScene& scene);
// The irradiance texture format: 22 (RGB9e5) when the device takes it, else 4 (RGBM).
int32_t GetIrradianceOutputFormat();
bool IsIrradianceFormatRGB9e5();
void SetIrradianceOutputFormat(int32_t format);

// Runtime initialisation and the clean-up's first step.
void CreateEnlightenRuntime();
void DestroyEnlightenRuntime();
// The player loop's GI stage.
void EnlightenRuntimeFrameStep();
