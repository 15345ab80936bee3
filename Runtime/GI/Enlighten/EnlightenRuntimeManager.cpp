/*
 * Keeps the realtime GI kit in step with the scene and drives it once per frame. A scene update
 * loads the data files, then registers systems and probe sets by comparing the sorted set that is
 * registered with the set that is wanted. The frame update sends changed materials, environment,
 * lights and settings, steps the kit, uploads flagged atlas textures and announces new probe
 * values. The kit writes directly into atlas pixels and the probe array, so it is flushed before
 * that memory is moved or its source data unloaded. One manager exists at a time, made and freed
 * by the functions at the end.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenSolver.h"
#include "Platform/Enlighten/GeoCore.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GI/Debug/GIDebugTextureView.h"
#include "Runtime/GI/Enlighten/GIAtlasTextureSet.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIOutputTextures.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"
#include "Runtime/GI/Inputs/GIEnvironmentInputs.h"
#include "Runtime/GI/Inputs/GILightInputs.h"
#include "Runtime/GI/Inputs/GIMaterialInputs.h"
#include "Runtime/GI/Rendering/GISystemMaterialImages.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cstring>

namespace
{
// Owned here: CreateEnlightenRuntime sets it and DestroyEnlightenRuntime clears it, so it is null
// outside that span.
EnlightenRuntimeManager* s_Manager = nullptr;
// Kept outside the manager, so it survives a change of manager. Update compares it with the format
// the kit was created with.
int32_t s_IrradianceOutputFormat = kTexFormatRGB9e5Float;

// Sixteen bytes make 32 hex digits, plus the terminator. Used as a temporary in a log call, it
// lives until the whole call has ended, so its text can be passed as a plain pointer.
struct HexId
{
    char text[33];
    explicit HexId(const Hash128& hash)
    {
        BytesToHexString(hash.bytes, 16, text);
        text[32] = '\0';
    }
};

Geo::GeoGuid ToGuid(const Hash128& hash)
{
    return Geo::GeoGuid::FromBytes(hash.bytes);
}

// The reverse of ToGuid. The keys built here match the mapping's hashes as long as both directions
// keep the same byte order.
Hash128 ToHash(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    std::memcpy(hash.bytes, &guid, 16);
    return hash;
}

// Textures are remembered by instance ID, so one that was destroyed elsewhere resolves to null and
// not to a stale address. ID 0 stands for no texture.
Texture2D* ResolveTexture(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

// The kit knows a system by the GUID that the mapping stores as inputSystemHash, not by the hash
// of its data.
const EnlightenSystemInformation* FindMappedSystem(const EnlightenSceneMapping& mapping, const Geo::GeoGuid& kitId)
{
    const Hash128 hash = ToHash(kitId);
    for (const EnlightenSystemInformation& system : mapping.m_Systems)
        if (system.inputSystemHash == hash)
            return &system;
    return nullptr;
}

const EnlightenSystemAtlasInformation* FindAtlas(const EnlightenSceneMapping& mapping,
                                                 const EnlightenSystemInformation& system)
{
    // A system without an atlas, or with an index past the list, gives null, and callers go on
    // without an atlas.
    return system.atlasIndex >= 0 && size_t(system.atlasIndex) < mapping.m_SystemAtlases.size()
               ? &mapping.m_SystemAtlases[system.atlasIndex]
               : nullptr;
}

// The system of a renderer the mapping holds, by instance ID; null when it holds none.
const EnlightenSystemInformation* FindRendererSystem(const EnlightenSceneMapping& mapping, int32_t rendererInstanceID,
                                                     const EnlightenRendererInformation*& renderer)
{
    // The out parameter can be set although the function returns null, namely when the renderer's
    // system index is out of range. Callers must therefore test the result.
    renderer = FindMappedRenderer(mapping, rendererInstanceID);
    if (renderer == nullptr)
        return nullptr;
    const int32_t systemIndex = renderer->systemId;
    if (systemIndex < 0 || size_t(systemIndex) >= mapping.m_Systems.size())
        return nullptr;
    return &mapping.m_Systems[systemIndex];
}

const EnlightenSceneMapping* GetActiveSceneMapping()
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    return settings != nullptr ? &settings->m_EnlightenSceneMapping : nullptr;
}

bool RealtimeLightmapsEnabled()
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    return settings != nullptr && settings->m_GISettings.m_EnableRealtimeLightmaps;
}

int32_t SceneLightmapsMode()
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

// Callback for UnloadOrphanSystemData. It looks at the registered map, so it has to run before
// that map is emptied.
bool IsSystemInUse(const Hash128& identifier, void* user)
{
    return static_cast<EnlightenRuntimeManager*>(user)->GetRegisteredSystems().Contains(identifier);
}

void BuildSceneProbeSetMap(ProbeSetMap& map)
{
    if (const LightProbes* probes = GetSceneLightProbes())
        probes->BuildProbeSetMap(map);
}

// Merges the two sorted sequences: what only the target holds, and what only the registered hold.
template <class Registered, class Target, class Added, class Removed>
void SplitAddedAndRemoved(Registered& registered, Target& target, Added& added, Removed& removed)
{
    auto r = registered.begin();
    const auto rEnd = registered.end();
    auto t = target.begin();
    const auto tEnd = target.end();
    while (r != rEnd || t != tEnd)
    {
        // The smaller key is handled first: with 1 and 3 registered and 2 and 3 in the target, 1
        // is removed, 2 is added and 3 is passed over. Both sequences must be sorted by
        // Hash128Less. Entries are copied out, so the caller can erase from the registered map
        // afterwards.
        if (t == tEnd || (r != rEnd && Hash128Less(r->key, GetHash128Key(*t))))
            removed.push_back(*r++);
        else if (r == rEnd || Hash128Less(GetHash128Key(*t), r->key))
            added.push_back(*t++);
        else
        {
            ++r;
            ++t;
        }
    }
}

// The worker properties as the engine sends them.
struct WorkerPropertiesValues
{
    uint32_t mode;
    float indirectOutputScale;
    float bounceScale;
    float temporalCoherenceThreshold;
    float fourth;
    float one;
    uint32_t zero;
    uint8_t flags;
};
// The struct is copied byte for byte into m_WorkerProperties and from there into the kit's own
// type. Seven four-byte fields, one flag byte and three bytes of padding make 32.
static_assert(sizeof(WorkerPropertiesValues) == 32);
} // namespace

int32_t GetIrradianceOutputFormat()
{
    return s_IrradianceOutputFormat;
}

bool IsIrradianceFormatRGB9e5()
{
    return s_IrradianceOutputFormat == kTexFormatRGB9e5Float;
}

void SetIrradianceOutputFormat(int32_t format)
{
    // Any other format falls back to RGBA32, so two values are possible. An existing kit keeps its
    // format until Update finds the difference and recreates it.
    s_IrradianceOutputFormat = format == kTexFormatRGB9e5Float ? kTexFormatRGB9e5Float : kTexFormatRGBA32;
}

const EnlightenRendererInformation* FindMappedRenderer(const EnlightenSceneMapping& mapping, int32_t rendererInstanceID)
{
    const auto& lookup = mapping.m_RendererLookup;
    // A binary search, so the lookup must be sorted by instance ID. Each pair holds the ID and an
    // index into m_Renderers, and that index is checked too before it is used.
    auto found = std::lower_bound(lookup.begin(), lookup.end(), rendererInstanceID,
                                  [](const std::pair<int32_t, int32_t>& e, int32_t id) { return e.first < id; });
    if (found == lookup.end() || found->first != rendererInstanceID || found->second < 0 ||
        size_t(found->second) >= mapping.m_Renderers.size())
        return nullptr;
    return &mapping.m_Renderers[found->second];
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return s_Manager;
}

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_ProcessorCount(uint32_t(GetProcessorCount()))
{
    // Mode 1 differs from the mode 2 that SendWorkerProperties stores, so its early return cannot
    // be taken before it has sent once. The fields it does not assign keep the values given here.
    const WorkerPropertiesValues initial = {1, 1.0f, 0.9f, 1.0f, 0.0625f, 1.0f, 0, 0x3C};
    std::memcpy(m_WorkerProperties, &initial, sizeof(initial));
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The scene's probes may still point at m_ProbeOutput, which dies with this object. The
    // pointer is withdrawn only if it is this manager's own.
    if (LightProbes* probes = GetSceneLightProbes())
        if (probes->GetRealtimeCoefficients() == &m_ProbeOutput)
            probes->SetRealtimeCoefficients(nullptr);
    ClearEverything();
    // The kit's systems go before the atlas sets they count on.
    HLRTManager::Destroy(m_UpdateManager);
    m_UpdateManager = nullptr;
    ReleaseAllAtlasTextures();
    if (m_EnvironmentBuffer != nullptr)
        FreeWithLabel(m_EnvironmentBuffer, kMemGI);
    // Lights that still hold the default table keep it alive.
    if (m_DefaultFalloffTable != nullptr)
        m_DefaultFalloffTable->Release();
}

void EnlightenRuntimeManager::ClearEverything()
{
    // Comes before the syncs, because IsSystemInUse consults the registered systems. The data of
    // those still registered is unloaded by the syncs below.
    m_Data.UnloadOrphanSystemData(&IsSystemInUse, this);
    SortedHash128Set none;
    ProbeSetMap noProbeSets;
    SyncKitSystems(none, true);
    SyncKitProbeSets(none, true, noProbeSets);
    if (m_UpdateManager != nullptr)
        m_UpdateManager->Update();
    // The queues hold the IDs of systems that have just been removed, so nothing in them can be
    // carried out any more.
    m_MaterialQueue = Hash128SortedVector();
    m_AlbedoQueue = Hash128SortedVector();
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
}

bool EnlightenRuntimeManager::SetRendererEmission(int32_t rendererInstanceID, const ColorRGBA& colour)
{
    const EnlightenSceneMapping* mapping = GetActiveSceneMapping();
    const EnlightenRendererInformation* renderer = nullptr;
    const EnlightenSystemInformation* system =
        mapping != nullptr ? FindRendererSystem(*mapping, rendererInstanceID, renderer) : nullptr;
    // The mapping may name a system whose data is not loaded; the call then returns false and
    // nothing is queued.
    RadiosityData* data = system != nullptr ? m_Data.FindSystemData(system->radiositySystemHash) : nullptr;
    if (data == nullptr || !EnsureMaterialBuffers(*data))
        return false;
    // The colour arrives in gamma space while the buffer holds linear values. Alpha is not a
    // colour channel and passes unchanged.
    const ColorRGBA linear(GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b),
                           colour.a);
    if (!SetInstanceEmission(*data, renderer->instanceHash, linear))
        return false;
    // Goes straight to the albedo queue: the emission has been written to the buffer, so the
    // material images need no new rendering.
    m_AlbedoQueue.Insert(system->inputSystemHash);
    return true;
}

bool EnlightenRuntimeManager::RequestMaterialUpdate(int32_t rendererInstanceID)
{
    const EnlightenSceneMapping* mapping = GetActiveSceneMapping();
    const EnlightenRendererInformation* renderer = nullptr;
    const EnlightenSystemInformation* system =
        mapping != nullptr ? FindRendererSystem(*mapping, rendererInstanceID, renderer) : nullptr;
    if (system == nullptr)
        return false;
    // Just marks the system; its images are rendered in the next Update that finds the kit idle.
    // Repeated requests before then cost one rendering, as the queue holds an ID once.
    m_MaterialQueue.Insert(system->inputSystemHash);
    return true;
}

void EnlightenRuntimeManager::RequestAllMaterialUpdates()
{
    for (const auto& entry : m_RegisteredSystems)
        m_MaterialQueue.Insert(entry.value);
}

void EnlightenRuntimeManager::LoadSceneGIData(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    RuntimeScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (scene == nullptr)
        return;
    UpdateSceneGIData(GetSceneGIDataFolder(*scene));
}

core::string GetSceneGIDataFolder(const RuntimeScene& scene)
{
    // A scene outside the build (index -1) keeps its own path.
    const int32_t index = scene.GetBuildIndex();
    // A scene in the build takes the path that the build settings list at its index. An index past
    // that list falls back to the scene's own path.
    core::string path = scene.GetPath();
    if (index != -1)
        if (BuildSettings* build = GetBuildSettingsPtr())
            if (index >= 0 && size_t(index) < build->scenes.size())
                path = build->scenes[index];
    return GetSceneGIDataFolder(path);
}

void EnlightenRuntimeManager::UpdateSceneGIData(const core::string& folder)
{
    // One scene update synchronises more than once; each failure is told once.
    m_ReportedFailures = Hash128SortedVector();
    // The worker may still be reading data or writing results that the steps below replace.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushAndWait();
    SortedHash128Set wantedSystems;
    SortedHash128Set wantedProbeSets;
    if (const EnlightenSceneMapping* mapping = GetActiveSceneMapping())
    {
        for (const EnlightenSystemInformation& system : mapping->m_Systems)
            wantedSystems.Add(system.radiositySystemHash);
        wantedProbeSets.Assign(mapping->m_Probesets.data(), mapping->m_Probesets.size());
    }
    LightProbes* probes = GetSceneLightProbes();
    // An empty folder loads nothing, yet the syncs below still run and remove what the scene no
    // longer wants.
    if (!folder.empty())
    {
        m_Data.LoadSystemData(folder, wantedSystems);
        m_Data.LoadProbeSetData(folder, wantedProbeSets);
    }
    const size_t probeCount = probes != nullptr ? size_t(probes->GetProbeCount()) : 0;
    // Has to happen before the probe sets are added, because AddProbeSet hands the kit addresses
    // inside this array.
    if (probeCount != m_ProbeOutput.size() || !wantedProbeSets.Equals(m_Data.GetLoadedProbeSets()))
        ResizeProbeOutput(probeCount);
    ProbeSetMap probeSetMap;
    BuildSceneProbeSetMap(probeSetMap);
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    // First pass, against what the scene wants. Passing true unloads the data of whatever drops
    // out, after the kit has let go of it.
    SyncKitSystems(wantedSystems, true);
    SyncKitProbeSets(wantedProbeSets, true, probeSetMap);
    m_Data.CommitLoadedData();
    m_Data.PruneSystemData(wantedSystems);
    m_Data.PruneProbeSetData(wantedProbeSets);
    // Second pass, against what the registry holds after the commit and the pruning, so systems
    // whose data has become available are registered now.
    SyncWithLoadedData();
    if (probes != nullptr)
        probes->SetRealtimeCoefficients(&m_ProbeOutput);
    if (RealtimeLightmapsEnabled())
    {
        RequestAllMaterialUpdates();
        // This value differs from the empty hash and, in practice, from any computed one, so the
        // next UpdateGIEnvironment sees a change and renders the environment again.
        std::memset(m_EnvironmentHash.bytes, 0xFF, 16);
    }
    // Comes last, because the atlas textures are found through the systems registered above.
    HandOverAtlasTextures();
}

void EnlightenRuntimeManager::SyncWithLoadedData()
{
    ProbeSetMap probeSetMap;
    BuildSceneProbeSetMap(probeSetMap);
    SyncKitSystems(m_Data.GetLoadedSystems(), false);
    SyncKitProbeSets(m_Data.GetLoadedProbeSets(), false, probeSetMap);
}

void EnlightenRuntimeManager::ResizeProbeOutput(size_t count)
{
    // The worker writes into this array through raw addresses, so it must be idle while the memory
    // may move.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushAndWait();
    // The resize leaves new elements undefined and may keep old ones; the memset below brings all
    // of them to zero, so no result from the previous scene shows through.
    m_ProbeOutput.resize_uninitialized(count);
    if (count != 0)
        std::memset(static_cast<void*>(m_ProbeOutput.data()), 0, count * sizeof(SphericalHarmonicsL2));
}

void EnlightenRuntimeManager::CreateUpdateManager()
{
    SortedHash128Set none;
    ProbeSetMap noProbeSets;
    // Empty targets take everything out of the old kit. Passing false keeps the data loaded, which
    // lets SyncWithLoadedData register it again with the new one.
    SyncKitSystems(none, false);
    SyncKitProbeSets(none, false, noProbeSets);
    HLRTManager::Destroy(m_UpdateManager);
    m_UpdateManager = nullptr;
    // Lights and environment were known to the old kit alone. With the records emptied, the next
    // Update finds them all new and sends them again.
    m_Lights.Clear();
    m_EnvironmentHash = Hash128();
    // These three values are remembered as used, so that NeedsRecreation can notice a later
    // change.
    m_WorkerThreadCount = GetGIWorkerThreadCount();
    m_CreationFormat = GetIrradianceOutputFormat();
    m_CreationLightmapsMode = SceneLightmapsMode();
    m_UpdateManager = HLRTManager::Create(m_WorkerThreadCount, m_CreationFormat, m_CreationLightmapsMode);
    // Update does nothing without a kit; the next UpdateSceneGIData tries to create one again.
    if (m_UpdateManager == nullptr)
        return;
    // Forced, since the new kit has not received any values even if the stored ones match the
    // settings.
    SendWorkerProperties(true);
    SyncWithLoadedData();
}

void EnlightenRuntimeManager::SendWorkerProperties(bool forced)
{
    float bounce = 1.0f;
    float indirect = 1.0f;
    float temporal = 1.0f;
    if (const LightmapSettings* settings = TryGetLightmapSettings())
    {
        bounce = settings->m_GISettings.m_BounceScale;
        indirect = settings->m_GISettings.m_IndirectOutputScale;
        temporal = settings->m_GISettings.m_TemporalCoherenceThreshold;
    }
    WorkerPropertiesValues values;
    std::memcpy(&values, m_WorkerProperties, sizeof(values));
    // Compares with the values stored at the last send, so an unchanged scene sends nothing. The
    // floats are copies of the settings, which makes exact comparison fitting.
    if (!forced && values.bounceScale == bounce && values.indirectOutputScale == indirect &&
        values.temporalCoherenceThreshold == temporal && values.mode == 2)
        return;
    values.fourth = 0.2f;
    values.bounceScale = bounce;
    values.indirectOutputScale = indirect;
    values.temporalCoherenceThreshold = temporal;
    values.mode = 2;
    // Stored before the check for a kit, so the values are remembered even when there is nothing
    // to send them to.
    std::memcpy(m_WorkerProperties, &values, sizeof(values));
    if (m_UpdateManager == nullptr)
        return;
    Enlighten::UpdateManagerWorkerProperties sent;
    std::memcpy(&sent, m_WorkerProperties, sizeof(sent));
    m_UpdateManager->SetWorkerProperties(&sent);
    m_UpdateManager->SetUpdateCounter(-1);
}

bool EnlightenRuntimeManager::NeedsRecreation() const
{
    // The kit receives these values at creation, so a change to any of them calls for a new one.
    return GetGIWorkerThreadCount() != m_WorkerThreadCount || GetIrradianceOutputFormat() != m_CreationFormat ||
           SceneLightmapsMode() != m_CreationLightmapsMode;
}

// ---- systems and probe sets

void EnlightenRuntimeManager::FinishSync(bool changed, void (GIDataRegistry::*unload)(const Hash128&),
                                         const dynamic_array<SortedHash128MapEntry<Hash128>>& removed)
{
    if (changed && m_UpdateManager != nullptr)
        m_UpdateManager->SetUpdateCounter(-1);
    // A null function means the data stays loaded, as when the kit is being recreated and will
    // need it again.
    if (unload == nullptr)
        return;
    // The worker must be done with the data before it goes.
    for (const auto& entry : removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->FlushAndWait();
        (m_Data.*unload)(entry.key);
    }
}

void EnlightenRuntimeManager::SyncKitSystems(SortedHash128Set& target, bool unload)
{
    // Equal hashes mean nothing to do, which ends most calls early when scenes stay the same. A
    // system that could not be added stays out of the registered map, keeps the hashes apart and
    // is tried again by the next sync.
    if (m_RegisteredSystems.GetContentHash() == target.GetContentHash())
        return;
    dynamic_array<Hash128> added(kMemTempAlloc);
    dynamic_array<SortedHash128MapEntry<Hash128>> removed(kMemTempAlloc);
    SplitAddedAndRemoved(m_RegisteredSystems, target, added, removed);
    for (const auto& entry : removed)
    {
        auto system = m_Systems.find(entry.value);
        if (m_UpdateManager != nullptr)
        {
            if (system != m_Systems.end())
            {
                // The solution space is released while its system still exists; the system itself
                // is removed from the kit afterwards.
                Enlighten::SolutionSpace* space = system->second->GetSolutionSpace(0);
                m_UpdateManager->ReleaseSystemSolutionSpaces(&space, 1);
            }
            m_UpdateManager->RemoveSystem(ToGuid(entry.value), 0);
        }
        // All three maps have to lose the system together. The registered map is keyed by the data
        // hash, the other two by the kit's ID.
        m_KitIds.erase(entry.value);
        if (system != m_Systems.end())
            m_Systems.erase(system);
        m_RegisteredSystems.Erase(entry.key);
    }
    bool changed = !removed.empty();
    // The compound assignment calls AddSystem for each entry; a short-circuiting test would stop
    // adding after the first success.
    for (const Hash128& data : added)
        changed |= AddSystem(data);
    // Runs after the removals, because the data they were built on may be unloaded only when the
    // kit no longer uses it.
    FinishSync(changed, unload ? &GIDataRegistry::UnloadSystemData : nullptr, removed);
}

bool EnlightenRuntimeManager::AddSystem(const Hash128& data)
{
    const RadiosityData* record = m_Data.FindSystemData(data);
    const HexId hex(data);
    if (record == nullptr || record->radSystemCore == nullptr)
    {
        // Insert is true for a hash that is new to the list, so the message appears once although
        // a scene update syncs several times.
        if (m_ReportedFailures.Insert(data))
            LogReport(kLogModeError, 0, "Error adding Enlighten system data: %s. RadiosityData is missing.", hex.text);
        return false;
    }
    if (m_UpdateManager == nullptr)
        return false;
    const Enlighten::RadSystemCore& core = *record->radSystemCore;
    // The ID comes from the data's header. It differs in role from the data hash, and both
    // directions are recorded at the end of this function.
    const Geo::GeoGuid kitId = Geo::GeoGuid::FromBytes(core.header.systemId);
    // Width and height count from the system's offset: in an atlas of size 256, an offset of 200
    // leaves room for a width of at most 56. The sum is made in 64 bits, so large values cannot
    // wrap past the test.
    const int32_t w = core.header.outputWidth;
    const int32_t h = core.header.outputHeight;
    // A system that does not fit its atlas would have the kit write past the atlas pixels.
    if (const EnlightenSceneMapping* mapping = GetActiveSceneMapping())
        if (const EnlightenSystemInformation* info = FindMappedSystem(*mapping, kitId))
            if (const EnlightenSystemAtlasInformation* atlas = FindAtlas(*mapping, *info))
                if (info->atlasOffsetX < 0 || info->atlasOffsetY < 0 || w <= 0 || h <= 0 ||
                    int64_t(info->atlasOffsetX) + w > atlas->atlasSize ||
                    int64_t(info->atlasOffsetY) + h > atlas->atlasSize)
                {
                    if (m_ReportedFailures.Insert(data))
                        LogReport(kLogModeError, 0, "Error adding Enlighten system %s: Failed to allocate system.",
                                  hex.text);
                    return false;
                }
    Enlighten::BaseSystem* allocated =
        m_UpdateManager->AllocateSystem(kitId, record->inputWorkspace, record->visibilityData, 1);
    if (allocated == nullptr)
    {
        if (m_ReportedFailures.Insert(data))
            LogReport(kLogModeError, 0, "Error adding Enlighten system %s: Failed to allocate system.", hex.text);
        return false;
    }
    // Relies on the manager allocating its systems as AtlasedSystem; nothing checks the type at
    // this point.
    auto* system = static_cast<AtlasedSystem*>(allocated);
    if (!m_UpdateManager->AddSystem(system))
    {
        // The kit did not take the system over, so it is destroyed here. After a successful
        // AddSystem the kit owns it, and the failure further down merely asks for its removal.
        m_UpdateManager->RemoveSystem(kitId, 0);
        Enlighten::DestroySystem(system);
        if (m_ReportedFailures.Insert(data))
            LogReport(kLogModeError, 0, "Error adding Enlighten system %s: Failed to add system to manager.", hex.text);
        return false;
    }
    // Slots past the output kinds stay null, which the clean-up loop below allows for.
    Enlighten::IGpuTexture* textures[Enlighten::kSolutionSpaceTextureSlots] = {};
    bool rgb9e5 = false;
    for (int32_t kind = 0; kind < Enlighten::kOutputKindCount; ++kind)
    {
        int32_t rowPitch = 0;
        bool kindRGB9e5 = false;
        // Shadows the parameter of the same name: inside this loop it is the address of the
        // system's first atlas texel, not the data hash.
        void* data = GetAtlasOutputPointer(kitId, *system, kind, w, h, rowPitch, kindRGB9e5);
        if (kind == 0)
            rgb9e5 = kindRGB9e5;
        PlimoGPUTextureUpdater* updater = PlimoGPUTextureUpdater::Create(kind, kindRGB9e5, rowPitch, w, h, data);
        textures[kind] = updater != nullptr ? PlimoGPUTexture::Create(updater) : nullptr;
    }
    // The irradiance is written in the format its atlas texture has.
    const uint32_t kitFormat = system->GetAtlas() != nullptr ? GetKitIrradianceFormat(rgb9e5 ? kTexFormatRGB9e5Float : 0)
                                                             : GetKitIrradianceFormat(m_CreationFormat);
    Enlighten::SolutionSpace* space = m_UpdateManager->AllocateSystemSolutionSpace(&core, textures, kitFormat);
    if (space == nullptr)
    {
        // Without a solution space nobody has taken over the textures, so they are released here.
        for (Enlighten::IGpuTexture* texture : textures)
            if (texture != nullptr)
                texture->Release();
        // The kit drops the system, and its destructor gives the atlas users back.
        m_UpdateManager->RemoveSystem(kitId, 0);
        if (m_ReportedFailures.Insert(data))
            LogReport(kLogModeError, 0, "Error adding Enlighten system %s: Failed to allocate system solution space.",
                  hex.text);
        return false;
    }
    system->SetSolutionSpaces(&space, 1);
    // Each system is tied to the one environment that UpdateGIEnvironment maintains under this ID.
    EnqueueSetParameter<Enlighten::BaseSystem, Geo::GeoGuid>(*m_UpdateManager, kitId,
                                                             &Enlighten::BaseSystem::SetEnvironmentId, m_EnvironmentId);
    // Registered after every step has succeeded, so a system in this map is complete. The key is
    // the data hash, the value the kit's ID.
    auto& registered = m_RegisteredSystems.Add();
    registered.key = data;
    registered.value = ToHash(kitId);
    m_Systems[ToHash(kitId)] = system;
    m_KitIds[ToHash(kitId)] = data;
    // Queued so that the next Update renders its materials and sends the albedo; a new system has
    // had neither.
    m_MaterialQueue.Insert(ToHash(kitId));
    return true;
}

// Finds where the kit shall write one output kind of a system, creating the shared atlas textures
// on the way. The first system of an atlas makes them and later ones reuse them. Null means that
// there is no address to write to, either for want of an atlas or because the texture cannot be
// had.
void* EnlightenRuntimeManager::GetAtlasOutputPointer(const Geo::GeoGuid& kitId, AtlasedSystem& system, int32_t kind,
                                                     int32_t width, int32_t height, int32_t& rowPitch, bool& rgb9e5)
{
    rowPitch = 0;
    rgb9e5 = false;
    const EnlightenSceneMapping* mapping = GetActiveSceneMapping();
    const EnlightenSystemInformation* info = mapping != nullptr ? FindMappedSystem(*mapping, kitId) : nullptr;
    const EnlightenSystemAtlasInformation* atlas = info != nullptr ? FindAtlas(*mapping, *info) : nullptr;
    if (atlas == nullptr)
    {
        system.SetAtlas(nullptr);
        return nullptr;
    }
    const int32_t size = atlas->atlasSize;
    // The subscript inserts a null entry for an unknown atlas, and the reference lets the
    // assignment below fill the map directly.
    GIAtlasTextureSet*& set = m_AtlasTextures[atlas->atlasHash];
    // An existing set is counted up for this use, while a new one starts with the count its
    // constructor gives it. The set cannot be released while the count is above zero.
    if (set == nullptr)
        set = new (kMemGI, 16, __FILE__, __LINE__) GIAtlasTextureSet();
    else
        set->userCount.fetch_add(1, std::memory_order_acq_rel);
    // Also true when the texture was destroyed elsewhere: its old ID no longer resolves, and a new
    // texture takes its place.
    if (ResolveTexture(set->textureIDs[kind]) == nullptr)
    {
        Texture2D* texture = BuildSystemTexture(size, size, kind == 0 ? kGITextureIrradiance : kGITextureDirectionality);
        set->textureIDs[kind] = texture != nullptr ? texture->GetInstanceID() : 0;
        // Flagged for upload, so the next Update sends the fresh pixels, but not as valid:
        // AreGIOutputTexturesReady holds back until results have arrived.
        set->uploadFlags[kind].store(1);
        set->validFlags[kind].store(0);
    }
    // The third texture is dealt with along with the directionality. Its texels come from the
    // loaded data, not from the solver, which is why it is marked valid at once below.
    if (kind == 1)
    {
        Texture2D* rgbx = ResolveTexture(set->textureIDs[2]);
        if (rgbx == nullptr)
            rgbx = BuildSystemTexture(size, size, kGITextureDirectionality);
        // While a system is being added it has no entry in m_KitIds yet, so the mapping's data
        // hash stands in. The count test keeps the subscript from inserting an empty entry.
        const RadiosityData* record = m_Data.FindSystemData(m_KitIds.count(ToHash(kitId)) != 0
                                                                ? m_KitIds[ToHash(kitId)]
                                                                : info->radiositySystemHash);
        ImageReference image;
        if (rgbx != nullptr && record != nullptr && record->rgbxTexture != nullptr &&
            rgbx->GetWriteImageReference(&image, 0, 0))
        {
            const Geo::GeoRGBXTexture& source = *record->rgbxTexture;
            // The copy moves four bytes per texel, so an image in a format of another size is left
            // as it is.
            const int32_t bytes = GetBytesFromTextureFormat(image.format);
            // Only what lies inside the atlas is copied.
            const int32_t copyW = std::min(source.GetWidth(), image.width - info->atlasOffsetX);
            // With an image height of 128, an offset of 100 and a source 64 high, 28 rows are
            // copied.
            const int32_t copyH = std::min(source.GetHeight(), image.height - info->atlasOffsetY);
            for (int32_t y = 0; y < copyH && bytes == 4; ++y)
                std::memcpy(image.GetRowPtr(info->atlasOffsetY + y) + size_t(info->atlasOffsetX) * 4,
                            source.GetTexels() + size_t(y) * size_t(source.GetWidth()), size_t(copyW) * 4);
        }
        if (rgbx != nullptr)
        {
            set->textureIDs[2] = rgbx->GetInstanceID();
            set->uploadFlags[2].store(1);
            set->validFlags[2].store(1);
        }
    }
    Texture2D* texture = ResolveTexture(set->textureIDs[kind]);
    // Attached before the checks below, so the system knows its set even when no address can be
    // returned.
    system.SetAtlas(set);
    if (texture == nullptr)
        return nullptr;
    // The address returned here is written to for as long as the system is registered, so the
    // texture needs pixel memory of its own.
    texture->UnshareTextureData();
    ImageReference image;
    if (!texture->GetWriteImageReference(&image, 0, 0))
        return nullptr;
    const TextureFormat format = texture->GetTextureFormat();
    // Reports the format the texture really has, which may differ from the one asked for;
    // AddSystem picks the kit's output format from it.
    rgb9e5 = format == kTexFormatRGB9e5Float;
    rowPitch = GetRowBytesFromWidthAndFormat(size, format);
    (void)width;
    (void)height;
    // Rows first, then texels: with four bytes per texel and an atlas of size 256, the pitch is
    // 1024 and offset (16, 8) lies 8 * 1024 + 16 * 4 = 8256 bytes in.
    return image.data + size_t(info->atlasOffsetY) * size_t(rowPitch) +
           size_t(info->atlasOffsetX) * size_t(GetBytesFromTextureFormat(format));
}

void EnlightenRuntimeManager::SyncKitProbeSets(SortedHash128Set& target, bool unload, const ProbeSetMap& probeSetMap)
{
    // The same early exit as for systems; a probe set that could not be added is tried again by
    // the next sync.
    if (m_RegisteredProbeSets.GetContentHash() == target.GetContentHash())
        return;
    dynamic_array<Hash128> added(kMemTempAlloc);
    dynamic_array<SortedHash128MapEntry<Hash128>> removed(kMemTempAlloc);
    SplitAddedAndRemoved(m_RegisteredProbeSets, target, added, removed);
    for (const auto& entry : removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveProbeSet(ToGuid(entry.value), 0);
        m_KitIds.erase(entry.value);
        m_ProbeSets.erase(entry.value);
        m_RegisteredProbeSets.Erase(entry.key);
    }
    bool changed = !removed.empty();
    for (const Hash128& data : added)
    {
        // Checked before AddProbeSet, which uses the record and its core without looking again.
        const ProbeSetData* record = m_Data.FindProbeSetData(data);
        if (record == nullptr || record->radProbeSetCore == nullptr)
        {
            if (m_ReportedFailures.Insert(data))
                LogReport(kLogModeError, 0, "Error adding Enlighten probeset %s: Data not available.", HexId(data).text);
            continue;
        }
        Geo::GeoGuid kitId;
        if (AddProbeSet(data, probeSetMap, kitId))
        {
            auto& registered = m_RegisteredProbeSets.Add();
            registered.key = data;
            registered.value = ToHash(kitId);
            changed = true;
        }
    }
    FinishSync(changed, unload ? &GIDataRegistry::UnloadProbeSetData : nullptr, removed);
}

bool EnlightenRuntimeManager::AddProbeSet(const Hash128& data, const ProbeSetMap& probeSetMap, Geo::GeoGuid& kitId)
{
    // The offset is the index of the set's first probe in m_ProbeOutput. A negative one means the
    // scene's probes do not include the set, which is passed over without a message.
    const int32_t offset = probeSetMap.FindOffset(data);
    if (offset < 0 || m_UpdateManager == nullptr)
        return false;
    const ProbeSetData& record = *m_Data.FindProbeSetData(data);
    const Enlighten::RadProbeSetCore& core = *record.radProbeSetCore;
    const uint32_t count = core.header.probeCount;
    kitId = Geo::GeoGuid::FromBytes(core.header.probeSetId);
    const HexId hex(data);
    // A slice past the probe output would have the kit write past it.
    Enlighten::BaseProbeSet* probeSet = nullptr;
    // The kit takes the positions as one (x, y, z, 1) per probe, or none when they do not match.
    const void* positions = record.positions != nullptr && record.positions->positions.size() == count
                                ? record.positions->positions.data()
                                : nullptr;
    // Offset 10 with 4 probes needs an output of at least 14 entries, and the kit is told of 4 *
    // 108 = 432 bytes. The sum is made in 64 bits so that it cannot wrap.
    if (uint64_t(offset) + count <= m_ProbeOutput.size())
        probeSet = m_UpdateManager->AllocateProbeSet(&core, 0, positions, 9,
                                                     m_ProbeOutput.data()[offset].sh, size_t(count) * 108);
    if (probeSet == nullptr)
    {
        if (m_ReportedFailures.Insert(data))
            LogReport(kLogModeError, 0, "Error adding Enlighten probe set: Failed to allocate probe set %s.", hex.text);
        return false;
    }
    if (!m_UpdateManager->AddProbeSet(probeSet))
    {
        // The kit refused the set, so the reference from the allocation is given back here.
        probeSet->Release();
        if (m_ReportedFailures.Insert(data))
            LogReport(kLogModeError, 0, "Error adding Enlighten probe set: Failed to add probe set %s to update manager.",
                  hex.text);
        return false;
    }
    EnqueueSetParameter<Enlighten::BaseProbeSet, Geo::GeoGuid>(
        *m_UpdateManager, kitId, &Enlighten::BaseProbeSet::SetEnvironmentId, m_EnvironmentId);
    // An entry already stored under this ID keeps its last counter and just gets the new pointer,
    // so Update still compares against the last value it saw.
    auto inserted = m_ProbeSets.try_emplace(ToHash(kitId), ProbeSetEntry{probeSet, 0});
    if (!inserted.second)
        inserted.first->second.probeSet = probeSet;
    m_KitIds[ToHash(kitId)] = data;
    return true;
}

GIAtlasTextureSet* EnlightenRuntimeManager::FindAtlasTextureSet(const Hash128& atlas) const
{
    auto found = m_AtlasTextures.find(atlas);
    return found != m_AtlasTextures.end() ? found->second : nullptr;
}

Texture2D* EnlightenRuntimeManager::GetAtlasOutputTexture(const Hash128& radiositySystem, int32_t kind)
{
    if (kind < 0 || kind >= GIAtlasTextureSet::kTextureCount)
        return nullptr;
    // The registered map turns the data hash into the kit's ID, and that ID finds the system with
    // its atlas set.
    auto registered = m_RegisteredSystems.Find(radiositySystem);
    if (registered == m_RegisteredSystems.end())
        return nullptr;
    auto system = m_Systems.find(registered->value);
    if (system == m_Systems.end() || system->second->GetAtlas() == nullptr)
        return nullptr;
    return ResolveTexture(system->second->GetAtlas()->textureIDs[kind]);
}

// Ready means that every registered system has valid input lighting and that its atlas textures
// are both solved and uploaded. With no systems registered the answer is true.
bool EnlightenRuntimeManager::AreGIOutputTexturesReady()
{
    for (const auto& entry : m_RegisteredSystems)
    {
        auto found = m_Systems.find(entry.value);
        if (found == m_Systems.end())
            continue;
        const AtlasedSystem& system = *found->second;
        if (system.GetInputLightingBuffer() != nullptr && !system.IsInputLightingValid())
            return false;
        const GIAtlasTextureSet* set = system.GetAtlas();
        if (set == nullptr)
            continue;
        for (int32_t kind = 0; kind < GIAtlasTextureSet::kTextureCount; ++kind)
        {
            // In lightmaps mode 0 the directionality is not waited for, so its flags cannot hold
            // back the answer.
            if (kind == 1 && m_CreationLightmapsMode == 0)
                continue;
            // A texture that does not exist cannot become ready, so it is passed over and does not
            // block the answer for good.
            if (ResolveTexture(set->textureIDs[kind]) == nullptr)
                continue;
            // Valid data still waiting for its upload does not count: Update has to clear the
            // upload flag first.
            if (set->uploadFlags[kind].load(std::memory_order_acquire) != 0 || set->validFlags[kind].load() == 0)
                return false;
        }
    }
    return true;
}

void EnlightenRuntimeManager::HandOverAtlasTextures()
{
    LightmapSettings* settings = TryGetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->m_EnlightenSceneMapping;
    dynamic_array<LightmapTextureIDs> entries(kMemTempAlloc);
    // One entry per atlas, in the mapping's order, so that an atlas index can serve as an index
    // into this list.
    entries.resize_initialized(mapping.m_SystemAtlases.size(), LightmapTextureIDs());
    for (size_t i = 0; i < mapping.m_SystemAtlases.size(); ++i)
    {
        // All systems of an atlas share one texture set, so looking at the first is enough.
        const int32_t first = mapping.m_SystemAtlases[i].firstSystemId;
        Texture2D* textures[3] = {};
        if (first >= 0 && size_t(first) < mapping.m_Systems.size())
        {
            const EnlightenSystemInformation& system = mapping.m_Systems[first];
            for (int32_t kind = 0; kind < 3; ++kind)
                textures[kind] = GetAtlasOutputTexture(system.radiositySystemHash, kind);
            if (textures[0] == nullptr)
                LogReport(kLogModeWarning, 0, "GI output for inputsystem: %s (%s) is missing.",
                          HexId(system.inputSystemHash).text, HexId(system.radiositySystemHash).text);
        }
        // A missing texture becomes black and its entry stays in place; dropping the entry would
        // shift the indices of the atlases after it.
        entries[i].color = GetTextureIDOrBlack(textures[0]);
        entries[i].directional = GetTextureIDOrBlack(textures[1]);
        entries[i].shadowMask = GetTextureIDOrBlack(textures[2]);
    }
    settings->SetRealtimeLightmapTextures(entries.data(), int32_t(entries.size()));
}

void EnlightenRuntimeManager::ReleaseAtlasTextureSet(GIAtlasTextureSet* set)
{
    if (set->userCount.load(std::memory_order_acquire) > 0)
    {
        // Its systems still write into the textures.
        LogReport(kLogModeError, 0, "Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    // Looked up by ID, since a texture may already have been destroyed by someone else.
    for (int32_t id : set->textureIDs)
        if (Texture2D* texture = ResolveTexture(id))
            Object::DestroyAndFree(texture);
    PLIMO_DELETE(set, kMemGI);
}

void EnlightenRuntimeManager::ReleaseAllAtlasTextures()
{
    for (auto& entry : m_AtlasTextures)
        ReleaseAtlasTextureSet(entry.second);
    m_AtlasTextures.clear();
}

// ---- the frame

RadiosityData* EnlightenRuntimeManager::FindKitSystemData(const Hash128& kitId)
{
    // m_KitIds leads from the kit's ID back to the data hash, the reverse of what the registered
    // map offers.
    auto data = m_KitIds.find(kitId);
    return data != m_KitIds.end() ? m_Data.FindSystemData(data->second) : nullptr;
}

bool EnlightenRuntimeManager::PrepareSystemMaterials(const Hash128& kitId, bool emission)
{
    RadiosityData* record = FindKitSystemData(kitId);
    const EnlightenSceneMapping* mapping = GetActiveSceneMapping();
    // The order of the terms matters: the buffers must exist before the images are rendered, and a
    // failure at any step ends the chain with false.
    return record != nullptr && mapping != nullptr && EnsureMaterialBuffers(*record) &&
           RenderSystemMaterialImages(*record, kitId, *mapping, emission, m_WarnedTexelIdMaps);
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& kitId)
{
    RadiosityData* record = FindKitSystemData(kitId);
    if (record == nullptr || m_UpdateManager == nullptr || !EnsureMaterialBuffers(*record) ||
        !UpdateMaterialBuffers(*record))
        return false;
    // Carries pointers to the record's buffers, not copies of them, so the record must outlive the
    // queued command. FinishSync flushes the worker before it unloads data for that reason.
    Enlighten::SystemAlbedoData albedo = {};
    albedo.albedoBuffer = static_cast<const Enlighten::AlbedoBuffer*>(record->albedoBuffer);
    albedo.emissionBuffer = static_cast<const Enlighten::EmissiveBuffer*>(record->emissionBuffer);
    albedo.version = 1;
    EnqueueSetParameter<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
        *m_UpdateManager, ToGuid(kitId), &Enlighten::BaseSystem::SetAlbedoData, albedo);
    return true;
}

void EnlightenRuntimeManager::Update()
{
    if (!RealtimeLightmapsEnabled() || m_UpdateManager == nullptr)
        return;
    if (NeedsRecreation())
    {
        // Recreation registers every system anew, and emptying the list lets failures be reported
        // again.
        m_ReportedFailures = Hash128SortedVector();
        CreateUpdateManager();
    }
    // While the kit is busy the whole step is put off. The material and albedo queues keep their
    // entries for a later frame.
    if (m_UpdateManager == nullptr || m_UpdateManager->IsBusy())
        return;
    for (const Hash128& id : m_MaterialQueue.Keys())
        if (PrepareSystemMaterials(id, RealtimeLightmapsEnabled()))
            m_AlbedoQueue.Insert(id);
    // Emptied even for systems whose images could not be prepared; those wait for a new request
    // and are not retried each frame.
    m_MaterialQueue = Hash128SortedVector();
    // Environment, lights, properties and albedo are all handed over before the kit's Update
    // below, so the step can take them in together.
    UpdateGIEnvironment();
    UpdateGILights();
    SendWorkerProperties(false);
    if (!m_AlbedoQueue.Keys().empty())
    {
        for (const Hash128& id : m_AlbedoQueue.Keys())
            if (!IssueAlbedoUpdate(id))
                LogReport(kLogModeError, 0, "Failed to issue albedo update.");
        // Counts batches, not systems. ComputeGITextureHash mixes it in, so views of albedo and
        // emission know that they are out of date.
        ++m_MaterialVersion;
        m_AlbedoQueue = Hash128SortedVector();
    }
    m_UpdateManager->Update();
    bool texturesChanged = false;
    // The flag is swapped to zero before the upload, so a flag raised while Apply runs survives
    // and brings another upload in the next frame. Testing first and clearing afterwards could
    // lose it.
    for (auto& entry : m_AtlasTextures)
        for (int32_t kind = 0; kind < GIAtlasTextureSet::kTextureCount; ++kind)
            if (entry.second->uploadFlags[kind].exchange(0, std::memory_order_acq_rel) != 0)
                if (Texture2D* texture = ResolveTexture(entry.second->textureIDs[kind]))
                {
                    texture->Apply(false, false);
                    texturesChanged = true;
                }
    bool probesChanged = false;
    for (auto& entry : m_ProbeSets)
    {
        const int32_t counter = entry.second.probeSet->GetOutputCounter();
        // Tested for difference and not for growth, so a counter that wraps around still counts as
        // a change.
        if (counter != entry.second.lastOutputCounter)
        {
            entry.second.lastOutputCounter = counter;
            probesChanged = true;
        }
    }
    // Raised once per frame however many textures were uploaded; the hashes of irradiance,
    // directionality and input lighting depend on it.
    if (texturesChanged)
        ++m_OutputVersion;
    // Atlas sets are freed here and not when their last system goes, because work on them may
    // still be pending. Erasing returns the next iterator, so the loop advances by itself in the
    // other branch alone.
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();)
    {
        GIAtlasTextureSet* set = it->second;
        if (set->userCount.load() == 0 && set->pendingCount.load() == 0)
        {
            ReleaseAtlasTextureSet(set);
            it = m_AtlasTextures.erase(it);
        }
        else
            ++it;
    }
    // Comes after all uploads and counters are settled, so a listener finds the finished state.
    if (probesChanged)
        EngineCallbackHub::Get().lightProbesChanged.Invoke();
}

// ---- lights and environment

LightFalloff::Table& EnlightenRuntimeManager::GetDefaultFalloffTable()
{
    if (m_DefaultFalloffTable == nullptr)
    {
        // The engine's attenuation at the kit's sample distances.
        static_assert(LightFalloff::kSampleCount == Enlighten::kFalloffSampleCount);
        const float* distances = Enlighten::kFalloffSampleDistances;
        float samples[LightFalloff::kSampleCount];
        for (int i = 0; i < LightFalloff::kSampleCount; ++i)
            samples[i] = LightAttenuationForTexture(distances[i] * distances[i]);
        m_DefaultFalloffTable = LightFalloff::Table::Create(samples);
        // The manager's own reference, given back in the destructor. Lights may hold the table
        // beyond that.
        m_DefaultFalloffTable->AddRef();
    }
    return *m_DefaultFalloffTable;
}

bool EnlightenRuntimeManager::SendGILight(const Hash128& identifier, const SharedLightData& light)
{
    // A light with no bounce has nothing to add to indirect lighting, so it is not sent at all.
    if (m_UpdateManager == nullptr || light.m_BounceIntensity == 0.0f)
        return false;
    const LightFalloff::Table* table = light.m_Falloff.GetTable();
    // A light without a table of its own shares the default one, which is built on first use.
    const Enlighten::InputLightFalloffTable* falloff =
        table != nullptr ? &table->GetKitTable() : &GetDefaultFalloffTable().GetKitTable();
    const Geo::GeoGuid id = ToGuid(identifier);
    switch (light.m_Type)
    {
        case kLightDirectional:
        {
            Enlighten::DirectionalLight kit;
            // Directional lights take no falloff table, as their light does not weaken with
            // distance.
            FillGILight(light, kit);
            SubmitGICommand(*m_UpdateManager, Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(
                                                  kit, id, 1, 1, 0, 1));
            return true;
        }
        case kLightPoint:
        {
            Enlighten::PointLight kit;
            FillGILight(light, falloff, kit);
            SubmitGICommand(*m_UpdateManager,
                            Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(kit, id, 0, 1, 0, 1));
            return true;
        }
        case kLightSpot:
        {
            Enlighten::Spotlight kit;
            FillGILight(light, falloff, kit);
            SubmitGICommand(*m_UpdateManager,
                            Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>(kit, id, 0, 1, 0, 1));
            return true;
        }
        default:
            // Area lights bounce nothing in realtime.
            return false;
    }
}

void EnlightenRuntimeManager::UpdateGILights()
{
    m_FrameLightList.clear();
    m_FrameLights.ClearKeepingCapacity();
    CollectRealtimeGILights(m_FrameLightList, RealtimeLightmapsEnabled() ? 1 << 16 : 0);
    for (Light* light : m_FrameLightList)
    {
        auto& entry = m_FrameLights.Add();
        // The key is computed from the light, so one whose identifier changes shows up as a
        // removal under the old key and an addition under the new one. No separate path for
        // changes is needed.
        entry.key = ComputeLightIdentifierForGI(*light);
        entry.value = light->GetInstanceID();
    }
    // An unchanged set of lights ends the work here, before any list is built.
    if (m_FrameLights.GetContentHash() == m_Lights.GetContentHash())
        return;
    dynamic_array<SortedHash128MapEntry<int32_t>> added(kMemTempAlloc);
    dynamic_array<SortedHash128MapEntry<int32_t>> removed(kMemTempAlloc);
    SplitAddedAndRemoved(m_Lights, m_FrameLights, added, removed);
    for (const auto& entry : removed)
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveLight(ToGuid(entry.key));
    for (const auto& entry : removed)
        m_Lights.Erase(entry.key);
    for (const auto& entry : added)
    {
        // Recorded even when it cannot be sent: it is not tried again until it changes.
        m_Lights.Add() = entry;
        // Resolved again from the instance ID, as the entries hold no pointers. An object that is
        // gone or of another type is skipped.
        Object* object = Object::IDToPointer(entry.value);
        Light* light = object != nullptr && object->Is<Light>() ? static_cast<Light*>(object) : nullptr;
        if (light == nullptr)
            continue;
        // Must come before GetLightData, or the kit could receive an outdated position or
        // direction.
        light->EnsureTransformCurrent();
        SendGILight(entry.key, light->GetLightData());
    }
}

void EnlightenRuntimeManager::UpdateGIEnvironment()
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    // With mode 1 and baked lightmaps enabled the environment is not realtime: the hash is then
    // empty, which removes it from the kit below.
    const bool realtime = settings != nullptr && settings->m_GISettings.m_EnableRealtimeLightmaps &&
                          (settings->m_GISettings.m_EnvironmentLightingMode == 0 ||
                           !settings->m_GISettings.m_EnableBakedLightmaps);
    const Hash128 hash = realtime ? ComputeEnvironmentHash() : Hash128();
    // Without a kit the stored hash stays as it is, so the change is still noticed once there is
    // one.
    if (hash == m_EnvironmentHash || m_UpdateManager == nullptr)
        return;
    if (!hash.IsValid())
        m_UpdateManager->RemoveEnvironment(m_EnvironmentId);
    else
    {
        // The buffer is kept between calls and replaced only when its size changes. At a
        // resolution of 8 it takes 8 * 8 * 96 = 6144 bytes.
        const uint32_t size = m_EnvironmentResolution * m_EnvironmentResolution * 96;
        if (size != m_EnvironmentBufferSize)
        {
            if (m_EnvironmentBuffer != nullptr)
                FreeWithLabel(m_EnvironmentBuffer, kMemGI);
            m_EnvironmentBuffer = static_cast<float*>(AllocateWithLabel(size, 16, kMemGI));
            // A failed allocation records size 0, so the next change of environment tries to
            // allocate again.
            m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? size : 0;
        }
        // If rendering fails the environment is removed, so that no outdated sky goes on lighting
        // the scene.
        if (RenderGIEnvironment(m_EnvironmentResolution, m_EnvironmentBuffer))
            m_UpdateManager->UpdateEnvironment(m_EnvironmentId, m_EnvironmentResolution, m_EnvironmentBuffer);
        else
            m_UpdateManager->RemoveEnvironment(m_EnvironmentId);
    }
    m_UpdateManager->ResolveAll();
    // Stored after a failure too, so the environment is not rendered again every frame but waits
    // for the hash to change.
    m_EnvironmentHash = hash;
}

// ---- the runtime's life

void CreateEnlightenRuntime()
{
    // A second call is harmless: the existing manager stays, and its registration and the debug
    // state are not made twice.
    if (s_Manager != nullptr)
        return;
    s_Manager = new (kMemGI, 16, __FILE__, __LINE__) EnlightenRuntimeManager();
    // Published once the constructor has finished, so other modules cannot reach a half-built
    // manager.
    SetIEnlighten(s_Manager);
    CreateGIDebugState();
}

void DestroyEnlightenRuntime()
{
    if (s_Manager == nullptr)
        return;
    // The public interface goes first, so nothing can enter the manager through it while it is
    // being taken apart.
    SetIEnlighten(nullptr);
    DestroyGIDebugState();
    PLIMO_DELETE(s_Manager, kMemGI);
    // Cleared after the destructor has run, so GetEnlightenRuntimeManager still answers during the
    // clean-up. A null pointer also lets the runtime be created again.
    s_Manager = nullptr;
}

void EnlightenRuntimeFrameStep()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}
