#pragma once

#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstdint>

class GfxDevice;

enum : uint32_t
{
    // Indices of one static batch draw.
    kStaticBatchMaxIndices = 0x60000,
};

// Draws a run of nodes that share a pass with as few draws as it can: neighbours of one static batch
// with one draw over merged ranges, small meshes dynamically batched, the rest one by one; instanced
// runs are drawn instanced.
void DrawBatchedNodes(GfxDevice& device, RenderNodeQueue& queue, const BatchRun& run, uint32_t channelMask);

// Among the texture-coordinate and colour bits 2 to 6, every bit between the lowest and highest set.
uint32_t CompleteBatchChannelMask(uint32_t channelMask);
