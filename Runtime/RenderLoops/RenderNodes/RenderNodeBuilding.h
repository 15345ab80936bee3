#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstdint>

struct RendererCullNode;

// One visible entry left for the main thread: which list and where in it.
struct DeferredRenderNodeEntry
{
    uint32_t listIndex;
    uint32_t position;
};

// The fade of a renderer in a level-of-detail group, from its level mask and the group's index.
typedef float (*RenderNodeLODFadeFunction)(const void* lodData, uint8_t lodMask, uint32_t groupIndex);

// What a type's builder works through: the visible entries of a list from the current position to the
// end, written as nodes from outIndex on. A builder handles the run of its own type and stops at the
// first entry of another, leaving the position there.
struct RenderNodeFillContext
{
    enum : uint32_t
    {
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
    // Indices into the scene's cull nodes.
    const int32_t* visible = nullptr;
    const RendererCullNode* sceneNodes = nullptr;
    uint32_t flags = 0;
    RenderNodePayloadBuffer payload;
    dynamic_array<DeferredRenderNodeEntry> deferred;
    RenderNodeLODFadeFunction lodFade = nullptr;
    const void* lodData = nullptr;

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

// The queue's nodes for the visible entries, after the nodes it already holds. The entries are split
// into up to 16 jobs of at least 128; each job fills what it can with each type's job builder (types
// without one leave their entries), and the last jobs' nodes then close the gaps of the earlier ones, so
// the nodes stay contiguous. The main thread fills what the jobs left, after the jobs' nodes: with the
// type's own builder, or with the renderer's plain data and materials for a type without one. Gives the
// number of nodes added.
uint32_t PrepareRenderNodes(RenderNodeQueue& queue, const RendererCullNode* sceneNodes,
                            const int32_t* visible, uint32_t visibleCount, uint32_t flags);

// The combine step over the jobs' output: job i wrote produced[i].count nodes from ranges[i].start on. The
// gaps of earlier jobs are filled with the last nodes of the latest jobs that still have some. Gives the
// node count; produced[] is left as the jobs' final shares.
uint32_t CompactRenderNodeJobOutput(RenderNode* nodes, const JobRange* ranges, JobRange* produced,
                                    unsigned jobCount);

// A type without builders on the main thread: the renderer's plain data and materials, no payload and no
// draw callbacks.
void FillRenderNodesDefault(RenderNodeFillContext& context);
