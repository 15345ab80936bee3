/*
 * Builds, for each render node, a list of the lights reaching it, sorted by falling importance.
 * Scheduling first marks on the calling thread which nodes need a list under the rendering path,
 * then splits the nodes into ranges. Each range job tests its nodes against the camera's lights
 * and writes to its own list, and a final step joins these into one array with per-node offsets.
 * Readers look a node's lights up through those offsets once the fence has completed.
 */
#include "Runtime/RenderLoops/Lighting/ForwardLightsPerObject.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <algorithm>

namespace
{
constexpr uint16_t kNoNodeLightmap = 0xFFFF;
constexpr uint16_t kLastBakedLightmap = 0xFFFD;
constexpr uint64_t kLightNodePairsPerJob = 500;
constexpr uint32_t kListRoomPerNode = 5;
// The renderer flags' light-probe usage (2 bits).
constexpr uint32_t kNodeProbeUsageShift = 16;

// Shared by the range jobs and the combining step, which deletes it. The queue, lights and output
// are borrowed, so they must outlive the jobs and the first two must not change meanwhile.
struct ForwardLightsJob
{
    const RenderNodeQueue* queue;
    const CulledLightList* lights;
    ForwardLightsPerObject* out;
    // One bit per node: the node gets a list.
    dynamic_array<uint32_t> wanted{kMemTempJobAlloc};
    // Start of each node's lights within its range's list, plus the off-screen bit. Ranges write
    // just their own nodes' slots, so no locking is needed.
    dynamic_array<uint32_t> offsets{kMemTempJobAlloc};
    JobRange ranges[kMaxParallelForRanges];
    // One list per range, so jobs can append without sharing.
    dynamic_array<LightImportance> rangeLights[kMaxParallelForRanges];
    unsigned rangeCount;
};

// Mode 1 moves a light up the order and mode 2 down it, by far more than ordinary importances
// differ.
float RenderModeBias(int32_t renderMode)
{
    return renderMode == 1 ? 1000.0f : renderMode == 2 ? -1000.0f : 0.0f;
}

int BakeType(const CulledLight& light)
{
    // Category: 0 realtime, 1 mixed, 2 baked; area lights count as baked.
    return light.type == CulledLight::kArea ? 2 : light.bakeCategory;
}

// On a node with a baked lightmap just realtime lights remain, since mixed and baked ones are
// skipped whatever their mask.
bool SkippedByBakeOrMask(const CulledLight& light, uint32_t layerBit, bool bakedLightmap)
{
    return (bakedLightmap && BakeType(light) != 0) || (light.cullingMask & layerBit) == 0;
}

void AddLightToNode(dynamic_array<LightImportance>& list, const CulledLight& light, const Vector3f& position,
                    int32_t index)
{
    const Vector3f d = position - light.position;
    list.push_back(LightImportance{index, ForwardLightImportance(light, Dot(d, d))});
}

bool HasPassOfMode(const ShaderLab::SubShader& subShader, int lightMode)
{
    for (int i = 0; i < subShader.GetPassCount(); ++i)
        if (subShader.GetPass(i)->GetLightMode() == lightMode)
            return true;
    return false;
}

// Decides whether a node needs a light list at all. Forward paths need one for each node; on the
// other paths one matching condition or one matching material is enough.
bool NodeWantsList(int32_t path, const RenderNode& node, const CulledLightList& lights, bool fewTargets)
{
    if (path <= Camera::kRenderingPathForward)
        return true;
    if (fewTargets && node.lightmapIndex != kNoNodeLightmap)
        return true;
    // Entry 0 is the main light when there is one. If it is mixed, nodes with an index up to
    // 0xFFFD, the same range that counts as baked below, get a list.
    if (lights.hasMainLight && !lights.entries.empty() && BakeType(lights.entries[0]) == 1 &&
        node.lightmapIndex < 0xFFFE)
        return true;
    if (((node.rendererFlags >> kNodeProbeUsageShift) & 3) != 0)
        return true;
    const int deferredMode = path == Camera::kRenderingPathLegacyDeferred ? ShaderLab::kLightModePrePassBase
                                                                          : ShaderLab::kLightModeDeferred;
    for (int32_t m = 0; m < node.materialCount; ++m)
    {
        const RenderNodeMaterial& material = node.materials[m];
        const Shader* shader = material.sharedMaterial != nullptr ? material.sharedMaterial->m_ResolvedShader : nullptr;
        const ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
        // A custom queue of 0 or more wins over the shader's. A material without a shader falls
        // back to 2000 and skips the pass test, so it never asks for a list by itself.
        const int queue = material.customRenderQueue >= 0 ? material.customRenderQueue
                          : runtime != nullptr          ? runtime->GetQueue()
                                                        : 2000;
        if (queue > 2500)
            return true;
        if (runtime != nullptr && !HasPassOfMode(runtime->GetActiveSubShader(), deferredMode))
            return true;
    }
    return false;
}

void LightsOfNodes(void* userData, unsigned rangeIndex)
{
    ForwardLightsJob& job = *static_cast<ForwardLightsJob*>(userData);
    const JobRange& range = job.ranges[rangeIndex];
    dynamic_array<LightImportance>& list = job.rangeLights[rangeIndex];
    // A starting guess, 500 entries for 100 nodes; the list still grows when nodes catch more
    // lights.
    list.reserve(size_t(range.count) * kListRoomPerNode);
    const CulledLightList& lights = *job.lights;
    const CulledLight* entries = lights.entries.data();
    const size_t spotStart = lights.FirstSpot(), pointStart = lights.FirstPoint();
    const size_t fadingSpotStart = lights.FirstFadingSpot(), fadingPointStart = lights.FirstFadingPoint();
    const size_t end = fadingPointStart + size_t(lights.fadingPointCount);
    for (uint64_t k = range.start; k < range.start + range.count; ++k)
    {
        const uint32_t start = uint32_t(list.size());
        // Skipped nodes must still store an offset: the array starts uninitialised, and the
        // previous node's count is read from it. Start equal to the next start means no lights.
        if ((job.wanted[k >> 5] & (1u << (k & 31))) == 0)
        {
            job.offsets[k] = start;
            continue;
        }
        const RenderNode& node = job.queue->nodes[k];
        const uint32_t layerBit = 1u << (node.layer & 31);
        const bool baked = node.lightmapIndex <= kLastBakedLightmap;
        const Vector3f position = node.worldBounds.m_Center;
        // Directional lights reach everywhere, so they get no bounds test.
        for (size_t i = 0; i < spotStart; ++i)
            if (!SkippedByBakeOrMask(entries[i], layerBit, baked))
                AddLightToNode(list, entries[i], position, int32_t(i));
        auto spots = [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i)
                if (!IsSpotLightCulledForNode(entries[i], layerBit, baked, node))
                    AddLightToNode(list, entries[i], position, int32_t(i));
        };
        auto points = [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i)
            {
                const CulledLight& light = entries[i];
                if (SkippedByBakeOrMask(light, layerBit, baked))
                    continue;
                const float r2 = light.sphere.w * light.sphere.w;
                const Vector3f centre(light.sphere.x, light.sphere.y, light.sphere.z);
                // The cheap world-box test comes first, the tighter one on the transformed local
                // box after it. Written negated, it also rejects a NaN distance; a sphere that
                // merely touches the box is out too.
                if (!(SqrDistancePointAABB(centre, node.worldBounds) < r2))
                    continue;
                if (!IntersectSphereTransformedAABB(node.localBounds, node.worldMatrix, node.transformType,
                                                    light.sphere))
                    continue;
                AddLightToNode(list, light, position, int32_t(i));
            }
        };
        spots(spotStart, pointStart);
        points(pointStart, fadingSpotStart);
        // Lights added past this point are fading ones. With start 4, mid 6 and stop 7 the node
        // has three lights, one of them fading, and gets the off-screen bit.
        const uint32_t mid = uint32_t(list.size());
        spots(fadingSpotStart, fadingPointStart);
        points(fadingPointStart, end);
        const uint32_t stop = uint32_t(list.size());
        // Visible and fading lights are sorted together, so afterwards the bit tells that a fading
        // light is present but not which entry it is.
        if (stop != start)
            std::sort(list.begin() + start, list.begin() + stop,
                      [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
        job.offsets[k] = start | (stop != mid ? ForwardLightsPerObject::kOffScreenBit : 0u);
    }
}

// Joins the range lists in range order and turns local offsets into global ones. It reads what the
// ranges wrote and frees the job, so it must run after the last of them.
void CombineLightsOfNodes(void* userData)
{
    ForwardLightsJob* job = static_cast<ForwardLightsJob*>(userData);
    ForwardLightsPerObject& out = *job->out;
    size_t total = 0;
    for (unsigned r = 0; r < job->rangeCount; ++r)
        total += job->rangeLights[r].size();
    out.lights.clear();
    out.lights.reserve(total);
    const size_t nodeCount = job->offsets.size();
    out.offsets.resize_uninitialized(nodeCount + 1);
    for (unsigned r = 0; r < job->rangeCount; ++r)
    {
        // A node at local offset 4 in a range whose base is 10 ends up at 14. The off-screen bit
        // is masked out of the sum and put back.
        const uint32_t base = uint32_t(out.lights.size());
        const JobRange& range = job->ranges[r];
        for (uint64_t k = range.start; k < range.start + range.count; ++k)
        {
            const uint32_t value = job->offsets[k];
            out.offsets[k] = (value & ForwardLightsPerObject::kOffScreenBit) |
                             ((value & ForwardLightsPerObject::kOffsetMask) + base);
        }
        const dynamic_array<LightImportance>& list = job->rangeLights[r];
        for (const LightImportance& entry : list)
            out.lights.push_back(entry);
    }
    // The extra element closes the last node's list, so its count can be computed like the others.
    out.offsets[nodeCount] = uint32_t(out.lights.size());
    PLIMO_DELETE(job, kMemTempJobAlloc);
}
} // namespace

ForwardLightsPerObject::~ForwardLightsPerObject()
{
    // The jobs write into this object, so it may not go away before they finish.
    WaitForJobFence(fence);
}

// The count is the next node's start minus this one's: offsets 0, 3, 3 give node 0 three lights
// and node 1 none. It does not wait for the fence, so the caller must have done so.
const LightImportance* ForwardLightsPerObject::NodeLights(uint32_t node, uint32_t& count) const
{
    // Also covers empty offsets, as when nothing was scheduled.
    if (node + 1 >= offsets.size())
    {
        count = 0;
        return nullptr;
    }
    const uint32_t first = offsets[node] & kOffsetMask;
    count = (offsets[node + 1] & kOffsetMask) - first;
    return lights.data() + first;
}

// Directional lights ignore distance and count 16 times as much with shadows. Others fall off with
// distance over range: at half the range the divisor is 25 * 0.25 + 1 = 7.25, at full range 26.
// The mode bias is added last, so distance does not weaken it.
float ForwardLightImportance(const CulledLight& light, float sqrDistance)
{
    float importance = light.importance;
    if (light.type == CulledLight::kDirectional)
    {
        if (light.shadowType != 0)
            importance *= 16.0f;
    }
    else
    {
        const float range = light.positionRange.w;
        importance *= 1.0f / (25.0f * sqrDistance / (range * range) + 1.0f);
    }
    return importance + RenderModeBias(light.renderMode);
}

// Runs from cheap to costly: mask and bake state, world boxes, then the node's box against the
// light's cone frustum.
bool IsSpotLightCulledForNode(const CulledLight& light, uint32_t layerBit, bool bakedLightmap,
                              const RenderNode& node)
{
    if (SkippedByBakeOrMask(light, layerBit, bakedLightmap))
        return true;
    if (!IntersectAABBAABB(node.worldBounds, light.bounds))
        return true;
    // Without a light record there is no cone to test, so passing the box test is enough to keep
    // the light.
    if (light.light == nullptr)
        return false;
    const SharedLightData& data = *light.light;
    const float range = data.GetEffectiveRange();
    // Near scales with range, 0.001 for a range of 100, but stays at 0.0001 or more. Far is kept
    // beyond it, so even a range of 0 gives a valid projection.
    const float zNear = std::max(range * 0.00001f, 0.0001f);
    const float zFar = std::max(range, zNear + 0.0001f);
    Matrix4x4f m;
    m.SetPerspectiveFromCotangent(data.m_CotanHalfSpotAngle, zNear, zFar);
    m.Scale(Vector3f(1, 1, -1));
    m *= data.m_WorldToLocal;
    // Including the node's matrix yields planes in the node's local space, so its local box can be
    // tested without transforming it.
    m *= node.worldMatrix;
    Vector4f planes[6];
    FrustumPlanesFromMatrix(m, planes);
    return !IntersectAABBFrustumFull(node.localBounds, planes);
}

unsigned PrepareForwardLightRanges(JobRange* ranges, uint64_t lightCount, uint64_t nodeCount, unsigned workers)
{
    // Aims at about 500 light-node pairs per job: 20 lights and 1000 nodes make 20000 pairs, hence
    // 40 jobs of 25 nodes. With few nodes and many lights the division can reach 0, so at least
    // one node per job is kept.
    const uint64_t wanted = std::max<uint64_t>(1, (lightCount * nodeCount + kLightNodePairsPerJob - 1) /
                                                      kLightNodePairsPerJob);
    const uint64_t perJob = std::max<uint64_t>(1, nodeCount / wanted);
    const unsigned jobs = ComputeParallelForJobCountForWorkers(nodeCount, perJob, workers);
    return FillParallelForRanges(ranges, nodeCount, jobs);
}

void ScheduleForwardLightsPerObject(int32_t renderingPath, const RenderNodeQueue& queue,
                                    const CulledLightList& lights, ForwardLightsPerObject& out)
{
    const size_t nodeCount = queue.nodes.size();
    // Leaves the output untouched and schedules nothing.
    if (nodeCount == 0 || lights.entries.empty())
        return;
    ForwardLightsJob* job = PLIMO_NEW(ForwardLightsJob, kMemTempJobAlloc)();
    job->queue = &queue;
    job->lights = &lights;
    job->out = &out;
    job->offsets.resize_uninitialized(nodeCount);
    job->wanted.resize_initialized((nodeCount + 31) / 32, 0u);
    const bool fewTargets = GetGraphicsCaps().maxMRTs <= 4;
    // Bits are set here, before the jobs start, because 32 nodes share a word; node 37 is bit 5 of
    // word 1. The jobs merely read them.
    for (size_t k = 0; k < nodeCount; ++k)
        if (NodeWantsList(renderingPath, queue.nodes[k], lights, fewTargets))
            job->wanted[k >> 5] |= 1u << (k & 31);
    job->rangeCount = PrepareForwardLightRanges(job->ranges, lights.entries.size(), nodeCount, GetJobWorkerCount());
    ScheduleJobForEachDepends(&out.fence, &LightsOfNodes, job, job->rangeCount, JobDoneFence(),
                              &CombineLightsOfNodes);
}
