/*
 * Decides which renderer nodes a camera shows, by flags, frustum planes and per-layer distance,
 * and writes their indices into visible lists. The tests can be called alone over a range or an
 * existing list. The scheduled path splits each source into ranges whose jobs run the tests and
 * the optional callback on their own slice of the list. A combine step per source then joins the
 * slices, sets the final size and frees the job record. The parameters and lists are held by
 * pointer and must outlive the jobs.
 */
#include "Runtime/Cameras/Culling/CullingJobs.h"

#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <limits>

namespace
{
const uint64_t kMinNodesPerCullingJob = 256;

bool IsShadowsOnly(const RendererCullNode& node)
{
    // True only when both top bits are set: 0xC0000000 gives 3, while 0x80000000 gives 2 and
    // fails. The shift is applied before the comparison.
    return node.flags >> 30 == 3u;
}

struct PackedPlanes
{
    // Must be declared before the count, whose initializer fills this array; members are
    // initialized in declaration order.
    Vector4f planes[kMaxPackedCullingPlanes];
    int count;

    explicit PackedPlanes(const CullingParameters& parameters)
        : count(PackPlanesSoA(parameters.cullingPlanes, parameters.cullingPlaneCount, planes))
    {
    }
};

// One source's culling: its ranges write disjoint slices of the source's list, the combine step closes
// the gaps between them.
struct SourceCullingJob
{
    const CullingParameters* parameters;
    CullingRendererSource source;
    VisibleIndexList* list;
    JobRange ranges[kMaxParallelForRanges];
    // Survivors per range. Each range job writes its own entry and the combine step reads them
    // afterwards, so no lock is needed.
    int32_t kept[kMaxParallelForRanges];
    unsigned rangeCount;
};

void CullSceneRangeJob(void* userData, unsigned index)
{
    SourceCullingJob& job = *static_cast<SourceCullingJob*>(userData);
    const CullingParameters& parameters = *job.parameters;
    const JobRange& range = job.ranges[index];
    // The slice starts at the range's own offset. A range can keep no more indices than it has
    // nodes, so it stays out of the next range's slots.
    VisibleIndexList slice{job.list->indices + range.start, 0, int32_t(range.count)};
    // The node arrays are passed whole, not shifted like the slice, so the stored indices already
    // count from the source's start and need no correction when combined.
    CullNodeRangeByFlagsAndFrustum(parameters, job.source.nodes, job.source.bounds, int32_t(range.start),
                                   int32_t(range.start + range.count), slice);
    CullNodesByLayerCullDistance(parameters, job.source.nodes, job.source.bounds, slice);
    if (parameters.cullCallback != nullptr)
        parameters.cullCallback(job.source.nodes, job.source.bounds, slice, parameters.cullCallbackUserData);
    // Read after the callback, which may have shortened the slice as well.
    job.kept[index] = slice.size;
}

void CombineSceneCullingJob(void* userData)
{
    SourceCullingJob* job = static_cast<SourceCullingJob*>(userData);
    int32_t total = 0;
    for (unsigned i = 0; i < job->rangeCount; ++i)
    {
        // With ranges starting at 0 and 300 that kept 100 and 50, slots 300 to 349 move to 100 to
        // 149 and the size becomes 150. The target never lies past the origin, so copying upwards
        // in place overwrites nothing still unread. This relies on the ranges being in ascending
        // order.
        const int32_t* from = job->list->indices + job->ranges[i].start;
        for (int32_t k = 0; k < job->kept[i]; ++k)
            job->list->indices[total + k] = from[k];
        total += job->kept[i];
    }
    job->list->size = total;
    // Last use of the record; the ranges and counts go with it.
    FreeWithLabel(job, kMemTempJobAlloc);
}
} // namespace

namespace
{
// A LOD group's member shows when the group's provider chose one of its levels.
__attribute__((noinline)) bool IsLODLevelChosen(const RendererCullNode& node, const CullingParameters& parameters,
                                                uint32_t group)
{
    // A group the provider has no choice for shows none of its levels.
    if (node.lodProvider >= parameters.lodDataCount)
        return false;
    const CullingLODData& lod = parameters.lodData[node.lodProvider];
    // Each group has one mask with a bit per chosen level, and a renderer may belong to several
    // levels. Any common bit is enough: a group mask of 0b0010 shows a renderer with 0b0011 but
    // not one with 0b0100.
    return lod.masks != nullptr && group < lod.count && (lod.masks[group] & node.lodMask) != 0;
}

// Inlined into the culling loops, which run it for every renderer of every camera.
__attribute__((always_inline)) inline bool NodeVisible(const RendererCullNode& node,
                                                       const CullingParameters& parameters)
{
    // The shift is applied before the mask, so layer 5 tests bit 0x20. Limiting the layer to 31
    // keeps the shift within the word.
    if ((1u << (node.layer & 31u) & parameters.cullingMask) == 0)
        return false;
    if ((node.sceneCullingMask & parameters.sceneCullingMask) == 0)
        return false;
    // Such nodes can still occupy a slot in the node array, so they have to be passed over here.
    if (node.renderer == nullptr || (node.flags & RendererCullNode::kPendingRemoval) != 0)
        return false;
    const uint32_t group = node.flags & RendererCullNode::kLODGroupIndexMask;
    // Group 0 means the node is in no level-of-detail group, so it shows without asking a
    // provider.
    return group == 0 || IsLODLevelChosen(node, parameters, group);
}
} // namespace

// Wraps the inlined test so that outside callers and the culling loops apply the same rules.
bool IsNodeVisible(const RendererCullNode& node, const CullingParameters& parameters)
{
    return NodeVisible(node, parameters);
}

bool IsNodeWithinLayerCullDistance(const RendererCullNode& node, const AABB& bounds,
                                   const CullingParameters& parameters)
{
    const float distance = parameters.layerCullDistances[node.layer & 31u];
    switch (parameters.layerCullMode)
    {
    // A distance of 0 means no limit. Otherwise squares are compared: with a limit of 10, a centre
    // 11 away gives 121 against 100 and is culled.
    case kLayerCullSpherical:
        // Only the centre counts: a large box reaching closer is still culled by its centre.
        return distance == 0.0f ||
               SqrMagnitude(bounds.m_Center - parameters.cullingPosition) <= distance * distance;
    case kLayerCullPlanar:
    {
        // Without a far plane there is no normal to borrow, so the node passes.
        if (parameters.cullingPlaneCount <= kFarCullingPlane)
            return true;
        const Vector4f& far = parameters.cullingPlanes[kFarCullingPlane];
        // Keeps the far plane's normal and puts the layer's distance in place of its offset, which
        // gives a plane parallel to the far one.
        const Vector4f plane(far.x, far.y, far.z, distance);
        return IntersectAABBPlaneBounds(bounds, &plane, 1);
    }
    default:
        return true;
    }
}

void CullNodeRangeByFlags(const CullingParameters& parameters, const RendererCullNode* nodes, int32_t begin,
                          int32_t end, VisibleIndexList& out)
{
    // Counts from 0 whatever the list held before, so the first survivor goes to slot 0 even when
    // the range begins later. The list needs room for end - begin indices.
    int32_t size = 0;
    for (int32_t i = begin; i < end; ++i)
        if (NodeVisible(nodes[i], parameters) && !IsShadowsOnly(nodes[i]))
            out.indices[size++] = i;
    out.size = size;
}

void CullNodeRangeByFlagsAndFrustum(const CullingParameters& parameters, const RendererCullNode* nodes,
                                    const AABB* bounds, int32_t begin, int32_t end, VisibleIndexList& out)
{
    // One pass: the survivors of the flags are not written out and read back for the planes.
    const PackedPlanes packed(parameters);
    int32_t size = 0;
    // The flag tests come first, so a box is read and tested only for nodes that pass them.
    for (int32_t i = begin; i < end; ++i)
        if (NodeVisible(nodes[i], parameters) && !IsShadowsOnly(nodes[i]) &&
            IntersectAABBPackedPlanes(bounds[i], packed.planes, packed.count))
            out.indices[size++] = i;
    out.size = size;
}

// Looks at boxes alone; hidden, removed or shadows-only nodes in the range are kept if their box
// passes.
void CullNodeRangeByFrustum(VisibleIndexList& out, const CullingParameters& parameters, const AABB* bounds,
                            int32_t begin, int32_t end)
{
    const PackedPlanes packed(parameters);
    int32_t size = 0;
    for (int32_t i = begin; i < end; ++i)
        if (IntersectAABBPackedPlanes(bounds[i], packed.planes, packed.count))
            out.indices[size++] = i;
    out.size = size;
}

void CullNodesByFrustum(const CullingParameters& parameters, const AABB* bounds, VisibleIndexList& list)
{
    // Packed once for the whole list rather than per node.
    const PackedPlanes packed(parameters);
    CompactVisibleIndices(list, [&](int32_t i)
                          { return IntersectAABBPackedPlanes(bounds[i], packed.planes, packed.count); });
}

void CullNodesByLayerCullDistance(const CullingParameters& parameters, const RendererCullNode* nodes,
                                  const AABB* bounds, VisibleIndexList& list)
{
    // In other modes the distance test accepts every node, so the list is left as it is without a
    // pass over it.
    if (parameters.layerCullMode != kLayerCullPlanar && parameters.layerCullMode != kLayerCullSpherical)
        return;
    CompactVisibleIndices(list, [&](int32_t i)
                          { return IsNodeWithinLayerCullDistance(nodes[i], bounds[i], parameters); });
}

// Keeps shadows-only nodes, unlike the camera filter below, and does not test the planes.
void CullNodesByFlagsAndDistance(const CullingParameters& parameters, const RendererCullNode* nodes,
                                 const AABB* bounds, VisibleIndexList& list)
{
    CompactVisibleIndices(list,
                          [&](int32_t i)
                          {
                              return NodeVisible(nodes[i], parameters) &&
                                     IsNodeWithinLayerCullDistance(nodes[i], bounds[i], parameters);
                          });
}

// Does not test the planes, so a list that needs frustum culling must get it separately.
void FilterCameraVisibleNodes(const CullingParameters& parameters, const RendererCullNode* nodes,
                              const AABB* bounds, VisibleIndexList& list)
{
    CompactVisibleIndices(list,
                          [&](int32_t i)
                          {
                              return NodeVisible(nodes[i], parameters) && !IsShadowsOnly(nodes[i]) &&
                                     IsNodeWithinLayerCullDistance(nodes[i], bounds[i], parameters);
                          });
}

MinMaxAABB CalculateNodeListBounds(const AABB* bounds, const VisibleIndexList& list)
{
    // Starting inverted lets the first box replace both corners without a special case: centre (1,
    // 2, 3) with extent (1, 1, 1) gives (0, 1, 2) to (2, 3, 4).
    const float inf = std::numeric_limits<float>::infinity();
    MinMaxAABB out(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    for (int32_t i = 0; i < list.size; ++i)
    {
        const AABB& box = bounds[list.indices[i]];
        const Vector3f low = box.m_Center - box.m_Extent;
        const Vector3f high = box.m_Center + box.m_Extent;
        out.m_Min = Vector3f(std::min(out.m_Min.x, low.x), std::min(out.m_Min.y, low.y),
                             std::min(out.m_Min.z, low.z));
        out.m_Max = Vector3f(std::max(out.m_Max.x, high.x), std::max(out.m_Max.y, high.y),
                             std::max(out.m_Max.z, high.z));
    }
    return out;
}

void ScheduleSceneCullingJobs(JobDoneFence& fence, const JobDoneFence& dependency,
                              const CullingParameters& parameters, VisibleIndexList* visibleLists)
{
    // Counted ahead because the fence list is told its number of entries before any is added.
    int sources = 0;
    for (const CullingRendererSource& source : parameters.rendererSources)
        sources += source.count > 0 ? 1 : 0;
    // Done for every source, so the lists of those without nodes read as empty, and before the
    // early return.
    for (int k = 0; k < kRendererSourceCount; ++k)
        visibleLists[k].size = 0;
    if (sources == 0)
        return;
    JobFenceList::Init(&fence, sources);
    for (int k = 0; k < kRendererSourceCount; ++k)
    {
        const CullingRendererSource& source = parameters.rendererSources[k];
        if (source.count == 0)
            continue;
        // Raw memory without constructors: every field a job reads must be set before the job is
        // added. The survivor counts are left unset because the range jobs fill them.
        SourceCullingJob* job = static_cast<SourceCullingJob*>(
            AllocateWithLabel(sizeof(SourceCullingJob), alignof(SourceCullingJob), kMemTempJobAlloc));
        job->parameters = &parameters;
        job->source = source;
        job->list = &visibleLists[k];
        job->rangeCount = PrepareParallelForRanges(job->ranges, source.count, kMinNodesPerCullingJob);
        // Each source gets its own record and its own combine step, which frees the record, so it
        // must not be used here after this call.
        JobFenceList::AddForEach(&fence, &CullSceneRangeJob, job, job->rangeCount, dependency,
                                 &CombineSceneCullingJob);
    }
    JobFenceList::Schedule(&fence);
}
