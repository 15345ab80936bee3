/*
 * Keeps the active manager's lightmaps, realtime GI systems and light probes in step with the
 * loaded scenes. Scene callbacks drive it: an additive load appends the new scene's entries and
 * moves its renderers' indices up, an unload cuts the scene's range out and moves later indices
 * down, and a change of active scene copies the merged state to the next manager. Ranges tagged
 * with a scene handle record which entries belong to which scene, and removal depends on them.
 * Lightmap textures are resolved into reference-counted shared data, which is cloned before a
 * write while another holder still has it.
 */
#include "Runtime/Lighting/Settings/LightmapSettings.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Images/TextureDecodeValues.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/Serialization/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(LightmapSettings, 157, .initializer = &LightmapSettings::InitializeClass,
                     .cleanup = &LightmapSettings::CleanupClass);

namespace
{
const char* const kLightmapsModeNames[2] = {"Non-Directional", "Directional"};

// Gives null for ID 0, for an ID without an object and for an object of another type, so callers
// need a single null test.
template <typename T>
T* Resolve(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// Finds the manager that belongs to the given scene, which need not be the active one that
// TryGetLightmapSettings returns.
LightmapSettings* ManagerOf(PlimoScene* scene)
{
    if (scene == nullptr)
        return nullptr;
    return Resolve<LightmapSettings>(RuntimeScene::FromPlimoScene(scene)->GetLevelManagerID(kLightmapSettings));
}

int32_t HandleOf(PlimoScene* scene)
{
    return scene != nullptr ? RuntimeScene::FromPlimoScene(scene)->GetHandle() : 0;
}

// Slot 0 holds the baked lightmap index and slot 1 the realtime one. They point into different
// lists, so each has its own shift.
void ShiftRendererIndices(Renderer& renderer, uint64_t bakedShift, uint64_t realtimeShift)
{
    renderer.SetLightmapIndex(ApplyIndexShift(renderer.GetLightmapIndex(0), bakedShift), 0);
    renderer.SetLightmapIndex(ApplyIndexShift(renderer.GetLightmapIndex(1), realtimeShift), 1);
}

// A shift that adds `delta` to every index from 0 on.
uint64_t GrowBy(int32_t delta)
{
    // The low half stays 0 as the threshold. GrowBy(3) turns index 2 into 5, while ApplyIndexShift
    // still leaves kNoLightmapIndex alone.
    return (uint64_t(uint32_t(delta)) << 32);
}

// An additive load merges into the manager that is already active; another load only records that
// everything in the active manager belongs to this scene. The GI data is loaded last, when the
// ranges are set up.
void OnSceneLoaded(PlimoScene* scene, LoadSceneOperation* operation, int mode)
{
    const int32_t handle = HandleOf(scene);
    if (mode == kLoadSceneAdditive || mode == 5)
    {
        LightmapSettings* active = TryGetLightmapSettings();
        if (active == nullptr || operation == nullptr || operation->GetPostLoadQueue() == nullptr)
            return;
        // The load's queues list the objects it brought in. Gathering them lets the merge find the
        // scene's own settings and renderers without touching those of other scenes.
        dynamic_array<Object*> objects(kMemTempAlloc);
        const PostLoadQueue& queue = *operation->GetPostLoadQueue();
        for (int q = 0; q < PostLoadQueue::kQueueCount; ++q)
            for (size_t i = 0; i < queue.GetCount(q); ++i)
                objects.push_back(queue.GetItem(q, i).object);
        active->MergeLoadedScene(handle, objects);
    }
    else if (LightmapSettings* active = TryGetLightmapSettings())
        active->SetUpSingleSceneRanges(handle);
    if (IEnlighten* gi = GetIEnlighten())
        gi->LoadSceneGIData(handle);
}

void OnSceneUnloading(PlimoScene* scene)
{
    if (LightmapSettings* active = TryGetLightmapSettings())
        active->OnSceneUnloaded(HandleOf(scene));
}

// The previous manager holds the merged data of all scenes added so far, so the next one has to
// take it over. Nothing happens when either scene has no manager or both have the same one.
void OnActiveSceneChangedForLightmaps(PlimoScene* previous, PlimoScene* next)
{
    LightmapSettings* from = ManagerOf(previous);
    LightmapSettings* to = ManagerOf(next);
    if (from != nullptr && to != nullptr && from != to)
        to->TakeOverFrom(*from);
}
} // namespace

const char* LightmapsModeName(int32_t mode)
{
    // The mode is tested before it indexes the table, so messages can pass a value that was never
    // checked.
    return mode == 0 || mode == 1 ? kLightmapsModeNames[mode] : "Unknown";
}

// The high 32 bits of the shift are a signed delta and the low 32 bits the first index it applies
// to. With delta -2 and threshold 5, index 6 becomes 4 and index 3 stays. Indices from
// kNoLightmapIndex up are markers, not positions, and never move.
uint16_t ApplyIndexShift(uint16_t index, uint64_t shift)
{
    const int32_t delta = int32_t(uint32_t(shift >> 32));
    const uint32_t threshold = uint32_t(shift);
    if (delta == 0 || index >= kNoLightmapIndex || index < threshold)
        return index;
    return uint16_t(int32_t(index) + delta);
}

void SharedLightmapSettingsData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means that this was the last
    // reference. The acquire-release order makes the other holders' earlier writes visible before
    // the object is destroyed.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label lives inside the object, so it is copied out before the object goes away.
        const MemLabelIdentifier memLabel = label;
        SharedLightmapSettingsData* self = this;
        PLIMO_DELETE(self, memLabel);
    }
}

// An index past the end, such as the marker for no lightmap, gives a default entry instead of
// reading outside the list.
LightmapTextureIDs SharedLightmapSettingsData::GetLightmap(uint16_t index) const
{
    return index < lightmaps.size() ? lightmaps[index] : LightmapTextureIDs();
}

LightmapTextureIDs SharedLightmapSettingsData::GetRealtimeLightmap(uint16_t index) const
{
    return index < realtimeLightmaps.size() ? realtimeLightmaps[index] : LightmapTextureIDs();
}

// A missing texture becomes black, so an entry in the shared data has a texture ID even where
// nothing was baked or the reference is broken.
TextureID GetTextureIDOrBlack(const Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

// Checks the type as well as the pointer, so callers get either a usable manager or null.
LightmapSettings* TryGetLightmapSettings()
{
    Object* manager = GetGameManager(kLightmapSettings);
    return manager != nullptr && manager->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(manager) : nullptr;
}

LightProbes* GetSceneLightProbes()
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

// The shared data exists from construction on, so the other methods use m_SharedData without a
// null test. The manager holds one reference, which the destructor gives up.
LightmapSettings::LightmapSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_SharedData(PLIMO_NEW(SharedLightmapSettingsData, kMemRenderer)())
{
}

LightmapSettings::~LightmapSettings()
{
    m_SharedData->Release();
}

void LightmapSettings::InitializeClass()
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.afterSceneIntegration.Register(&OnSceneLoaded);
    hub.sceneUnloading.Register(&OnSceneUnloading);
    hub.activeSceneChanged.Register(&OnActiveSceneChangedForLightmaps);
}

// Each callback registered in InitializeClass has its match here; a new one must be added to both.
void LightmapSettings::CleanupClass()
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.afterSceneIntegration.Unregister(&OnSceneLoaded);
    hub.sceneUnloading.Unregister(&OnSceneUnloading);
    hub.activeSceneChanged.Unregister(&OnActiveSceneChangedForLightmaps);
}

void LightmapSettings::ResetDefaults()
{
    Super::ResetDefaults();
    m_UseShadowmask = true;
    m_GISettings = GISettings();
}

// Shared data is derived from the lightmap list, so it is rebuilt once loading has filled that
// list.
void LightmapSettings::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    RebuildSharedData();
}

// Every method that writes to the shared data calls this first. With a count of 1 the manager is
// the only holder and may write in place; otherwise it moves to a copy, and the other holders keep
// the data they acquired unchanged.
void LightmapSettings::MakeSharedDataUnique()
{
    if (m_SharedData->refCount.load(std::memory_order_acquire) == 1)
        return;
    SharedLightmapSettingsData* copy = PLIMO_NEW(SharedLightmapSettingsData, kMemRenderer)();
    copy->m_LightmapsMode = m_SharedData->m_LightmapsMode;
    copy->usesShadowMask = m_SharedData->usesShadowMask;
    copy->lightmaps = m_SharedData->lightmaps;
    copy->realtimeLightmaps = m_SharedData->realtimeLightmaps;
    // The old data is released only after the copying, as another holder may have let go meanwhile
    // and this release could then destroy it.
    m_SharedData->Release();
    m_SharedData = copy;
}

// The caller owns the added reference and must call Release once. Until then, changes to the
// settings go to a new copy.
SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    m_SharedData->AddRef();
    return m_SharedData;
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    MakeSharedDataUnique();
    m_SharedData->m_LightmapsMode = mode;
}

// Turns the stored texture references into texture IDs. It must run after each change to
// m_Lightmaps; the mode and the realtime list are left as they are.
void LightmapSettings::RebuildSharedData()
{
    MakeSharedDataUnique();
    SharedLightmapSettingsData& data = *m_SharedData;
    data.lightmaps.clear_dealloc();
    data.lightmaps.resize_initialized(m_Lightmaps.size(), LightmapTextureIDs());
    data.usesShadowMask = false;
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& entry = m_Lightmaps[i];
        Texture2D* shadowMask = Resolve<Texture2D>(entry.m_ShadowMask.GetInstanceID());
        data.lightmaps[i].color = GetTextureIDOrBlack(Resolve<Texture2D>(entry.m_Lightmap.GetInstanceID()));
        data.lightmaps[i].directional = GetTextureIDOrBlack(Resolve<Texture2D>(entry.m_DirLightmap.GetInstanceID()));
        data.lightmaps[i].shadowMask = GetTextureIDOrBlack(shadowMask);
        // A single resolved shadow mask is enough to set the flag. The test is on the texture,
        // because the ID is already black when there is none.
        if (shadowMask != nullptr)
            data.usesShadowMask = true;
    }
}

// Replaces the whole list, and a count of 0 leaves it empty. The entries must not point into this
// manager's own realtime list, which is cleared before the copy.
void LightmapSettings::SetRealtimeLightmapTextures(const LightmapTextureIDs* entries, int32_t count)
{
    MakeSharedDataUnique();
    m_SharedData->realtimeLightmaps.clear_dealloc();
    if (count > 0)
        m_SharedData->realtimeLightmaps.assign(entries, entries + count);
}

// Adds all of a scene's lightmaps or none. An empty list counts as success but records no range.
bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int32_t n = int32_t(lightmaps.size());
    if (n <= 0)
        return true;
    // The sum must stay below kNoLightmapIndex, or a real lightmap would get the index that means
    // none.
    if (size_t(n) + m_Lightmaps.size() >= size_t(kNoLightmapIndex))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", n,
                  kMaxLightmapCount);
        return false;
    }
    const int32_t first = int32_t(m_Lightmaps.size());
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    m_LightmapSceneRanges.push_back(SceneIndexRange{sceneHandle, first, n});
    RebuildSharedData();
    return true;
}

// Cuts a scene's lightmaps out and returns the shift for the renderers behind them. For ranges
// 0-2, 3-4 and 5-8, removing the middle one moves the last range to start at 3 and returns delta
// -2 with threshold 5, so index 6 becomes 4.
uint64_t LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    auto range = std::find_if(m_LightmapSceneRanges.begin(), m_LightmapSceneRanges.end(),
                              [sceneHandle](const SceneIndexRange& r) { return r.sceneHandle == sceneHandle; });
    if (range == m_LightmapSceneRanges.end())
        return kNoIndexShift;
    // The range is copied because the erase further down invalidates the iterator, while its
    // numbers are still needed.
    const SceneIndexRange removed = *range;
    const bool wasLast = range + 1 == m_LightmapSceneRanges.end();
    // Both ends are clamped to the list, so a range that reaches past it erases only what is
    // there.
    const size_t first = std::min(size_t(removed.firstIndex), m_Lightmaps.size());
    const size_t last = std::min(first + size_t(std::max(removed.count, 0)), m_Lightmaps.size());
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + last);
    const size_t at = size_t(range - m_LightmapSceneRanges.begin());
    m_LightmapSceneRanges.erase(m_LightmapSceneRanges.begin() + at);
    // After the erase, position `at` holds the range that followed the removed one. Ranges before
    // it keep their start.
    for (size_t i = at; i < m_LightmapSceneRanges.size(); ++i)
        m_LightmapSceneRanges[i].firstIndex -= removed.count;
    RebuildSharedData();
    // Nothing lies behind the last range, so no renderer index has to move.
    if (wasLast)
        return kNoIndexShift;
    return (uint64_t(uint32_t(-removed.count)) << 32) | uint32_t(removed.firstIndex + removed.count);
}

// The first lightmap decides the decode values for all of them. Without a first lightmap that
// resolves, the values for usage mode 0 are returned.
Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    const Texture2D* first =
        m_Lightmaps.empty() ? nullptr : Resolve<Texture2D>(m_Lightmaps[0].m_Lightmap.GetInstanceID());
    if (first == nullptr)
        return GetTextureDecodeValues(0, false);
    return GetTextureDecodeValues(first->GetUsageMode(),
                                  GetActiveColorSpace() == 1 && first->GetStoredColorSpace() != 0);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues() const
{
    // The realtime output is not the shared-exponent format until the GI runtime says otherwise.
    return Vector4f(5.0f, GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f, 0.0f, 0.0f);
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return Resolve<LightProbes>(m_LightProbes.GetInstanceID());
}

bool LightmapSettings::HasLightProbePositions() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->GetRenderData().tetrahedra.empty();
}

// Gives the scene one range from 0 over everything present: 5 lightmaps become first index 0,
// count 5. A later unload finds the scene's entries through it.
void LightmapSettings::SetUpSingleSceneRanges(int32_t sceneHandle)
{
    EnlightenSceneMapping& mapping = m_EnlightenSceneMapping;
    mapping.m_SceneRanges.clear();
    if (!mapping.m_Systems.empty())
        mapping.m_SceneRanges.push_back(SceneIndexRange{sceneHandle, 0, int32_t(mapping.m_Systems.size())});
    if (!m_Lightmaps.empty())
    {
        m_LightmapSceneRanges.clear();
        m_LightmapSceneRanges.push_back(SceneIndexRange{sceneHandle, 0, int32_t(m_Lightmaps.size())});
    }
}

void LightmapSettings::MergeLoadedScene(int32_t sceneHandle, const dynamic_array<Object*>& sceneObjects)
{
    LightmapSettings* loaded = nullptr;
    for (Object* object : sceneObjects)
        if (object != nullptr && object->Is<LightmapSettings>())
        {
            loaded = static_cast<LightmapSettings*>(object);
            break;
        }
    // No settings object in the load means there is nothing to merge, and merging the manager into
    // itself would double its lists.
    if (loaded == nullptr || loaded == this)
        return;
    const bool hasSystems = !loaded->m_EnlightenSceneMapping.m_Systems.empty();
    if (!loaded->m_Lightmaps.empty() || hasSystems)
    {
        if (loaded->GetLightmapsMode() != GetLightmapsMode())
            LogReport(kLogModeWarning, GetInstanceID(),
                      "The loaded level has a different lightmaps mode than the current one. Current: %s. "
                      "Loaded: %s. Will use: %s.",
                      LightmapsModeName(GetLightmapsMode()), LightmapsModeName(loaded->GetLightmapsMode()),
                      LightmapsModeName(GetLightmapsMode()));
        // Both offsets are taken before anything is appended, as they are the positions where the
        // new entries will start. With 4 baked lightmaps present, the scene's index 0 becomes 4.
        // Realtime indices count atlases, not systems.
        const int32_t bakedOffset = int32_t(m_Lightmaps.size());
        const int32_t realtimeOffset = int32_t(m_EnlightenSceneMapping.m_SystemAtlases.size());
        // The indices move only once the lightmaps are in: a refused append leaves them pointing at the
        // loaded scene's own (missing) lightmaps rather than past the list.
        const bool appended = AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        const uint64_t bakedShift = appended ? GrowBy(bakedOffset) : kNoIndexShift;
        const uint64_t realtimeShift = GrowBy(realtimeOffset);
        // If both lists were empty, the scene's indices are already right and the pass over its
        // renderers is skipped.
        if (bakedOffset != 0 || realtimeOffset != 0)
            for (Object* object : sceneObjects)
                if (object != nullptr && object->Is<Renderer>() &&
                    Object::FindInstanceIDInMap(object->GetInstanceID()) == object)
                    ShiftRendererIndices(*static_cast<Renderer*>(object), bakedShift, realtimeShift);
        if (hasSystems)
        {
            EnlightenSceneMapping& theirs = loaded->m_EnlightenSceneMapping;
            if (theirs.m_SceneRanges.empty())
                theirs.m_SceneRanges.push_back(SceneIndexRange{sceneHandle, 0, int32_t(theirs.m_Systems.size())});
            m_EnlightenSceneMapping.AppendScene(sceneHandle, theirs);
        }
    }
    // The probes are replaced, not combined, and a scene without probe positions leaves the
    // current ones in place.
    if (loaded->HasLightProbePositions())
        m_LightProbes = loaded->m_LightProbes;
}

// Removes the scene from both lists first and then applies the two shifts in one pass over the
// renderers.
void LightmapSettings::OnSceneUnloaded(int32_t sceneHandle)
{
    EnlightenSceneMapping& mapping = m_EnlightenSceneMapping;
    const bool inMapping = std::any_of(mapping.m_SceneRanges.begin(), mapping.m_SceneRanges.end(),
                                       [sceneHandle](const SceneIndexRange& r) { return r.sceneHandle == sceneHandle; });
    const uint64_t realtimeShift = inMapping ? mapping.RemoveScene(sceneHandle) : kNoIndexShift;
    if (inMapping)
        if (IEnlighten* gi = GetIEnlighten())
            gi->UpdateSceneGIData(core::string());
    const uint64_t bakedShift = RemoveSceneLightmaps(sceneHandle);
    // A delta of 0 in both high halves means no index moves, which saves the search through every
    // renderer.
    if ((bakedShift >> 32) == 0 && (realtimeShift >> 32) == 0)
        return;
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::FindObjectsOfType(Renderer::GetClassTypeRecord(), renderers);
    for (Object* object : renderers)
        if (!object->IsPersistent())
            ShiftRendererIndices(*static_cast<Renderer*>(object), bakedShift, realtimeShift);
}

// Copies the merged state of the previous manager, which keeps its own lists.
void LightmapSettings::TakeOverFrom(LightmapSettings& previous)
{
    m_LightProbes = previous.m_LightProbes;
    m_Lightmaps = previous.m_Lightmaps;
    m_LightmapSceneRanges = previous.m_LightmapSceneRanges;
    m_EnlightenSceneMapping.TakeOver(previous.m_EnlightenSceneMapping);
    RebuildSharedData();
    // RebuildSharedData does not cover the realtime textures, since they have no stored list to be
    // rebuilt from; they are copied from the other manager's shared data.
    const SharedLightmapSettingsData& old = previous.GetSharedData();
    SetRealtimeLightmapTextures(old.realtimeLightmaps.data(), int32_t(old.realtimeLightmaps.size()));
}

// Builds a list of instance ID and renderer index, sorted by ID. It holds positions in
// m_Renderers, so it must be rebuilt whenever that list changes.
void EnlightenSceneMapping::RebuildRendererLookup()
{
    m_RendererLookup.clear();
    m_RendererLookup.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.push_back(std::make_pair(m_Renderers[i].renderer.GetInstanceID(), int32_t(i)));
    // The stable sort keeps equal IDs in list order, so the erase below keeps the lowest index:
    // (7,0), (4,1), (7,2) becomes (4,1), (7,0).
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_RendererLookup.erase(std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           m_RendererLookup.end());
}

void EnlightenSceneMapping::AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // The sizes are taken before the lists grow, since they are the offsets for the incoming
    // indices. With 4 systems, 10 renderers and 2 atlases present, a system with renderer index 3
    // and atlas index 0 gets 13 and 2.
    const int32_t systems = int32_t(m_Systems.size());
    const uint32_t renderers = uint32_t(m_Renderers.size());
    const int32_t atlases = int32_t(m_SystemAtlases.size());
    for (EnlightenRendererInformation info : other.m_Renderers)
    {
        info.systemId += systems;
        m_Renderers.push_back(info);
    }
    for (EnlightenSystemInformation info : other.m_Systems)
    {
        info.rendererIndex += renderers;
        info.atlasIndex += atlases;
        m_Systems.push_back(info);
    }
    for (EnlightenSystemAtlasInformation info : other.m_SystemAtlases)
    {
        info.firstSystemId += systems;
        m_SystemAtlases.push_back(info);
    }
    for (EnlightenTerrainChunksInformation info : other.m_TerrainChunks)
    {
        info.firstSystemId += systems;
        m_TerrainChunks.push_back(info);
    }
    m_SceneRanges.push_back(SceneIndexRange{sceneHandle, systems, int32_t(other.m_Systems.size())});
    RebuildRendererLookup();
}

// Removes a scene's systems with all that belongs to them, closes the gaps in the remaining
// indices and returns the shift for realtime lightmap indices. It depends on each scene's entries
// lying together, which is how AppendScene adds them.
uint64_t EnlightenSceneMapping::RemoveScene(int32_t sceneHandle)
{
    auto range = std::find_if(m_SceneRanges.begin(), m_SceneRanges.end(),
                              [sceneHandle](const SceneIndexRange& r) { return r.sceneHandle == sceneHandle; });
    if (range == m_SceneRanges.end())
        return kNoIndexShift;
    const SceneIndexRange removed = *range;
    const size_t at = size_t(range - m_SceneRanges.begin());
    const bool wasLast = at + 1 == m_SceneRanges.size();
    const int32_t firstSystem = removed.firstIndex, lastSystem = removed.firstIndex + removed.count;
    auto inScene = [&](int32_t system) { return system >= firstSystem && system < lastSystem; };
    // The scene's renderers, atlases and chunks are those of its systems.
    int32_t firstAtlas = int32_t(m_SystemAtlases.size()), atlasCount = 0;
    for (size_t i = 0; i < m_SystemAtlases.size(); ++i)
        if (inScene(m_SystemAtlases[i].firstSystemId))
        {
            firstAtlas = std::min(firstAtlas, int32_t(i));
            ++atlasCount;
        }
    // The renderer block is measured from the systems, so this has to happen before they are
    // erased.
    uint32_t firstRenderer = 0, rendererCount = 0;
    for (int32_t s = firstSystem; s < lastSystem && size_t(s) < m_Systems.size(); ++s)
    {
        if (s == firstSystem)
            firstRenderer = m_Systems[size_t(s)].rendererIndex;
        rendererCount += m_Systems[size_t(s)].rendererSize;
    }
    auto eraseIf = [](auto& list, auto predicate) {
        list.erase(std::remove_if(list.begin(), list.end(), predicate), list.end());
    };
    // These tests use the old system numbers, so the erasing must come before the renumbering
    // below.
    eraseIf(m_Renderers, [&](const EnlightenRendererInformation& r) { return inScene(r.systemId); });
    eraseIf(m_SystemAtlases, [&](const EnlightenSystemAtlasInformation& a) { return inScene(a.firstSystemId); });
    eraseIf(m_TerrainChunks, [&](const EnlightenTerrainChunksInformation& c) { return inScene(c.firstSystemId); });
    m_Systems.erase(m_Systems.begin() + std::min(size_t(firstSystem), m_Systems.size()),
                    m_Systems.begin() + std::min(size_t(lastSystem), m_Systems.size()));
    for (EnlightenRendererInformation& r : m_Renderers)
        if (r.systemId >= lastSystem)
            r.systemId -= removed.count;
    // Entries behind the removed blocks move down by the block size. If the scene had renderers
    // 10-14, a system starting at renderer 15 now starts at 10.
    for (EnlightenSystemInformation& s : m_Systems)
    {
        if (s.rendererIndex >= firstRenderer + rendererCount)
            s.rendererIndex -= rendererCount;
        if (s.atlasIndex >= firstAtlas + atlasCount)
            s.atlasIndex -= atlasCount;
    }
    for (EnlightenSystemAtlasInformation& a : m_SystemAtlases)
        if (a.firstSystemId >= lastSystem)
            a.firstSystemId -= removed.count;
    for (EnlightenTerrainChunksInformation& c : m_TerrainChunks)
        if (c.firstSystemId >= lastSystem)
            c.firstSystemId -= removed.count;
    m_SceneRanges.erase(m_SceneRanges.begin() + at);
    for (size_t i = at; i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].firstIndex -= removed.count;
    RebuildRendererLookup();
    // No realtime index moves when the scene was the last one or had no atlases.
    if (wasLast || atlasCount == 0)
        return kNoIndexShift;
    // Packed as ApplyIndexShift expects. Removing atlas 1 alone gives delta -1 and threshold 2, so
    // realtime index 2 becomes 1.
    return (uint64_t(uint32_t(-atlasCount)) << 32) | uint32_t(firstAtlas + atlasCount);
}

// Copies every list and leaves the other mapping as it is. The lookup can be copied too, because
// the renderers keep their order and its positions stay valid.
void EnlightenSceneMapping::TakeOver(EnlightenSceneMapping& other)
{
    m_Renderers = other.m_Renderers;
    m_Systems = other.m_Systems;
    m_Probesets = other.m_Probesets;
    m_SceneRanges = other.m_SceneRanges;
    m_SystemAtlases = other.m_SystemAtlases;
    m_TerrainChunks = other.m_TerrainChunks;
    m_RendererLookup = other.m_RendererLookup;
}
