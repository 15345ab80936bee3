#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstdint>

class BaseRenderer;
struct RendererCullNode;

// One visible entry left for the main thread: which list and where in it.
struct DeferredRenderNodeEntry
{
    uint32_t listIndex;
    uint32_t position;
};

struct CullingLODData;
struct CullingRendererSource;
struct VisibleIndexList;

// What one queue build reads: the five renderer sources of a culling with their visible lists, and the
// level-of-detail choice their fades come from.
struct RenderNodeSourceSet
{
    const CullingRendererSource* sources = nullptr;
    const VisibleIndexList* visible = nullptr;
    const CullingLODData* lodData = nullptr;
    uint32_t lodDataCount = 0;
};

// What a type's builder works through: the visible entries of one source from the current position to
// the end, written as nodes from outIndex on. A builder handles the run of its own type and stops at the
// first entry of another, leaving the position there.
struct RenderNodeFillContext
{
    enum : uint32_t
    {
        kAppendCallbackNodes = 1u << 0,
        kFillLightingData = 1u << 1,
    };

    RenderNodeFillContext() : deferred(kMemTempJobAlloc) {}
    // Payload memory from the queue's pages.
    explicit RenderNodeFillContext(RenderNodeQueue& queue) : payload(queue.pages), deferred(kMemTempJobAlloc)
    {
    }

    RenderNode* nodes = nullptr;
    uint32_t outIndex = 0;
    uint32_t listIndex = 0;
    uint32_t position = 0;
    uint32_t end = 0;
    // The current source's visible indices into its cull nodes.
    const int32_t* visible = nullptr;
    const RendererCullNode* sceneNodes = nullptr;
    uint32_t flags = 0;
    RenderNodePayloadBuffer payload;
    dynamic_array<DeferredRenderNodeEntry> deferred;
    const CullingLODData* lodData = nullptr;
    uint32_t lodDataCount = 0;

    const RendererCullNode& Current() const;
    // The fade of the current entry: 0 unless it sits in a group and has levels there.
    float CurrentLODFade() const;
    // Leaves the current entry for the main thread.
    void DeferCurrent() { deferred.push_back(DeferredRenderNodeEntry{listIndex, position}); }
};

typedef void (*RenderNodeFillFunction)(RenderNodeFillContext& context);
typedef void* (*RenderNodeBeginPrepareFunction)();
typedef void (*RenderNodeEndPrepareFunction)(void* data);

// A renderer type's row of the builder table.
struct RenderNodeCallbacks
{
    RenderNodeBeginPrepareFunction beginPrepare = nullptr;
    RenderNodeEndPrepareFunction endPrepare = nullptr;
    RenderNodeFillFunction fillOnMainThread = nullptr;
    RenderNodeFillFunction fillInJob = nullptr;
};

constexpr int kRenderNodeCallbackRows = 16;

void RegisterRenderNodeCallbacks(int rendererType, RenderNodeFillFunction fillOnMainThread,
                                 RenderNodeFillFunction fillInJob,
                                 RenderNodeBeginPrepareFunction beginPrepare,
                                 RenderNodeEndPrepareFunction endPrepare);
const RenderNodeCallbacks& GetRenderNodeCallbacks(int rendererType);
// Every row back to empty (shutdown).
void ClearRenderNodeCallbacks();

struct RenderNodeQueuePreparation;

// Starts building the queue's nodes for the visible entries of the five sources, after the nodes it
// already holds: the entries, concatenated in source order, are split into up to 16 jobs of at least 128;
// each job fills what it can with each type's job builder (types without one leave their entries). Null,
// with the queue unchanged, when nothing is visible.
RenderNodeQueuePreparation* BeginPrepareRenderNodeQueue(RenderNodeQueue& queue, const RenderNodeSourceSet& set,
                                                        uint32_t flags);
// Waits for the jobs, whose last nodes then close the gaps of the earlier ones so that the nodes stay
// contiguous; fills what the jobs left on the main thread after the jobs' nodes (the type's own builder,
// or the renderer's plain data and materials for a type without one); appends the projectors' callback
// nodes when asked to, and frees the preparation. True when the node count changed; false for null.
bool EndPrepareRenderNodeQueue(RenderNodeQueuePreparation* preparation);

struct CullResults;
// Both at once over the culling's sources and level-of-detail choice (a camera render's node queue).
void PrepareRenderNodeQueue(CullResults& results, uint32_t flags, RenderNodeQueue& queue);
// Both at once over a single list of cull nodes; gives the number of nodes added.
uint32_t PrepareRenderNodes(RenderNodeQueue& queue, const RendererCullNode* sceneNodes,
                            const int32_t* visible, uint32_t visibleCount, uint32_t flags);

// The combine step over the jobs' output: job i wrote produced[i].count nodes from ranges[i].start on. The
// gaps of earlier jobs are filled with the last nodes of the latest jobs that still have some. Gives the
// node count; produced[] is left as the jobs' final shares.
uint32_t CompactRenderNodeJobOutput(RenderNode* nodes, const JobRange* ranges, JobRange* produced,
                                    unsigned jobCount);

// One renderer's node written at the index, which the queue already holds, through its type's main-thread
// builder with the context's payload memory and no fade; false when the type gives it no node.
bool FillRenderNodeAt(RenderNodeFillContext& context, RenderNodeQueue& queue, BaseRenderer& renderer,
                      uint32_t index);

// A type without builders on the main thread: the renderer's plain data and materials, no payload and no
// draw callbacks.
void FillRenderNodesDefault(RenderNodeFillContext& context);
