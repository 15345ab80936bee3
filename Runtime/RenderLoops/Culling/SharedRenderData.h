#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/ForwardLightsPerObject.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

// What one camera render builds once from its culling and shares with its render jobs: the render
// nodes of the visible renderers, the queue command buffers draw into, the culled lights (a reference of
// their own) and each node's forward light list. The last holder frees it.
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
    CulledLightList lights;
    // Declared after the lights: its destruction waits for the jobs that read them.
    ForwardLightsPerObject forwardLights;
    int32_t renderingPath = 1;
};
