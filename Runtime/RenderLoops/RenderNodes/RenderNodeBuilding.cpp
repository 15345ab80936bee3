#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"

namespace
{
RenderNodeCallbacks s_Callbacks[kRenderNodeCallbackRows];
const uint32_t kMinEntriesPerJob = 128;

int TypeOf(const RendererCullNode& entry)
{
    return entry.renderer != nullptr ? int(entry.renderer->GetRendererType() & 0x3F) : 0;
}

bool IsPendingRemoval(const RendererCullNode& entry)
{
    return (entry.flags & RendererCullNode::kPendingRemoval) != 0;
}

// A type without a job builder leaves its run to the main thread, except what is leaving the scene.
void DeferRun(RenderNodeFillContext& context)
{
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
    return row.fillOnMainThread != nullptr ? row.fillOnMainThread : &FillRenderNodesDefault;
}

// Runs each type's builder over its runs.
void FillRuns(RenderNodeFillContext& context, bool inJob)
{
    while (context.position < context.end)
    {
        const int type = TypeOf(context.Current());
        const RenderNodeCallbacks& row =
            type < kRenderNodeCallbackRows ? s_Callbacks[type] : RenderNodeCallbacks();
        const uint32_t before = context.position;
        (inJob ? JobFill(row) : MainThreadFill(row))(context);
        // A builder that takes nothing must not stall the walk.
        if (context.position == before)
            ++context.position;
    }
}

struct NodePreparation
{
    RenderNodeFillContext contexts[kMaxParallelForRanges];
    JobRange ranges[kMaxParallelForRanges];
    JobRange produced[kMaxParallelForRanges];
    unsigned jobCount = 0;
    uint32_t first = 0;
    uint32_t nodeCount = 0;
};

void FillJob(void* userData, unsigned index)
{
    FillRuns(static_cast<NodePreparation*>(userData)->contexts[index], true);
}

void CombineJobs(void* userData)
{
    NodePreparation& preparation = *static_cast<NodePreparation*>(userData);
    for (unsigned i = 0; i < preparation.jobCount; ++i)
        preparation.produced[i] =
            JobRange{preparation.ranges[i].start,
                     preparation.contexts[i].outIndex - preparation.first - preparation.ranges[i].start,
                     preparation.jobCount};
    preparation.nodeCount =
        CompactRenderNodeJobOutput(preparation.contexts[0].nodes + preparation.first, preparation.ranges,
                                   preparation.produced, preparation.jobCount);
}
} // namespace

const RendererCullNode& RenderNodeFillContext::Current() const
{
    return sceneNodes[visible[position]];
}

float RenderNodeFillContext::CurrentLODFade() const
{
    const RendererCullNode& entry = Current();
    const uint32_t group = entry.flags & RendererCullNode::kLODGroupIndexMask;
    if (group == 0 || entry.lodMask == 0 || lodFade == nullptr)
        return 0.0f;
    return lodFade(lodData, entry.lodMask, group);
}

void RegisterRenderNodeCallbacks(int rendererType, RenderNodeFillFunction fillOnMainThread,
                                 RenderNodeFillFunction fillInJob,
                                 RenderNodeBeginPrepareFunction beginPrepare,
                                 RenderNodeEndPrepareFunction endPrepare)
{
    if (rendererType < 0 || rendererType >= kRenderNodeCallbackRows)
        return;
    s_Callbacks[rendererType] = RenderNodeCallbacks{beginPrepare, endPrepare, fillOnMainThread, fillInJob};
}

const RenderNodeCallbacks& GetRenderNodeCallbacks(int rendererType)
{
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
    for (unsigned i = 0; i + 1 < jobCount; ++i)
    {
        const uint64_t nextStart = ranges[i + 1].start;
        while (produced[i].start + produced[i].count < nextStart)
        {
            const int64_t last = JobRangesTakeLast(produced, jobCount, i);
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
        if (FillNodeMaterials(*entry.renderer, context.payload, node))
            ++context.outIndex;
    }
}

uint32_t PrepareRenderNodes(RenderNodeQueue& queue, const RendererCullNode* sceneNodes,
                            const int32_t* visible, uint32_t visibleCount, uint32_t flags)
{
    if (visibleCount == 0)
        return 0;
    void* typeData[kRenderNodeCallbackRows] = {};
    for (int type = 0; type < kRenderNodeCallbackRows; ++type)
        if (s_Callbacks[type].beginPrepare != nullptr)
            typeData[type] = s_Callbacks[type].beginPrepare();

    NodePreparation* preparation = PLIMO_NEW(NodePreparation, kMemTempJobAlloc)();
    preparation->first = uint32_t(queue.nodes.size());
    // Written in place by the jobs; what they leave unwritten is cut off below.
    queue.nodes.resize_uninitialized(preparation->first + visibleCount);
    preparation->jobCount = PrepareParallelForRanges(preparation->ranges, visibleCount, kMinEntriesPerJob);
    for (unsigned i = 0; i < preparation->jobCount; ++i)
    {
        RenderNodeFillContext& context = preparation->contexts[i];
        context.payload.Bind(queue.pages);
        context.nodes = queue.nodes.data();
        context.outIndex = preparation->first + uint32_t(preparation->ranges[i].start);
        context.position = uint32_t(preparation->ranges[i].start);
        context.end = uint32_t(preparation->ranges[i].start + preparation->ranges[i].count);
        context.visible = visible;
        context.sceneNodes = sceneNodes;
        context.flags = flags;
    }
    if (GetJobQueue() != nullptr)
    {
        JobDoneFence fence;
        EnqueueJobForEach(&fence, &FillJob, preparation, preparation->jobCount, &CombineJobs, 1);
        WaitForJobFence(fence);
    }
    else
    {
        for (unsigned i = 0; i < preparation->jobCount; ++i)
            FillJob(preparation, i);
        CombineJobs(preparation);
    }

    // What the jobs could not fill, job by job in the order they met it, after the jobs' nodes.
    uint32_t count = preparation->first + preparation->nodeCount;
    for (unsigned i = 0; i < preparation->jobCount; ++i)
    {
        RenderNodeFillContext& context = preparation->contexts[i];
        context.outIndex = count;
        for (const DeferredRenderNodeEntry& entry : context.deferred)
        {
            context.listIndex = entry.listIndex;
            context.position = entry.position;
            context.end = entry.position + 1;
            FillRuns(context, false);
        }
        count = context.outIndex;
    }
    queue.nodes.resize_uninitialized(count);
    const uint32_t added = count - preparation->first;
    PLIMO_DELETE(preparation, kMemTempJobAlloc);

    for (int type = 0; type < kRenderNodeCallbackRows; ++type)
        if (s_Callbacks[type].endPrepare != nullptr)
            s_Callbacks[type].endPrepare(typeData[type]);
    return added;
}
