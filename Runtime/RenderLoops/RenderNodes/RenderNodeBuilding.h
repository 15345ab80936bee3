#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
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
                                 RenderNodeFillFunction fillInJob, RenderNodeBeginPrepareFunction beginPrepare,
                                 RenderNodeEndPrepareFunction endPrepare);
const RenderNodeCallbacks& GetRenderNodeCallbacks(int rendererType);
// Every row back to empty (shutdown).
void ClearRenderNodeCallbacks();

// The queue's nodes for the visible entries: one job fills what it can with each type's job builder, the
// main thread then fills what the job left, after the job's nodes. Entries of types without builders are
// left out. Gives the number of nodes.
uint32_t PrepareRenderNodes(RenderNodeQueue& queue, const RendererCullNode* sceneNodes, const int32_t* visible,
                            uint32_t visibleCount, uint32_t flags);
