#pragma once

#include <cstdint>

class GfxDevice;
class RenderNodeBatcher;
class SharedMaterialData;
struct RenderListEntry;
struct ShaderPassContext;
struct DeviceStencilState;
struct LightLayerStencilMap;
struct RenderNode;
namespace ShaderLab
{
class Pass;
}

// What the G-buffer and the pre-pass normals pass compare between nodes: a node whose state differs
// from the last one's flushes the batch and applies its pass again.
struct DeferredNodePassState
{
    const SharedMaterialData* material = nullptr;
    const ShaderLab::Pass* pass = nullptr;
    uint32_t key = 0xFFFFFFFFu;
    uint32_t lightmaps = 0xFFFFFFFFu;
    int32_t stencilRef = -1;
};
bool SameDeferredPassState(const DeferredNodePassState& a, const DeferredNodePassState& b);

// The sub-shader, the odd-negative-scale bit and the cross-fade mode of a node.
uint32_t DeferredStateKey(int32_t subShader, const RenderNode& node);
bool LightModeDisabled(const SharedMaterialData& material, int32_t lightMode);
// The stencil a node's pixels carry: drawn, no baked lighting, beyond the shadow distance, light layer.
int32_t GBufferStencilReference(const RenderNode& node, bool withinShadowDistance,
                                const LightLayerStencilMap& layers);
// Always passes and replaces every bit but the volume-marking one.
const DeviceStencilState* CreateGBufferStencilState(GfxDevice& device);
// The node's passes of the light mode (none when the material disables it) added to the batch, each
// applied again when its state differs from the last node's; the stencil, when given, is set with the
// reference and the device bits. The number of passes.
int DrawNodeLightModePasses(RenderNodeBatcher& batcher, ShaderPassContext& passContext,
                            const RenderListEntry& object, const RenderNode& node, int32_t subShader,
                            uint32_t key, int32_t lightMode, const DeviceStencilState* stencil,
                            int32_t stencilRef, int32_t deviceStencilBits, DeferredNodePassState& previous);
