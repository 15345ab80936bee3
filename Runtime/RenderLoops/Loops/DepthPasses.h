#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"

#include <cstdint>

class Shader;
class SharedRenderData;
struct RenderNode;
struct ShaderPassContext;

// One opaque draw of the depth pass, ordered by its key: sub-shader, static batch, depth, material.
struct DepthPassItem
{
    uint64_t key;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialSlot;
};

uint64_t DepthPassKey(const RenderNode& node, int32_t subShaderIndex, int32_t materialInstanceID,
                      float depth);
// Splits items over the device's jobs: one more job only for every further 256 items.
int32_t DepthPassJobCount(int32_t itemCount, int32_t deviceJobs);

// Options bit 0 forbids dynamic batching. A null replacement shader draws each material's own shader.
constexpr int32_t kDepthPassNoDynamicBatching = 1;
// Draws the shadow-caster pass of every opaque object of the render's nodes (or of the list) into the
// bound depth target; objects whose shader has no caster pass are not drawn.
void RenderDepthPass(SharedRenderData& data, Shader* replacement, int32_t options,
                     ShaderPassContext& passContext);
void RenderDepthPassForList(const dynamic_array<RenderListEntry>& list, SharedRenderData& data,
                            Shader* replacement, int32_t options, ShaderPassContext& passContext);
