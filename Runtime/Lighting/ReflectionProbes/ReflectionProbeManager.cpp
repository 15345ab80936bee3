/*
 * Captures registered probes into cube maps, over one or several frames, and picks up to two
 * probes for a renderer to blend. Update queues refreshes for realtime probes that want one every
 * frame, rebuilds the probe table, then runs queued steps that render faces, convolve in two
 * passes and finish. Progress is kept on the probe itself, while the work textures come from a
 * cache that probes with the same settings share in turn. Blending reads only the table, so a
 * changed probe keeps its old values there until RebuildProbeData or FinishProbe rewrites its row.
 */
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeManager.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ITerrainManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureDecodeValues.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Camera/CubemapFiltering.h"
#include "Runtime/RenderLoops/Camera/CubemapRendering.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
ReflectionProbeManager* s_Manager = nullptr;
// Set through SetReflectionProbeFrameCountQuery. Until then the frame reads as 0, and requests and
// finishes are stamped 0.
int32_t (*s_FrameCountQuery)() = nullptr;

// Bits 0 to 5, one for each cube face: 1 + 2 + 4 + 8 + 16 + 32 = 63.
const uint32_t kAllFaces = 63;
const uint32_t kProbeHideFlags = 61;
const int32_t kMinCubemapResolution = 16;
const int32_t kMaxCubemapResolution = 2048;

int32_t CurrentFrame()
{
    return s_FrameCountQuery != nullptr ? s_FrameCountQuery() : 0;
}

Texture* ResolveTexture(int32_t instanceID)
{
    return PPtr<Texture>(instanceID);
}

// The black cube stands in for a missing texture, so a table row always names a cube that can be
// bound.
uint32_t TextureIDOrBlackCube(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackCubeTextureID();
}

Vector4f DecodeValuesOf(const Texture* texture, float intensity)
{
    const int32_t colorSpace = GetActiveColorSpace();
    const int32_t usage = texture != nullptr ? texture->GetUsageMode() : 0;
    const int32_t sRGB = texture != nullptr && colorSpace == 1 ? texture->GetStoredColorSpace() : 0;
    return GetTextureDecodeValuesWithIntensity(usage, sRGB, colorSpace, intensity);
}

float Volume(const AABB& box)
{
    // Extents are half sizes, hence the 8: extents of 1, 2 and 3 give 8 * 6 = 48.
    return 8.0f * box.m_Extent.x * box.m_Extent.y * box.m_Extent.z;
}

// Returns -1 for boxes that are apart, which keeps them distinct from boxes that merely touch and
// give 0. ComputeBlendData drops the former and keeps the latter.
float IntersectionVolume(const AABB& a, const AABB& b)
{
    const Vector3f lo = Vector3f(std::max(a.GetMin().x, b.GetMin().x), std::max(a.GetMin().y, b.GetMin().y),
                                 std::max(a.GetMin().z, b.GetMin().z));
    const Vector3f hi = Vector3f(std::min(a.GetMax().x, b.GetMax().x), std::min(a.GetMax().y, b.GetMax().y),
                                 std::min(a.GetMax().z, b.GetMax().z));
    if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z)
        return -1.0f;
    return (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
}

// Shared faces count as inside, so two equal boxes are each inside the other and the order of the
// caller's tests decides which case applies.
bool Inside(const AABB& inner, const AABB& outer)
{
    const Vector3f a = inner.GetMin(), b = inner.GetMax(), c = outer.GetMin(), d = outer.GetMax();
    return a.x >= c.x && a.y >= c.y && a.z >= c.z && b.x <= d.x && b.y <= d.y && b.z <= d.z;
}

AABB Union(const AABB& a, const AABB& b)
{
    const Vector3f lo = Vector3f(std::min(a.GetMin().x, b.GetMin().x), std::min(a.GetMin().y, b.GetMin().y),
                                 std::min(a.GetMin().z, b.GetMin().z));
    const Vector3f hi = Vector3f(std::max(a.GetMax().x, b.GetMax().x), std::max(a.GetMax().y, b.GetMax().y),
                                 std::max(a.GetMax().z, b.GetMax().z));
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

float SqrDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A probe ranked for one renderer. The index is a row of both m_ProbeBounds and m_ProbeData; the
// weight is the overlap volume in world units, or 1 for an anchored probe.
struct Candidate
{
    int32_t index;
    float weight;
    int32_t importance;
};

// A change of active scene is the moment idle work textures are given up. Entries held by a
// refresh in progress are not free and survive it.
void ReleaseFreeRenderDataOnSceneChange(PlimoScene*, PlimoScene*)
{
    if (s_Manager != nullptr)
        s_Manager->ReleaseFreeRenderData(true);
}

// Restarts every registered probe as one whole refresh, whatever its mode, even if one is in
// progress. The empty render target sends the result to the probe's own cube.
void RefreshAllProbes()
{
    if (s_Manager == nullptr)
        return;
    for (ReflectionProbe* probe : s_Manager->GetProbes())
        s_Manager->RequestProbeRefresh(*probe, 2, PPtr<Texture>(), true);
}

bool RealtimeGIReady()
{
    // Without a GI runtime there is nothing to wait for.
    IEnlighten* gi = GetIEnlighten();
    return gi == nullptr || gi->AreGIOutputTexturesReady();
}

// The quality level's shadow distance replaced for the probe's render, and back.
class ShadowDistanceScope
{
public:
    explicit ShadowDistanceScope(float distance)
    {
        QualitySettings* quality = TryGetQualitySettings();
        if (quality == nullptr)
            return;
        // Points at the level itself, so the destructor restores the same level even if the
        // current index changes while the scope is open.
        m_Level = &quality->GetLevel(quality->GetCurrentIndex());
        m_Saved = m_Level->shadowDistance;
        m_Level->shadowDistance = distance;
    }
    ~ShadowDistanceScope()
    {
        if (m_Level != nullptr)
            m_Level->shadowDistance = m_Saved;
    }

private:
    QualitySetting* m_Level = nullptr;
    float m_Saved = 0.0f;
};
} // namespace

ReflectionProbeManager::ReflectionProbeManager()
    : m_Probes(kMemDynamicArray), m_RenderDataCache(kMemDynamicArray), m_ImmediateUpdates(kMemDynamicArray),
      m_TimeSliced(kMemDynamicArray), m_ProbeBounds(kMemRenderer), m_ProbeData(kMemRenderer)
{
    // Fills m_DefaultBlendData, so ComputeBlendData has an answer before the first Update.
    RebuildProbeData();
}

ReflectionProbeManager::~ReflectionProbeManager()
{
    // The probes belong to whoever registered them and can outlive the manager, so no pointer into
    // the cache or index into the table may stay on them.
    for (ReflectionProbe* probe : m_Probes)
    {
        probe->renderData = nullptr;
        probe->dataIndex = -1;
    }
    ReleaseFreeRenderData(false);
    // Entries still taken by an unfinished refresh go with the manager; their textures are engine objects.
    for (ProbeRenderData* data : m_RenderDataCache)
        PLIMO_DELETE(data, kMemRenderer);
}

// Blending sees the new default only after the next RebuildProbeData.
void ReflectionProbeManager::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultReflection = textureInstanceID;
    m_DefaultIntensity = intensity;
}

// Registering twice keeps one entry. The probe takes part in blending from the next
// RebuildProbeData, which gives it a row.
void ReflectionProbeManager::RegisterProbe(ReflectionProbe& probe)
{
    if (!IsRegistered(probe))
        m_Probes.push_back(&probe);
}

void ReflectionProbeManager::UnregisterProbe(ReflectionProbe& probe)
{
    const auto it = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (it == m_Probes.end())
        return;
    // Queued steps hold raw pointers to the probe. They have to go here, as the owner may free the
    // probe once it is unregistered.
    ForgetSteps(probe);
    ReleaseProbeRenderData(probe);
    m_Probes.erase(it);
    // The table row itself stays until the next rebuild, so the dataIndex of the other probes
    // remains right.
    probe.dataIndex = -1;
}

bool ReflectionProbeManager::IsRegistered(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

void ReflectionProbeManager::ForgetSteps(const ReflectionProbe& probe)
{
    const auto other = [&](const ProbeUpdateStep& step) { return step.probe == &probe; };
    m_ImmediateUpdates.erase(std::remove_if(m_ImmediateUpdates.begin(), m_ImmediateUpdates.end(), other),
                             m_ImmediateUpdates.end());
    // Steps before m_TimeSlicedHead have already run. Leaving them in place keeps the head index
    // pointing at the next step to run.
    m_TimeSliced.erase(std::remove_if(m_TimeSliced.begin() + m_TimeSlicedHead, m_TimeSliced.end(), other),
                       m_TimeSliced.end());
}

Texture* ReflectionProbeManager::GetProbeTexture(const ReflectionProbe& probe) const
{
    switch (probe.mode)
    {
    case 0:
        return probe.bakedTexture;
    case 2:
        return probe.customBakedTexture;
    case 1:
        // A render target given with the request wins, because FinishProbe writes the result
        // there. The probe's own cube counts only once a refresh has finished; until then a
        // realtime probe shows its baked texture.
        if (Texture* target = probe.renderTarget)
            return target;
        if (probe.realtimeTexture != nullptr && probe.hasRealtimeTexture)
            return probe.realtimeTexture;
        return probe.bakedTexture;
    default:
        LogReport(kLogModeError, probe.instanceID, "Unknown probe mode: %d", probe.mode);
        return nullptr;
    }
}

Vector4f ReflectionProbeManager::GetProbeDecodeValues(const ReflectionProbe& probe) const
{
    return DecodeValuesOf(GetProbeTexture(probe), probe.intensity);
}

// The box stays aligned to the world axes: rotation and scale in localToWorld have no effect on
// it. Negative sizes are folded to positive, so a size of (-10, 4, 6) gives extents of (5, 2, 3).
AABB ReflectionProbeManager::GetProbeWorldBounds(const ReflectionProbe& probe) const
{
    return AABB(probe.position + probe.boxOffset,
                Vector3f(std::fabs(probe.boxSize.x * 0.5f), std::fabs(probe.boxSize.y * 0.5f),
                         std::fabs(probe.boxSize.z * 0.5f)));
}

// Copies what blending needs, so later changes to the probe don't show until this runs again.
// RebuildProbeData calls it for all rows and FinishProbe for one; the world bounds are kept apart
// and are not touched here.
void ReflectionProbeManager::FillProbeData(const ReflectionProbe& probe, ReflectionProbeData& data) const
{
    const Texture* texture = GetProbeTexture(probe);
    data.textureID = TextureIDOrBlackCube(texture);
    data.decodeValues = DecodeValuesOf(texture, probe.intensity);
    data.boxOffset = probe.boxOffset;
    data.blendDistance = probe.blendDistance;
    data.localToWorld = probe.localToWorld;
    data.importance = probe.importance;
    data.cubemapInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    data.boxProjection = probe.boxProjection;
    data.probeInstanceID = probe.instanceID;
    data.valid = true;
    data.sceneCullingMask = probe.sceneCullingMask;
}

void ReflectionProbeManager::RebuildProbeData()
{
    m_ProbeBounds.clear();
    m_ProbeData.clear();
    m_ProbeBounds.reserve(m_Probes.size());
    m_ProbeData.reserve(m_Probes.size());

    const float inf = std::numeric_limits<float>::infinity();
    const Texture* reflection = ResolveTexture(m_DefaultReflection);
    ReflectionProbeBlendData::Entry entry;
    // The default reaches everywhere. It must keep boxProjection at 0: Union would add minus
    // infinity to infinity for the centre and get NaN.
    entry.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
    entry.textureID = TextureIDOrBlackCube(reflection);
    entry.decodeValues = DecodeValuesOf(reflection, m_DefaultIntensity);
    entry.position = Vector3f(0, 0, 0);
    entry.boxProjection = 0.0f;
    // Both slots hold the default, so whichever slot ComputeBlendData leaves unfilled falls back
    // to it.
    m_DefaultBlendData.entries[0] = m_DefaultBlendData.entries[1] = entry;
    m_DefaultBlendData.weight = 0.0f;

    for (ReflectionProbe* probe : m_Probes)
    {
        // Only cube probes get a row, so dataIndex counts rows and not places in m_Probes: probes
        // of type 0, 1, 0 get 0, -1, 1.
        if (probe->type != 0)
        {
            probe->dataIndex = -1;
            continue;
        }
        probe->dataIndex = int32_t(m_ProbeData.size());
        // Bounds and data are pushed as a pair, as one index is used for both arrays.
        m_ProbeBounds.push_back(GetProbeWorldBounds(*probe));
        FillProbeData(*probe, *m_ProbeData.emplace_back());
    }
}

// Fills the two entries and a weight that is the share of entry 0. Usage 0 takes the default
// alone, 3 takes the best probe at full weight, and 2 lets a lone probe fade into the default. An
// anchored probe skips the ranking.
ReflectionProbeBlendData ReflectionProbeManager::ComputeBlendData(int32_t anchorIndex, int32_t anchorImportance,
                                                                  int32_t usage, const AABB& bounds) const
{
    if (usage == 0 || m_ProbeData.empty())
        return m_DefaultBlendData;

    Candidate candidates[2];
    int count = 0;
    // An index outside the table, such as -1 for no anchor, falls through to ranking by overlap. A
    // valid one is used alone, and forcing usage 3 gives it the full weight.
    if (anchorIndex >= 0 && size_t(anchorIndex) < m_ProbeData.size())
    {
        candidates[0] = Candidate{anchorIndex, 1.0f, anchorImportance};
        count = 1;
        usage = 3;
    }
    else
    {
        // Only the best two are kept: the order is a strict ranking, so a running top two suffices.
        const auto before = [&](const Candidate& a, const Candidate& b)
        {
            // Importance outranks overlap. Overlaps that differ by less than about 0.003 count as
            // equal, since the squared difference is tested against 0.00001, and then the probe
            // whose centre is nearer goes first.
            if (a.importance != b.importance)
                return a.importance > b.importance;
            const float d = a.weight - b.weight;
            if (d * d > 0.00001f)
                return a.weight > b.weight;
            return SqrDistance(m_ProbeBounds[a.index].m_Center, bounds.m_Center) <
                   SqrDistance(m_ProbeBounds[b.index].m_Center, bounds.m_Center);
        };
        for (size_t i = 0; i < m_ProbeBounds.size(); ++i)
        {
            const float volume = IntersectionVolume(m_ProbeBounds[i], bounds);
            if (volume < 0.0f)
                continue;
            // The floor keeps a probe that only touches the bounds above zero, so it still counts
            // as a candidate below and w0 + w1 can't be zero.
            const Candidate c{int32_t(i), std::max(volume, 0.00001f), m_ProbeData[i].importance};
            // A newcomer only ever replaces the second place and is then swapped up if it ranks
            // higher. Importances 1, 3, 2 in turn give (1), then (3, 1), then (3, 2).
            if (count < 2)
                candidates[count++] = c;
            else if (before(c, candidates[1]))
                candidates[1] = c;
            if (count == 2 && before(candidates[1], candidates[0]))
                std::swap(candidates[0], candidates[1]);
        }
        if (count == 0)
            return m_DefaultBlendData;
    }

    // Starting from the default leaves slot 1 as the default reflection when there is just one
    // candidate.
    ReflectionProbeBlendData result = m_DefaultBlendData;
    for (int e = 0; e < count; ++e)
    {
        const ReflectionProbeData& data = m_ProbeData[candidates[e].index];
        ReflectionProbeBlendData::Entry& entry = result.entries[e];
        entry.bounds = m_ProbeBounds[candidates[e].index];
        entry.textureID = data.textureID;
        entry.decodeValues = data.decodeValues;
        entry.position = data.localToWorld.GetPosition();
        entry.boxProjection = data.boxProjection ? 1.0f : 0.0f;
    }

    if (usage == 3)
        result.weight = 1.0f;
    else
    {
        // Flat or empty bounds have no volume; the floor avoids a division by zero.
        const float v = std::max(Volume(bounds), 0.00001f);
        const float w0 = candidates[0].weight;
        const int32_t i0 = candidates[0].importance;
        // A lone probe gets weight 1 unless the usage is 2, when its cover of the bounds decides:
        // 2 of 8 units give 0.25, and the default in slot 1 supplies the rest.
        if (count == 2 && candidates[1].weight > 0.0f)
        {
            const float w1 = candidates[1].weight;
            const int32_t i1 = candidates[1].importance;
            const AABB& box0 = result.entries[0].bounds;
            const AABB& box1 = result.entries[1].bounds;
            // Take bounds of volume 8. If the first probe is more important or lies inside the
            // second, its cover decides: w0 = 6 gives 0.75. If the second lies inside the first,
            // the second's cover is taken off: w1 = 2 gives 1 - 0.25 = 0.75. Otherwise the
            // overlaps share the weight: 6 and 4 give 0.6. The second is never more important
            // here, as the ranking puts importance first.
            if (i1 < i0)
                result.weight = w0 / v;
            else if (Inside(box0, box1))
                result.weight = w0 / v;
            else if (Inside(box1, box0))
                result.weight = 1.0f - w1 / v;
            else
                result.weight = w0 / (w0 + w1);
        }
        else
            result.weight = usage == 2 ? std::clamp(w0 / v, 0.0f, 1.0f) : 1.0f;
    }

    // Box projection traces from the shaded point to the walls of the box, so the box is grown to
    // hold the whole renderer. This must come after the weight, because box0 and box1 refer to
    // these same bounds.
    for (int e = 0; e < 2; ++e)
        if (result.entries[e].boxProjection != 0.0f)
            result.entries[e].bounds = Union(result.entries[e].bounds, bounds);
    return result;
}

// Returns the frame of the accepted request. A request that is turned down, for an unregistered
// probe or one in mid-refresh without force, returns the frame of the previous one and changes
// nothing.
int32_t ReflectionProbeManager::RequestProbeRefresh(ReflectionProbe& probe, int32_t timeSlicing,
                                                    PPtr<Texture> renderTarget, bool force)
{
    if (!IsRegistered(probe))
    {
        LogReport(kLogModeWarning, probe.instanceID,
                  "Attempting to update a disabled Reflection Probe. Action will be ignored.");
        return probe.lastRequestFrame;
    }
    if (probe.refreshInProgress && !force)
        return probe.lastRequestFrame;

    probe.refreshInProgress = false;
    // Hands back work textures of a refresh that is cut short. The new request may have another
    // target size and then needs a different cache entry.
    ReleaseProbeRenderData(probe);
    probe.renderTarget = renderTarget;
    probe.updatePending = 1;
    // Mode 2 queues one whole step, mode 0 three steps and mode 1 eight: six faces and two
    // convolutions. ProcessUpdates takes one time-sliced step a call, so mode 1 needs at least
    // eight calls.
    if (timeSlicing == 2)
        ScheduleStep(probe, kProbeUpdateWhole, kAllFaces);
    else
    {
        if (timeSlicing == 1)
            for (uint32_t face = 0; face < 6; ++face)
                ScheduleStep(probe, kProbeUpdateRenderFaces, 1u << face);
        else
            ScheduleStep(probe, kProbeUpdateRenderFaces, kAllFaces);
        ScheduleStep(probe, kProbeUpdateFirstConvolution, kAllFaces);
        ScheduleStep(probe, kProbeUpdateFinalConvolution, kAllFaces);
        // Stays set until FinishProbe, which stops the unforced requests Update makes every frame
        // from queueing the same work again.
        probe.refreshInProgress = true;
    }
    probe.lastRequestFrame = CurrentFrame();
    return probe.lastRequestFrame;
}

void ReflectionProbeManager::ScheduleStep(ReflectionProbe& probe, uint32_t kind, uint32_t faceMask)
{
    if (!IsRegistered(probe))
        return;
    // Closed while ProcessUpdates runs its steps. A capture that triggers another refresh from
    // inside its own render is turned away here instead of feeding the queue without end.
    if (!m_SchedulingOpen)
    {
        LogReport(kLogModeWarning, probe.instanceID,
                  "Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has been "
                  "detected.",
                  probe.name.c_str());
        return;
    }
    const ProbeUpdateStep step{&probe, faceMask, kind};
    if (kind == kProbeUpdateWhole)
    {
        // The probe's refresh is pending either way: the step already queued does it.
        probe.refreshInProgress = true;
        // One whole step is enough, as a step holds only the probe pointer and reads settings and
        // target when it runs. A later request's target is therefore picked up by the step already
        // waiting.
        for (const ProbeUpdateStep& queued : m_ImmediateUpdates)
            if (queued.probe == &probe && queued.kind == kProbeUpdateWhole)
                return;
        m_ImmediateUpdates.push_back(step);
        return;
    }
    // Finished steps are dropped in bulk once they number over 256 and make up more than half the
    // list, so the cost of moving the rest is spread out. With the head at 300 of 500, 200 steps
    // remain and the head returns to 0.
    if (m_TimeSlicedHead > 256 && m_TimeSlicedHead * 2 > m_TimeSliced.size())
    {
        m_TimeSliced.erase(m_TimeSliced.begin(), m_TimeSliced.begin() + m_TimeSlicedHead);
        m_TimeSlicedHead = 0;
    }
    m_TimeSliced.push_back(step);
}

void ReflectionProbeManager::Update()
{
    // Without force, a refresh still in progress is left to finish.
    for (ReflectionProbe* probe : m_Probes)
        if (probe->refreshMode == 1 && probe->mode == 1)
            RequestProbeRefresh(*probe, probe->timeSlicingMode, PPtr<Texture>(), false);
    // A request can change renderTarget, which decides the probe's texture, so the table is
    // rebuilt after the requests and before any step renders with it.
    RebuildProbeData();
    ProcessUpdates();
}

// Returns true only when this call took the final convolution of a time-sliced refresh; whole
// refreshes don't count. With realtime probes turned off in the quality level, the queues are left
// as they are and continue once the setting is on again.
bool ReflectionProbeManager::ProcessUpdates()
{
    const QualitySettings* quality = TryGetQualitySettings();
    m_RealtimeProbesSetting = quality != nullptr && quality->GetCurrentLevel().realtimeReflectionProbes ? 1 : 0;
    if (m_RealtimeProbesSetting == 0)
        return false;

    m_SchedulingOpen = false;
    bool finalRan = false;
    // A step may unregister probes or queue steps; the list is walked by index for that.
    for (size_t i = 0; i < m_ImmediateUpdates.size();)
    {
        const ProbeUpdateStep step = m_ImmediateUpdates[i];
        // A probe that waits for realtime GI keeps its place in the list and is tried again on the
        // next call, while those behind it still run.
        if (step.probe->refreshMode == 0 && !RealtimeGIReady())
        {
            ++i;
            continue;
        }
        // Removed before it runs, and run from a copy, because the step may itself change the
        // list. The next entry moves into index i, so i stays.
        m_ImmediateUpdates.erase(m_ImmediateUpdates.begin() + i);
        ExecuteStep(step);
    }
    // At most one time-sliced step a call, taken in queue order across all probes; this is what
    // spreads the cost over frames.
    if (m_TimeSlicedHead < m_TimeSliced.size())
    {
        const ProbeUpdateStep step = m_TimeSliced[m_TimeSlicedHead++];
        if (m_TimeSlicedHead == m_TimeSliced.size())
        {
            m_TimeSliced.clear();
            m_TimeSlicedHead = 0;
        }
        finalRan = step.kind == kProbeUpdateFinalConvolution;
        ExecuteStep(step);
    }
    m_SchedulingOpen = true;
    return finalRan;
}

// Runs one queued step. The time-sliced kinds leave their partial result in probe.renderData for
// the next step, while a whole step goes from capture to finish in one go.
void ReflectionProbeManager::ExecuteStep(const ProbeUpdateStep& step)
{
    ReflectionProbe& probe = *step.probe;
    switch (step.kind)
    {
    case kProbeUpdateRenderFaces:
    {
        RenderSettings* settings = GetRenderSettings();
        const bool oneBounce = settings == nullptr || settings->m_ReflectionBounces == 1;
        if (oneBounce)
        {
            // Probes see only the sky on the first bounce.
            const Vector4f decode = DecodeValuesOf(nullptr, 1.0f);
            // The rows are blanked in place, so the capture holds no reflections from other
            // probes. m_DefaultBlendData is untouched, which is why the default reflection still
            // shows.
            for (ReflectionProbeData& data : m_ProbeData)
            {
                data.textureID = GetBlackCubeTextureID();
                data.decodeValues = decode;
            }
        }
        // Makes or finds the textures on the first face step and returns the same ones for the
        // rest, so six single-face steps fill one cube.
        AcquireProbeRenderData(probe);
        RenderProbeFaces(probe, step.faceMask);
        // Undoes the blanking. Without it, renderers would go on blending black cubes until the
        // next Update.
        if (oneBounce)
            RebuildProbeData();
        break;
    }
    case kProbeUpdateFirstConvolution:
    case kProbeUpdateFinalConvolution:
        ConvolveProbe(probe, step.kind, step.faceMask);
        if (step.kind == kProbeUpdateFinalConvolution)
            FinishProbe(probe);
        break;
    case kProbeUpdateWhole:
    {
        RenderSettings* settings = GetRenderSettings();
        const int32_t bounces = settings != nullptr ? std::max(settings->m_ReflectionBounces, 1) : 1;
        // Each pass publishes its cube through FinishProbe, so the next capture can see the result
        // of the one before. FinishProbe also gives back the work textures, which is why they are
        // acquired again inside the loop.
        for (int32_t bounce = 0; bounce < bounces; ++bounce)
        {
            AcquireProbeRenderData(probe);
            RenderProbeFaces(probe, kAllFaces);
            ConvolveProbe(probe, kProbeUpdateFirstConvolution, kAllFaces);
            ConvolveProbe(probe, kProbeUpdateFinalConvolution, kAllFaces);
            FinishProbe(probe);
        }
        break;
    }
    default:
        break;
    }
}

// Aims the shared camera at the probe and draws. Every setting that differs between probes is
// written again on each call, since the previous capture may have been for another probe.
void ReflectionProbeManager::RenderProbeFaces(ReflectionProbe& probe, uint32_t faceMask)
{
    if (probe.renderData == nullptr)
        return;
    Camera* camera = GetProbeCamera();
    if (camera == nullptr)
        return;
    Texture* target = probe.renderTarget;
    RenderTexture* faces = probe.renderData->textureA;
    if (Transform* transform = camera->GetGameObject().QueryComponent<Transform>())
    {
        transform->SetPosition(probe.position);
        if (probe.type == 1)
        {
            // A flat capture looks back along the probe's forward axis from the near plane.
            const Vector3f forward = probe.localToWorld.MultiplyVector3(Vector3f(0, 0, 1));
            const Vector3f up = probe.localToWorld.MultiplyVector3(Vector3f(0, 1, 0));
            transform->SetPosition(probe.position + forward * probe.nearClip);
            Quaternionf rotation(0, 0, 0, 1);
            LookRotationToQuaternion(-forward, -up, rotation);
            transform->SetRotation(rotation);
        }
        else
            transform->SetRotation(Quaternionf(0, 0, 0, 1));
    }
    camera->SetOrthographic(probe.type == 1);
    camera->SetHDR(probe.hdr);
    camera->SetNearClipPlane(probe.nearClip);
    camera->SetFarClipPlane(probe.farClip);
    camera->SetClearFlags(probe.clearFlags);
    // The capture clears with the colour as 8 bits would hold it, always opaque.
    const auto quantised = [](float v) { return float(NormalizedFloatToByte(v)) / 255.0f; };
    const ColorRGBA background(quantised(probe.backgroundColor.r), quantised(probe.backgroundColor.g),
                               quantised(probe.backgroundColor.b), 1.0f);
    camera->SetBackgroundColor(background);
    camera->SetCullingMask(probe.cullingMask);
    camera->SetAspect(1.0f);
    // Lives until the method returns, so it covers both the cube and the flat render and restores
    // the distance on either path.
    ShadowDistanceScope shadows(probe.shadowDistance);
    if (probe.type == 0)
    {
        // Cube faces go to the work texture. A render target from the request isn't written before
        // FinishProbe, so it never shows a half-drawn cube.
        if (faces != nullptr)
            RenderToCubemap(*camera, faces, faceMask, nullptr, nullptr);
        return;
    }
    // A flat capture draws straight into the render target, and nothing is drawn if the request
    // gave none.
    if (probe.type == 1 && target != nullptr)
    {
        RenderTexture* flat = dynamic_cast<RenderTexture*>(target);
        const Vector3f scale(Magnitude(probe.localToWorld.MultiplyVector3(Vector3f(1, 0, 0))),
                             Magnitude(probe.localToWorld.MultiplyVector3(Vector3f(0, 1, 0))), 1.0f);
        // The view follows the scale of the probe's axes: x = 4 and y = 2 give size 2 and aspect
        // 2. The floor of 0.01 keeps a zero scale from causing a division by zero.
        const float size = std::max(scale.y, 0.01f);
        camera->SetOrthographicSize(size);
        camera->SetAspect(std::max(scale.x, 0.01f) / size);
        camera->SetTargetTexture(flat);
        Render(*camera, kCameraRenderStandalone, nullptr, core::string());
        // The camera is shared, so it must not carry this target into the next capture.
        camera->SetTargetTexture(nullptr);
    }
}

// Filters the mip chain in two parts. The final part relies on what the first left in textureB, as
// its flag says, so the two must run in that order on the same render data.
void ReflectionProbeManager::ConvolveProbe(ReflectionProbe& probe, uint32_t kind, uint32_t faceMask)
{
    ProbeRenderData* data = probe.renderData;
    if (data == nullptr || data->textureA == nullptr || !data->textureA->IsCreated())
        return;
    // A full chain from 128 down has 8 mips, so the last is 7: the first pass covers mips 0 to 1
    // and the final one 2 to 7. The clamps keep both ranges inside a shorter chain.
    const int lastMip = std::max(data->textureA->GetMipCount() - 1, 0);
    if (kind == kProbeUpdateFirstConvolution)
        FilterCubemapMips(data->textureA, data->textureB, 0, faceMask, 0, std::min(1, lastMip), false);
    else
        FilterCubemapMips(data->textureA, data->textureB, kCubemapFilterWorkHoldsPreviousMip, kAllFaces,
                          std::min(2, lastMip), lastMip, true);
}

// Copies the work cube to where readers look for it, updates the table and closes the refresh.
void ReflectionProbeManager::FinishProbe(ReflectionProbe& probe)
{
    ProbeRenderData* data = probe.renderData;
    RenderTexture* result = data != nullptr ? data->textureA : nullptr;
    if (RenderTexture* target = dynamic_cast<RenderTexture*>(static_cast<Texture*>(probe.renderTarget)))
    {
        // Both sources are the same cube, so the blend is a plain copy. With the result living in
        // the caller's target, the probe's own cube is no longer needed and is destroyed.
        BlendCubemaps(result, result, target, 1.0f);
        if (probe.realtimeTexture != nullptr)
        {
            Object::DestroyAndFree(probe.realtimeTexture);
            probe.realtimeTexture = nullptr;
        }
    }
    else
    {
        // Made at the first finish and written again by later ones.
        if (probe.realtimeTexture == nullptr)
            probe.realtimeTexture = CreateProbeCubeTexture(probe, GetGraphicsCaps().hasMipMappedRenderTextures);
        if (probe.realtimeTexture != nullptr)
            BlendCubemaps(result, result, probe.realtimeTexture, 1.0f);
    }
    probe.hasRealtimeTexture = true;
    probe.refreshInProgress = false;
    probe.lastFinishedFrame = CurrentFrame();
    // Rewrites just this probe's row, so the new cube is used at once, including by the next
    // bounce.
    if (probe.dataIndex >= 0 && size_t(probe.dataIndex) < m_ProbeData.size())
        FillProbeData(probe, m_ProbeData[probe.dataIndex]);
    probe.updatePending = 0;
    // Must come after the copy: once the entry is free, another probe may take textureA and draw
    // over it.
    ReleaseProbeRenderData(probe);
}

// Only marks the entry free. The textures stay in the cache for the next probe with the same key,
// until ReleaseFreeRenderData drops them.
void ReflectionProbeManager::ReleaseProbeRenderData(ReflectionProbe& probe)
{
    if (probe.renderData != nullptr)
        probe.renderData->free = true;
    probe.renderData = nullptr;
}

// Makes the work textures as well as the cube a probe keeps. Returns null if the object can't be
// made.
RenderTexture* ReflectionProbeManager::CreateProbeCubeTexture(const ReflectionProbe& probe, bool mipmaps) const
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const Texture* target = probe.renderTarget;
    int32_t resolution = probe.resolution;
    // A render target dictates size and mips, overriding the probe's resolution and the argument,
    // so that the result matches it mip for mip when copied.
    if (target != nullptr)
    {
        resolution = target->GetDataWidth();
        mipmaps = target->HasMipMap();
    }
    // Sizes are held between 16 and 2048 with a warning: 8 becomes 16 and 4096 becomes 2048.
    if (resolution <= kMinCubemapResolution - 1)
    {
        LogReport(kLogModeWarning, probe.instanceID,
                  "The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                  "instead when baking the cubemap.",
                  kMinCubemapResolution, probe.name.c_str());
        resolution = kMinCubemapResolution;
    }
    else if (resolution > kMaxCubemapResolution)
    {
        LogReport(kLogModeWarning, probe.instanceID,
                  "The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution "
                  "instead when baking the cubemap.",
                  kMaxCubemapResolution, probe.name.c_str());
        resolution = kMaxCubemapResolution;
    }
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
    if (texture == nullptr)
        return nullptr;
    texture->ResetDefaults();
    texture->SetHideFlags(kProbeHideFlags);
    texture->SetName(probe.name.c_str());
    RenderTextureDesc desc;
    desc.width = desc.height = resolution;
    desc.depthFormat = 0;
    desc.dimension = probe.type == 0 ? kTexDimCUBE : kTexDim2D;
    if (device != nullptr)
        desc.colorFormat = probe.hdr ? device->GetDefaultHDRRenderTextureFormat() : device->GetDefaultRenderTextureFormat();
    desc.flags = kRTFlagAllowVerticalFlip;
    // HDR formats hold linear values, so only an LDR cube is marked sRGB.
    if (GetActiveColorSpace() == 1 && !probe.hdr)
        desc.flags |= kRTFlagSRGB;
    if (mipmaps)
        desc.flags |= kRTFlagMipMap;
    texture->SetRenderTextureDesc(desc);
    // The mips hold successive blur levels, and trilinear filtering hides the steps between them.
    texture->GetSettings().m_FilterMode = mipmaps ? kTexFilterTrilinear : kTexFilterBilinear;
    texture->GetSettings().m_Aniso = 0;
    texture->PostLoad(kPostLoadCloned);
    texture->Create();
    return texture;
}

// Gives the probe a pair of work textures, reusing a free pair with the same key or adding a new
// one. Calling it again during a refresh returns the pair the probe already has.
ProbeRenderData* ReflectionProbeManager::AcquireProbeRenderData(ReflectionProbe& probe)
{
    if (probe.renderData != nullptr)
        return probe.renderData;
    uint64_t h1 = 0, h2 = 0;
    GfxDevice* device = GetUncheckedGfxDevice();
    const uint64_t deviceValue = device != nullptr ? uint64_t(device->GetRenderer()) : 0;
    const Texture* target = probe.renderTarget;
    // The same choice of size as in CreateProbeCubeTexture, so the key describes the textures that
    // would be made.
    const int32_t resolution = target != nullptr ? target->GetDataWidth() : probe.resolution;
    const uint8_t hdr = probe.hdr ? 1 : 0;
    const int32_t colorSpace = GetActiveColorSpace();
    const uint8_t linearLDR = colorSpace == 1 && !probe.hdr ? 1 : 0;
    // Each call takes the previous h1 and h2 as seeds, so the key depends on all six values and on
    // their order.
    SpookyHash::Hash128(&deviceValue, 8, &h1, &h2);
    SpookyHash::Hash128(&probe.type, 4, &h1, &h2);
    SpookyHash::Hash128(&resolution, 4, &h1, &h2);
    SpookyHash::Hash128(&hdr, 1, &h1, &h2);
    SpookyHash::Hash128(&colorSpace, 4, &h1, &h2);
    SpookyHash::Hash128(&linearLDR, 1, &h1, &h2);
    Hash128 key;
    std::memcpy(key.bytes, &h1, 8);
    std::memcpy(key.bytes + 8, &h2, 8);

    // The free test matters as much as the key: two probes with the same settings may be in
    // mid-refresh together, and each needs its own pair.
    for (ProbeRenderData* data : m_RenderDataCache)
        if (data->free && data->key == key)
        {
            data->free = false;
            probe.renderData = data;
            return data;
        }
    const bool mipmaps = GetGraphicsCaps().hasMipMappedRenderTextures;
    ProbeRenderData* data = PLIMO_NEW(ProbeRenderData, kMemRenderer)();
    data->key = key;
    data->textureA = CreateProbeCubeTexture(probe, mipmaps);
    data->textureB = CreateProbeCubeTexture(probe, mipmaps);
    m_RenderDataCache.push_back(data);
    probe.renderData = data;
    return data;
}

// Drops the cache entries no probe holds. With false, as in the destructor, only the entries are
// freed and their textures are left alone.
void ReflectionProbeManager::ReleaseFreeRenderData(bool destroyTextures)
{
    for (size_t i = 0; i < m_RenderDataCache.size();)
    {
        ProbeRenderData* data = m_RenderDataCache[i];
        if (!data->free)
        {
            ++i;
            continue;
        }
        if (destroyTextures && data->ownsTextures)
            for (RenderTexture* texture : {data->textureA, data->textureB})
                if (texture != nullptr)
                    Object::DestroyAndFree(texture);
        PLIMO_DELETE(data, kMemRenderer);
        // The next entry moves into index i, so i isn't advanced here.
        m_RenderDataCache.erase(m_RenderDataCache.begin() + i);
    }
}

// Lets a caller look for the camera without creating one.
Camera* ReflectionProbeManager::GetProbeCameraIfMade() const
{
    return m_ProbeCamera;
}

// Makes the camera on first use and shares it between all probes. If the stored pointer no longer
// resolves to a camera, a new one is made.
Camera* ReflectionProbeManager::GetProbeCamera()
{
    if (Camera* camera = m_ProbeCamera)
        return camera;
    GameObject* object =
        NewGameObjectWithHideFlags("Reflection Probes Camera", true, kProbeHideFlags, "Camera", nullptr);
    if (object == nullptr)
        return nullptr;
    Camera* camera = object->QueryComponent<Camera>();
    if (camera == nullptr)
        return nullptr;
    // Disabled, so it takes no part in normal camera rendering and draws only when a capture calls
    // for it.
    camera->SetEnabled(false);
    m_ProbeCamera = PPtr<Camera>(camera->GetInstanceID());
    return camera;
}

void InitializeReflectionProbeManager()
{
    // Besides keeping the manager, this stops a second call from registering the callbacks twice.
    if (s_Manager != nullptr)
        return;
    s_Manager = PLIMO_NEW(ReflectionProbeManager, kMemRenderer)();
    EngineCallbackHub::Get().activeSceneChanged.Register(&ReleaseFreeRenderDataOnSceneChange);
    EngineCallbackHub::Get().reflectionProbes17.Register(&RefreshAllProbes);
}

void CleanupReflectionProbeManager()
{
    if (s_Manager == nullptr)
        return;
    // The callbacks use s_Manager, so they are removed before it is freed.
    EngineCallbackHub::Get().activeSceneChanged.Unregister(&ReleaseFreeRenderDataOnSceneChange);
    EngineCallbackHub::Get().reflectionProbes17.Unregister(&RefreshAllProbes);
    PLIMO_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}

ReflectionProbeManager* GetReflectionProbeManager()
{
    return s_Manager;
}

// Decides where a renderer is taken to be for probe selection. A probe on the anchor's object is
// used directly, a terrain there supplies its own bounds, and any other anchor moves the
// renderer's box. Without an anchor the renderer's bounds are used unchanged.
ReflectionProbeAnchorBounds GetReflectionProbeAnchorBounds(const Transform* anchor, const AABB& rendererBounds,
                                                           const ReflectionProbeManager* manager)
{
    ReflectionProbeAnchorBounds result;
    result.bounds = rendererBounds;
    const GameObject* owner = anchor != nullptr ? anchor->GetGameObjectPtr() : nullptr;
    if (owner == nullptr)
        return result;
    if (manager != nullptr)
    {
        for (const ReflectionProbe* probe : manager->GetProbes())
        {
            if (probe->gameObjectInstanceID != owner->GetInstanceID() || probe->type != 0)
                continue;
            // The probe has no table row yet, so there is no index to hand out and the anchor is
            // treated like any other object.
            if (probe->dataIndex < 0)
                break;
            result.anchorIndex = probe->dataIndex;
            result.anchorImportance = probe->importance;
            return result;
        }
    }
    ITerrainManager* terrains = GetITerrainManager();
    const TypeRegistry* types = GetTypeRegistryIfExists();
    const TypeRecord* terrainType = types != nullptr ? types->FindTypeByClassID(kTerrainClassID) : nullptr;
    Component* terrain = terrainType != nullptr ? owner->FindComponentOfType(terrainType) : nullptr;
    if (terrain != nullptr && terrains != nullptr)
    {
        result.bounds = terrains->GetTerrainBoundsForProbes(*reinterpret_cast<Terrain*>(terrain));
        return result;
    }
    // Only the centre moves. A box of extents 1 around (10, 0, 0) with its anchor at (0, 5, 0) is
    // tested as a box of extents 1 around (0, 5, 0), so renderers sharing an anchor are ranked
    // from the same spot.
    result.bounds.m_Center = anchor->GetPosition();
    return result;
}

void SetReflectionProbeFrameCountQuery(int32_t (*query)())
{
    s_FrameCountQuery = query;
}
