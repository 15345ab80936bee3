/*
 * Picks out of a finished culling the renderers that need a callback before drawing, in two
 * phases. Parallel jobs first note the positions of wanted entries, each in its own slice of one
 * shared buffer; a single combining step then turns those positions into the result lists. The
 * heap-allocated job record ties the phases together and is freed by the combining step, so
 * nothing may use it afterwards. The visible lists must be final before scheduling, as their sizes
 * fix the ranges and the buffer.
 */
#include "Runtime/RenderLoops/Culling/PostCulling.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"

namespace
{
const uint64_t kMinEntriesPerClassificationJob = 500;

// One job's share of one source's visible entries; the positions it keeps go into its own slice.
struct ClassificationRange
{
    int source;
    uint32_t start;
    uint32_t count;
    // Written by the range's job; only this many slots at the start of its slice hold valid
    // positions.
    uint32_t kept;
};

struct Classification
{
    CullResults* results;
    bool typeWanted[kCullingRendererTypeCount];
    ClassificationRange ranges[kRendererSourceCount * kMaxParallelForRanges];
    unsigned rangeCount;
    // Room for every visible entry of every source, each source from its offset on.
    int32_t* positions;
    // Running totals of the visible counts: counts of 700, 0 and 300 give offsets 0, 700 and 700,
    // and a buffer of 1000 positions.
    uint32_t offsets[kRendererSourceCount];
};

uint32_t TypeOf(const RendererCullNode& node)
{
    // The qualified name calls the base version directly, without virtual dispatch.
    return node.renderer->BaseRenderer::GetRendererType();
}

bool Wanted(const Classification& job, const RendererCullNode& node)
{
    // Entries without a renderer are dropped here, which lets the combining step use the pointer
    // unchecked.
    if (node.renderer == nullptr)
        return false;
    const uint32_t type = TypeOf(node);
    return (node.flags & RendererCullNode::kHandlesWillRenderObject) != 0 ||
           (type < uint32_t(kCullingRendererTypeCount) && job.typeWanted[type]);
}

void ClassifyRange(void* userData, unsigned index)
{
    Classification& job = *static_cast<Classification*>(userData);
    ClassificationRange& range = job.ranges[index];
    const CullResults& results = *job.results;
    const CullingRendererSource& source = results.parameters.rendererSources[range.source];
    const VisibleIndexList& list = results.visibleLists[range.source];
    // Slices never overlap, so the jobs need no lock. A range starting at 500 in a source with
    // offset 700 writes from slot 1200 and can keep no more entries than it reads.
    int32_t* out = job.positions + job.offsets[range.source] + range.start;
    uint32_t kept = 0;
    // What is stored is the position in the visible list, not the node's index; the combining step
    // looks it up through the list again.
    for (uint32_t i = range.start; i < range.start + range.count; ++i)
        if (Wanted(job, source.nodes[list.indices[i]]))
            out[kept++] = int32_t(i);
    range.kept = kept;
}

void CombineClassification(void* userData)
{
    Classification* job = static_cast<Classification*>(userData);
    CullResults& results = *job->results;
    // Walking the ranges in the order they were made, whatever order their jobs finished in, keeps
    // the output in source and visible order. Only this step appends to the result arrays.
    for (unsigned r = 0; r < job->rangeCount; ++r)
    {
        const ClassificationRange& range = job->ranges[r];
        const CullingRendererSource& source = results.parameters.rendererSources[range.source];
        const VisibleIndexList& list = results.visibleLists[range.source];
        const int32_t* kept = job->positions + job->offsets[range.source] + range.start;
        // The two tests are independent: one renderer can land in both lists.
        for (uint32_t k = 0; k < range.kept; ++k)
        {
            const RendererCullNode& node = source.nodes[list.indices[kept[k]]];
            if ((node.flags & RendererCullNode::kHandlesWillRenderObject) != 0)
                // Only components ask for the message.
                results.willRenderObject.push_back(static_cast<Renderer*>(node.renderer));
            const uint32_t type = TypeOf(node);
            if (type < uint32_t(kCullingRendererTypeCount) && job->typeWanted[type])
                results.visibleByType[type].renderers.push_back(node.renderer);
        }
    }
    if (job->positions != nullptr)
        FreeWithLabel(job->positions, kMemTempJobAlloc);
    FreeWithLabel(job, kMemTempJobAlloc);
}
} // namespace

void ScheduleVisibleRendererClassification(CullResults& results)
{
    // Allocated on the heap because the jobs outlive this call. No constructor runs, so each field
    // the jobs read has to be assigned here.
    Classification* job = static_cast<Classification*>(
        AllocateWithLabel(sizeof(Classification), alignof(Classification), kMemTempJobAlloc));
    job->results = &results;
    const EngineCallbackHub& hub = EngineCallbackHub::Get();
    // Subscriber counts are read once, so all jobs of this culling work from the same answer.
    for (int type = 0; type < kCullingRendererTypeCount; ++type)
        job->typeWanted[type] = hub.prepareRenderersForCamera[type].GetCount() > 0;
    job->rangeCount = 0;
    uint32_t total = 0;
    for (int k = 0; k < kRendererSourceCount; ++k)
    {
        job->offsets[k] = total;
        const uint32_t visible = uint32_t(results.visibleLists[k].size);
        total += visible;
        if (visible == 0)
            continue;
        JobRange ranges[kMaxParallelForRanges];
        const unsigned count = PrepareParallelForRanges(ranges, visible, kMinEntriesPerClassificationJob);
        for (unsigned i = 0; i < count; ++i)
            job->ranges[job->rangeCount++] =
                ClassificationRange{k, uint32_t(ranges[i].start), uint32_t(ranges[i].count), 0};
    }
    job->positions =
        total > 0 ? static_cast<int32_t*>(AllocateWithLabel(sizeof(int32_t) * total, 16, kMemTempJobAlloc))
                  : nullptr;
    // With nothing visible no job is scheduled and the post-culling fence is left alone; the
    // direct call is still needed to free the record.
    if (job->rangeCount == 0)
    {
        CombineClassification(job);
        return;
    }
    ScheduleJobForEachDepends(&results.postCullingFence, &ClassifyRange, job, job->rangeCount, JobDoneFence(),
                              &CombineClassification);
}
