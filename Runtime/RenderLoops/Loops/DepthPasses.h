#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"

#include <cstdint>

class Shader;
class SharedRenderData;
class SharedMaterialData;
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

// One draw of the replacement pass: drawn in sorting order, then by key, ties by descending tie-break.
struct ReplacementPassItem
{
    uint64_t key;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialSlot;
    float lodFade;
    uint32_t sortingOrderKey;
    uint32_t sortingGroupKey;
    uint16_t sortTieBreak;
};
bool ReplacementPassItemBefore(const ReplacementPassItem& a, const ReplacementPassItem& b);

// A null shader draws each material's own shader; otherwise the shader's sub-shader whose tag (a
// shader-tag id, 0 for none) has the value the material's shader gives it, or its first without a tag.
struct ReplacementRequest
{
    Shader* shader = nullptr;
    int32_t tag = 0;
};
// The sub-shader the request draws the material with; -1 when none matches and the object is skipped.
int32_t ReplacementSubShaderIndex(const ReplacementRequest& request, const SharedMaterialData& material);

// Options bit 0 forbids dynamic batching.
constexpr int32_t kDepthPassNoDynamicBatching = 1;
// Draws the shadow-caster pass of every opaque object of the render's nodes (or of the list) into the
// bound depth target; objects whose shader has no caster pass are not drawn.
void RenderDepthPass(SharedRenderData& data, const ReplacementRequest& request, int32_t options,
                     ShaderPassContext& passContext);
void RenderDepthPassForList(const dynamic_array<RenderListEntry>& list, SharedRenderData& data,
                            const ReplacementRequest& request, int32_t options, ShaderPassContext& passContext);
// Draws every object, whatever its queue, with each pass of the replacement shader's sub-shader that
// matches the object's own shader by the tag; objects without a match are not drawn.
void RenderReplacementPass(SharedRenderData& data, Shader* shader, const core::string& tagName,
                           ShaderPassContext& passContext);
void RenderReplacementPassForList(const dynamic_array<RenderListEntry>& list, SharedRenderData& data,
                                  const ReplacementRequest& request, ShaderPassContext& passContext);
