/*
 * Turns the visible entries of a culling into a queue's render nodes, partly in jobs and partly on
 * the main thread. BeginPrepareRenderNodeQueue reserves one slot per visible entry, splits the
 * entries into ranges and starts FillJob on each; CombineJobs then closes the gaps.
 * EndPrepareRenderNodeQueue waits, fills the entries the jobs deferred, appends projector nodes
 * and trims the queue. Which builder handles an entry depends on its renderer type, through a
 * table that jobs read without a lock, so registration must not overlap a build. Each successful
 * Begin needs its End, which frees the preparation.
 */
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"

#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/RenderLoops/RenderNodes/ProjectorNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"

#include <algorithm>

namespace
{
RenderNodeCallbacks s_Callbacks[kRenderNodeCallbackRows];
// Below this many entries a range is not split further.
const uint32_t kMinEntriesPerJob = 128;

bool IsPendingRemoval(const RendererCullNode& entry)
{
    return (entry.flags & RendererCullNode::kPendingRemoval) != 0;
}

// An entry leaving the scene may name a renderer destroyed since the culling: it is of no type, and the
// fill of no type skips it.
int TypeOf(const RendererCullNode& entry)
{
    // Tested before the renderer is touched, since the pointer may dangle. The value is one past
    // the table, so FillRuns gives the entry an empty row.
    if (IsPendingRemoval(entry))
        return kRenderNodeCallbackRows;
    return entry.renderer != nullptr ? int(entry.renderer->GetRendererType() & 0x3F) : 0;
}

// A type without a job builder leaves its run to the main thread, except what is leaving the scene.
void DeferRun(RenderNodeFillContext& context)
{
    // Only list and position are recorded; outIndex stays put, so deferred entries leave no holes
    // among the job's nodes.
    const int type = TypeOf(context.Current());
    for (; context.position < context.end && TypeOf(context.Current()) == type; ++context.position)
        if (!IsPendingRemoval(context.Current()))
            context.DeferCurrent();
}

// Job rows only for types that can also be filled on the main thread: whatever a job leaves must have
// somewhere to go.
RenderNodeFillFunction JobFill(const RenderNodeCallbacks& row)
{
    return row.fillOnMainThread != nullptr && row.fillInJob != nullptr ? row.fillInJob : &DeferRun;
}

RenderNodeFillFunction MainThreadFill(const RenderNodeCallbacks& row)
{
    // A type without a main-thread builder still gets plain nodes.
    return row.fillOnMainThread != nullptr ? row.fillOnMainThread : &FillRenderNodesDefault;
}

// Runs each type's builder over its runs.
void FillRuns(RenderNodeFillContext& context, bool inJob)
{
    // Consecutive entries of one type form a run and cost one builder call: types 1, 1, 2, 1 make
    // three calls.
    while (context.position < context.end)
    {
        const int type = TypeOf(context.Current());
        // The masked type can reach 63 while the table has 16 rows; anything beyond gets an empty
        // row, which defers in a job and fills by default on the main thread.
        const RenderNodeCallbacks& row =
            type < kRenderNodeCallbackRows ? s_Callbacks[type] : RenderNodeCallbacks();
        const uint32_t before = context.position;
        (inJob ? JobFill(row) : MainThreadFill(row))(context);
        // A builder that takes nothing must not stall the walk.
        if (context.position == before)
            ++context.position;
    }
}

void FillJob(void* userData, unsigned index);
void CombineJobs(void* userData);
} // namespace

// State carried from Begin to End. The source set is copied as pointers, so its arrays, like the
// queue, must outlive the preparation. Each job writes only to its own context and its own slots.
struct RenderNodeQueuePreparation
{
    RenderNodeQueue* queue = nullptr;
    RenderNodeSourceSet set;
    RenderNodeFillContext contexts[kMaxParallelForRanges];
    JobRange ranges[kMaxParallelForRanges];
    // What each job actually wrote within its range, counted from first like the ranges.
    JobRange produced[kMaxParallelForRanges];
    void* typeData[kRenderNodeCallbackRows] = {};
    JobDoneFence fence;
    unsigned jobCount = 0;
    uint32_t flags = 0;
    // The queue's node count before this build, where the jobs' nodes start.
    uint32_t first = 0;
    // Nodes left by the jobs after compaction, without the deferred ones.
    uint32_t nodeCount = 0;
    // Where each list begins in the concatenation: sizes 3, 0, 5 start at 0, 3, 3.
    uint32_t listStart[kRendererSourceCount] = {};
};

namespace
{
void LoadSource(RenderNodeFillContext& context, const RenderNodeSourceSet& set, uint32_t listIndex)
{
    // Position and end are left to the caller. The list index is kept so that a deferred entry can
    // find its source again.
    context.listIndex = listIndex;
    context.visible = set.visible[listIndex].indices;
    context.sceneNodes = set.sources[listIndex].nodes;
}

// Job i's share of the concatenated visible lists, list by list.
void FillJob(void* userData, unsigned index)
{
    RenderNodeQueuePreparation& preparation = *static_cast<RenderNodeQueuePreparation*>(userData);
    RenderNodeFillContext& context = preparation.contexts[index];
    const uint64_t jobStart = preparation.ranges[index].start;
    const uint64_t jobEnd = jobStart + preparation.ranges[index].count;
    for (uint32_t list = 0; list < kRendererSourceCount; ++list)
    {
        const uint32_t first = preparation.listStart[list];
        const uint32_t size = uint32_t(preparation.set.visible[list].size);
        // Lists that are empty or end before this job's range are passed over.
        if (size == 0 || first + size <= jobStart)
            continue;
        if (first >= jobEnd)
            break;
        LoadSource(context, preparation.set, list);
        // Back from concatenated to list positions. With lists of 100 and 200 entries, a job
        // covering 150 to 299 skips the first list and walks 50 to 199 of the second.
        context.position = uint32_t(std::max<uint64_t>(jobStart, first) - first);
        context.end = uint32_t(std::min<uint64_t>(size, jobEnd - first));
        FillRuns(context, true);
    }
}

void CombineJobs(void* userData)
{
    RenderNodeQueuePreparation& preparation = *static_cast<RenderNodeQueuePreparation*>(userData);
    // The count is how far outIndex moved: with first 10 and a range starting at 128, an outIndex
    // of 200 means 200 - 10 - 128 = 62 nodes.
    for (unsigned i = 0; i < preparation.jobCount; ++i)
        preparation.produced[i] =
            JobRange{preparation.ranges[i].start,
                     preparation.contexts[i].outIndex - preparation.first - preparation.ranges[i].start,
                     preparation.jobCount};
    // The node pointer is advanced by first, because ranges and produced count from 0 at the jobs'
    // first slot.
    preparation.nodeCount =
        CompactRenderNodeJobOutput(preparation.contexts[0].nodes + preparation.first, preparation.ranges,
                                   preparation.produced, preparation.jobCount);
}
} // namespace

const RendererCullNode& RenderNodeFillContext::Current() const
{
    // Two steps: the position picks a visible index, which picks the cull node. Nothing is
    // checked, so position must be below end.
    return sceneNodes[visible[position]];
}

float RenderNodeFillContext::CurrentLODFade() const
{
    const RendererCullNode& entry = Current();
    // Group 0 stands for no group. Missing level-of-detail data also ends in a fade of 0, which
    // callers without any rely on.
    const uint32_t group = entry.flags & RendererCullNode::kLODGroupIndexMask;
    if (group == 0 || entry.lodMask == 0 || entry.lodProvider >= lodDataCount)
        return 0.0f;
    const CullingLODData& data = lodData[entry.lodProvider];
    if (group >= data.count || data.masks == nullptr || data.fades == nullptr)
        return 0.0f;
    return GetLODFade(entry.lodMask, data.masks[group], data.fades[group]);
}

void RegisterRenderNodeCallbacks(int rendererType, RenderNodeFillFunction fillOnMainThread,
                                 RenderNodeFillFunction fillInJob,
                                 RenderNodeBeginPrepareFunction beginPrepare,
                                 RenderNodeEndPrepareFunction endPrepare)
{
    if (rendererType < 0 || rendererType >= kRenderNodeCallbackRows)
        return;
    // The order follows the struct, not the parameters. The two fill functions share a type, so
    // swapping them would compile unnoticed.
    s_Callbacks[rendererType] = RenderNodeCallbacks{beginPrepare, endPrepare, fillOnMainThread, fillInJob};
}

const RenderNodeCallbacks& GetRenderNodeCallbacks(int rendererType)
{
    // Unlike registration this checks no range: the type must be 0 to 15.
    return s_Callbacks[rendererType];
}

void ClearRenderNodeCallbacks()
{
    for (RenderNodeCallbacks& row : s_Callbacks)
        row = RenderNodeCallbacks();
}

uint32_t CompactRenderNodeJobOutput(RenderNode* nodes, const JobRange* ranges, JobRange* produced,
                                    unsigned jobCount)
{
    // Say ranges start at 0 and 4, and the jobs wrote 2 and 3 nodes. Slot 2 takes node 6, slot 3
    // takes node 5, and nodes 0 to 4 are contiguous. Moved nodes lose their visible order. The
    // last job has no successor, so its tail needs no filling.
    for (unsigned i = 0; i + 1 < jobCount; ++i)
    {
        const uint64_t nextStart = ranges[i + 1].start;
        while (produced[i].start + produced[i].count < nextStart)
        {
            const int64_t last = JobRangesTakeLast(produced, jobCount, i);
            // No later job has a node left, so the remaining gap is simply the end of the output.
            if (last < 0)
                break;
            nodes[produced[i].start + produced[i].count] = nodes[last];
            ++produced[i].count;
        }
    }
    return uint32_t(JobRangesUsedCount(produced, jobCount));
}

void FillRenderNodesDefault(RenderNodeFillContext& context)
{
    const int type = TypeOf(context.Current());
    for (; context.position < context.end && TypeOf(context.Current()) == type; ++context.position)
    {
        const RendererCullNode& entry = context.Current();
        if (IsPendingRemoval(entry) || entry.renderer == nullptr)
            continue;
        RenderNode& node = context.nodes[context.outIndex];
        node = RenderNode();
        FillNodeBasicData(*entry.renderer, node, context.CurrentLODFade());
        if ((context.flags & RenderNodeFillContext::kFillLightingData) != 0)
            FillNodeLightingData(*entry.renderer, node);
        // The slot is kept only when the materials were filled. Otherwise outIndex stays, the next
        // entry overwrites the slot, and the custom properties must be released first.
        if (FillNodeMaterials(*entry.renderer, context.payload, node))
            ++context.outIndex;
        else
            ReleaseNodeCustomProperties(node);
    }
}

bool FillRenderNodeAt(RenderNodeFillContext& context, RenderNodeQueue& queue, BaseRenderer& renderer,
                      uint32_t index)
{
    // A one-entry source made on the stack lets the ordinary run walk and the type's builder serve
    // a single renderer.
    RendererCullNode entry;
    entry.renderer = &renderer;
    entry.layer = uint32_t(renderer.GetLayer());
    const int32_t visible = 0;
    context.nodes = queue.nodes.data();
    context.outIndex = index;
    context.visible = &visible;
    context.sceneNodes = &entry;
    context.position = 0;
    context.end = 1;
    // Without level-of-detail data CurrentLODFade gives 0.
    context.lodData = nullptr;
    context.lodDataCount = 0;
    FillRuns(context, false);
    // These pointed at locals, which the caller's context must not keep.
    context.visible = nullptr;
    context.sceneNodes = nullptr;
    // A builder moves outIndex only when it keeps a node.
    return context.outIndex != index;
}

RenderNodeQueuePreparation* BeginPrepareRenderNodeQueue(RenderNodeQueue& queue, const RenderNodeSourceSet& set,
                                                        uint32_t flags)
{
    // A camera's queue (shadow queues fill no lighting data): the frame's probe volumes are brought up to
    // date before any node looks its volume up.
    if ((flags & RenderNodeFillContext::kFillLightingData) != 0)
        UpdateProbeVolumes();
    uint32_t visibleCount = 0;
    uint32_t listStart[kRendererSourceCount];
    for (int list = 0; list < kRendererSourceCount; ++list)
    {
        listStart[list] = visibleCount;
        visibleCount += uint32_t(std::max(set.visible[list].size, 0));
    }
    // Returns before the queue is resized or anything is allocated, so no projector node is
    // appended either.
    if (visibleCount == 0)
        return nullptr;
    RenderNodeQueuePreparation* preparation = PLIMO_NEW(RenderNodeQueuePreparation, kMemTempJobAlloc)();
    preparation->queue = &queue;
    preparation->set = set;
    preparation->flags = flags;
    std::copy(listStart, listStart + kRendererSourceCount, preparation->listStart);
    // Runs on the calling thread before any job starts; each result is handed to the same type's
    // endPrepare.
    for (int type = 0; type < kRenderNodeCallbackRows; ++type)
        if (s_Callbacks[type].beginPrepare != nullptr)
            preparation->typeData[type] = s_Callbacks[type].beginPrepare();
    // A queue is built once; its renderer nodes are all that come before.
    preparation->first = uint32_t(queue.nodes.size());
    // Room for callback nodes is reserved now, as the array must not grow while jobs write into
    // it.
    const uint32_t callbackRoom =
        (flags & RenderNodeFillContext::kAppendCallbackNodes) != 0 ? GetProjectorNodeRegistry().GetCount() : 0;
    // Written in place by the jobs; what they leave unwritten is cut off at the end.
    queue.nodes.resize_uninitialized(preparation->first + visibleCount + callbackRoom);
    preparation->jobCount = PrepareParallelForRanges(preparation->ranges, visibleCount, kMinEntriesPerJob);
    for (unsigned i = 0; i < preparation->jobCount; ++i)
    {
        RenderNodeFillContext& context = preparation->contexts[i];
        context.payload.Bind(queue.pages);
        // Taken after the resize; a later reallocation would leave the jobs writing to stale
        // memory.
        context.nodes = queue.nodes.data();
        // Each job starts at the slot matching its first entry. A builder may therefore write at
        // most one node per entry, or it would run into the next job's slots.
        context.outIndex = preparation->first + uint32_t(preparation->ranges[i].start);
        context.flags = flags;
        context.lodData = set.lodData;
        context.lodDataCount = set.lodDataCount;
    }
    // Without a job queue the same steps run here in order, and the combine still comes last.
    if (GetJobQueue() != nullptr)
        EnqueueJobForEach(&preparation->fence, &FillJob, preparation, preparation->jobCount, &CombineJobs, 1);
    else
    {
        for (unsigned i = 0; i < preparation->jobCount; ++i)
            FillJob(preparation, i);
        CombineJobs(preparation);
    }
    return preparation;
}

bool EndPrepareRenderNodeQueue(RenderNodeQueuePreparation* preparation)
{
    if (preparation == nullptr)
        return false;
    // Contexts, nodeCount and the node array belong to the jobs until this returns.
    WaitForJobFence(preparation->fence);
    RenderNodeQueue& queue = *preparation->queue;
    // What the jobs could not fill, job by job in the order they met it, after the jobs' nodes.
    uint32_t count = preparation->first + preparation->nodeCount;
    // Main-thread builders must not defer again, since the inner loop is walking that very list.
    for (unsigned i = 0; i < preparation->jobCount; ++i)
    {
        RenderNodeFillContext& context = preparation->contexts[i];
        context.outIndex = count;
        for (const DeferredRenderNodeEntry& entry : context.deferred)
        {
            LoadSource(context, preparation->set, entry.listIndex);
            context.position = entry.position;
            // Each deferred entry is a run of its own, so the builder is called once per entry.
            context.end = entry.position + 1;
            FillRuns(context, false);
        }
        count = context.outIndex;
    }
    // Set before the projectors are asked, because PrepareProjectorNode culls only the nodes below
    // this count.
    queue.rendererNodeCount = count;
    uint32_t appended = 0;
    if ((preparation->flags & RenderNodeFillContext::kAppendCallbackNodes) != 0)
    {
        const dynamic_array<ProjectorNodeRegistry::Entry>& projectors = GetProjectorNodeRegistry().GetEntries();
        // The room reserved at the start: a projector registered since then waits for the next build.
        const uint32_t room = uint32_t(queue.nodes.size()) - count;
        // A projector that writes nothing leaves its index to the next one, so callback nodes stay
        // contiguous and in key order.
        for (size_t p = 0; p < projectors.size() && appended < room; ++p)
            appended += uint32_t(projectors[p].projector->AddCallbackNode(
                projectors[p].key, count + appended, queue, preparation->contexts[0].payload) != 0);
    }
    queue.callbackNodeCount = appended;
    // Cuts off the slots that neither entries nor projectors used.
    queue.nodes.resize_uninitialized(count + appended);
    // A type with an endPrepare but no beginPrepare receives null.
    for (int type = 0; type < kRenderNodeCallbackRows; ++type)
        if (s_Callbacks[type].endPrepare != nullptr)
            s_Callbacks[type].endPrepare(preparation->typeData[type]);
    // Worked out before the delete, as it reads the preparation.
    const bool changed = queue.nodes.size() != preparation->first;
    PLIMO_DELETE(preparation, kMemTempJobAlloc);
    return changed;
}

void PrepareRenderNodeQueue(CullResults& results, uint32_t flags, RenderNodeQueue& queue)
{
    RenderNodeSourceSet set;
    set.sources = results.parameters.rendererSources;
    set.visible = results.visibleLists;
    set.lodData = results.parameters.lodData;
    set.lodDataCount = results.parameters.lodDataCount;
    // Begin may return null, which End accepts.
    EndPrepareRenderNodeQueue(BeginPrepareRenderNodeQueue(queue, set, flags));
}

uint32_t PrepareRenderNodes(RenderNodeQueue& queue, const RendererCullNode* sceneNodes,
                            const int32_t* visible, uint32_t visibleCount, uint32_t flags)
{
    // Only the dynamic scene source is filled in; the others keep their defaults. These locals
    // suffice because End finishes before the function returns.
    CullingRendererSource sources[kRendererSourceCount];
    VisibleIndexList lists[kRendererSourceCount];
    sources[kDynamicSceneSource].nodes = sceneNodes;
    // The list type wants a mutable pointer, but the build reads the indices through a const one.
    lists[kDynamicSceneSource].indices = const_cast<int32_t*>(visible);
    lists[kDynamicSceneSource].size = int32_t(visibleCount);
    RenderNodeSourceSet set;
    set.sources = sources;
    set.visible = lists;
    const uint32_t before = uint32_t(queue.nodes.size());
    EndPrepareRenderNodeQueue(BeginPrepareRenderNodeQueue(queue, set, flags));
    return uint32_t(queue.nodes.size()) - before;
}
