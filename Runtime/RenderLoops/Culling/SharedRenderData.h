#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

// What one camera render builds once from its culling and shares with its render jobs: the render
// nodes of the visible renderers and the queue command buffers draw into. The last holder frees it.
class SharedRenderData : public ThreadSharedData
{
public:
    explicit SharedRenderData(MemLabelIdentifier label) : ThreadSharedData(label) {}

    // The sorting groups as they were when the render started: nodes in a group sort by its bounds and key.
    struct SortingGroup
    {
        AABB bounds;
        uint32_t sortingKey;
    };

    RenderNodeQueue nodeQueue;
    RenderNodeQueue commandBufferQueue;
    dynamic_array<SortingGroup> sortingGroups{kMemTempJobAlloc};
};
