#pragma once

#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

// What one camera render builds once from its culling and shares with its render jobs: the render
// nodes of the visible renderers and the queue command buffers draw into. The last holder frees it.
class SharedRenderData : public ThreadSharedData
{
public:
    explicit SharedRenderData(MemLabelIdentifier label) : ThreadSharedData(label) {}

    RenderNodeQueue nodeQueue;
    RenderNodeQueue commandBufferQueue;
};
