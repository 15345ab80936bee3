/*
 * Draws one view of a shadow map from a list of caster runs. The entries of runs visible in the
 * view become items with a 64-bit sort key, and sorting puts items that can share a pass next to
 * each other. DrawShadowCasters then walks the items, asks ShadowCasterPassState what changed
 * since the last one, and flushes the batcher before it changes bias, keywords, cull mode or pass.
 * The view and world matrices are put back at the end, and depth bias and forced culling are
 * reset.
 */
#include "Runtime/RenderLoops/Shadows/ShadowCasterDrawing.h"

#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>

namespace
{
// Items that fit in this many bytes stay on the stack.
constexpr size_t kStackItemBytes = 2000;

int LightShadowBiasIndex()
{
    // Looked up once and then reused; when the index is negative the bias is neither read nor
    // written.
    static const int index = []
    {
        int found = -1;
        FindBuiltinVectorParam("plimo_LightShadowBias", &found);
        return found;
    }();
    return index;
}

uint32_t CasterDepth(const RenderNode& node, const Matrix4x4f& worldToClip)
{
    const Vector3f c = node.worldBounds.m_Center;
    const float z = worldToClip.Get(2, 0) * c.x + worldToClip.Get(2, 1) * c.y + worldToClip.Get(2, 2) * c.z +
                    worldToClip.Get(2, 3);
    const float w = worldToClip.Get(3, 0) * c.x + worldToClip.Get(3, 1) * c.y + worldToClip.Get(3, 2) * c.z +
                    worldToClip.Get(3, 3);
    // Sorting needs no exact depth: the centre of the bounds is squeezed into 14 bits, so 0.5
    // becomes 8191, and centres outside the clip range share the end values.
    const float depth = w != 0.0f ? std::clamp(z / w, 0.0f, 1.0f) : 0.0f;
    return uint32_t(depth * 16383.0f);
}

uint64_t KeyTop(const RenderNode& node, const ShadowCasterEntry& entry)
{
    // Bit 63 marks cast mode 2, bits 40 to 62 hold the material hash and bits 24 to 39 the static
    // batch id. The batch id lies under kShadowDrawKeyLowMask, so it orders draws but does not
    // change the top that Next compares.
    const uint32_t castMode = (node.rendererFlags >> BaseRenderer::kCastShadowsShift) & 3u;
    const uint32_t material = entry.material != nullptr ? entry.material->m_ShadowCasterHash : 0u;
    return (uint64_t(castMode == 2) << 63) | (uint64_t(material & 0x7FFFFFu) << 40) |
           (uint64_t(uint32_t(node.staticBatchId) & 0xFFFFu) << 24);
}

uint64_t KeyLow(const RenderNode& node, const ShadowCasterEntry& entry, uint32_t depth)
{
    if (node.staticallyBatched)
        return node.staticBatchSubMeshStart;
    // Sub-mesh 2 at depth 8191 gives 0x21FFF, so the sub-mesh outweighs depth. An index above 255
    // wraps here, which affects order alone, since the draw takes its index from the entry.
    return (uint64_t(uint32_t(entry.subMeshIndex) & 0xFFu) << 16) | depth;
}

bool RunIsDrawn(const ShadowCasterRun& run, uint32_t runIndex, int splitIndex, const uint32_t* visibility)
{
    // A given visibility value replaces the split mask instead of narrowing it. A value of 5 draws
    // the run in splits 0 and 2.
    const uint32_t bits = visibility != nullptr ? visibility[runIndex] : run.splitMask;
    return (bits >> splitIndex & 1u) != 0;
}
} // namespace

uint64_t ShadowDrawKey(const RenderNode& node, const ShadowCasterEntry& entry, const Matrix4x4f& worldToClip)
{
    return KeyTop(node, entry) | KeyLow(node, entry, CasterDepth(node, worldToClip));
}

void MakeShadowDrawItems(const ShadowCasterRun& run, uint32_t runIndex, const RenderNodeQueue& casterQueue,
                         const ShadowCasterEntry* entries, const Matrix4x4f& worldToClip, uint32_t& count,
                         ShadowDrawItem* items)
{
    const RenderNode& node = casterQueue.nodes[run.nodeIndex];
    // KeyLow ignores depth for a statically batched node, so the projection is skipped.
    const uint32_t depth = node.staticallyBatched ? 0u : CasterDepth(node, worldToClip);
    for (uint64_t i = run.firstEntry; i < run.endEntry; ++i)
        items[count++] =
            ShadowDrawItem{KeyTop(node, entries[i]) | KeyLow(node, entries[i], depth), runIndex, uint32_t(i)};
}

ShadowCasterPassState::Step ShadowCasterPassState::Next(uint64_t top, int sign, bool itemNoNormalBias,
                                                        bool nodeNeedsNewPass)
{
    Step step;
    // lastTop starts at 1, which no masked top can equal because its low 40 bits are zero, so the
    // first item always gets a full step.
    if (top == lastTop && sign == lastSign && itemNoNormalBias == noNormalBias && !nodeNeedsNewPass)
        return step;
    step.flush = true;
    step.writeBias = itemNoNormalBias != noNormalBias;
    noNormalBias = itemNoNormalBias;
    step.applyPass = step.writeBias || top != lastTop || sign != lastSign || nodeNeedsNewPass;
    // lastSign is left to the caller, which stores it once the item is added.
    lastTop = top;
    return step;
}

int ShadowLodFadeSign(float lodFade)
{
    return lodFade == 0.0f ? 0 : (lodFade > 0.0f ? 1 : -1);
}

bool ShadowCasterSkipsNormalBias(const RenderNode& node)
{
    // Types 4 to 7: bits 2-5 of the type equal 1.
    return ((node.rendererFlags & BaseRenderer::kTypeMask) >> 2) == 1;
}

void DrawShadowCasters(int splitIndex, const ShadowCullInput& cullInput, ShaderPassContext& passContext,
                       const ShadowCasterRun* runs, uint32_t runCount, const ShadowCasterEntry* entries,
                       uint32_t entryCount, RenderNodeQueue& casterQueue, bool allowDynamicBatching,
                       const uint32_t* visibility)
{
    GfxDevice& device = CurrentGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    alignas(16) unsigned char stackItems[kStackItemBytes];
    dynamic_array<ShadowDrawItem> heapItems(kMemTempAlloc);
    ShadowDrawItem* items = reinterpret_cast<ShadowDrawItem*>(stackItems);
    // An item takes 16 bytes, so up to 125 entries use the stack. Room is made for entryCount
    // items before visibility is known; the drawn runs together must not cover more.
    if (entryCount * sizeof(ShadowDrawItem) > kStackItemBytes)
    {
        heapItems.resize_uninitialized(entryCount);
        items = heapItems.data();
    }
    uint32_t count = 0;
    for (uint32_t j = 0; j < runCount; ++j)
        if (RunIsDrawn(runs[j], j, splitIndex, visibility))
            MakeShadowDrawItems(runs[j], j, casterQueue, entries, cullInput.shadowWorldToClip, count, items);
    std::sort(items, items + count,
              [](const ShadowDrawItem& a, const ShadowDrawItem& b) { return a.key < b.key; });
    // Leaves before the depth bias, cull mode or keywords are changed, so there is nothing to
    // restore.
    if (count == 0)
        return;

    device.SetGlobalDepthBias(1.0f, 1.0f);
    RenderNodeBatcher batcher(casterQueue, allowDynamicBatching, true);
    LodFadeSetter lodFade(batcher);
    lodFade.Set(0.0f);
    LodFadeKeywords(passContext, 0);
    const int biasIndex = LightShadowBiasIndex();
    BuiltinVector fullBias{0, 0, 0, 0};
    if (biasIndex >= 0)
        fullBias = device.GetBuiltinVector(biasIndex);
    // The same bias with z, the normal offset, at zero.
    const BuiltinVector plainBias{fullBias.x, fullBias.y, 0.0f, fullBias.w};

    ShadowCasterPassState state;
    int cullMode = -1;
    for (uint32_t k = 0; k < count; ++k)
    {
        const ShadowDrawItem& item = items[k];
        const ShadowCasterRun& run = runs[item.runIndex];
        const RenderNode& node = casterQueue.nodes[run.nodeIndex];
        const ShadowCasterEntry& entry = entries[item.entryIndex];
        const bool noNormalBias = ShadowCasterSkipsNormalBias(node);
        lodFade.Set(node.lodFade);
        const int sign = ShadowLodFadeSign(node.lodFade);
        const uint64_t top = item.key & ~kShadowDrawKeyLowMask;
        const ShadowCasterPassState::Step step =
            state.Next(top, sign, noNormalBias, batcher.NodeNeedsNewPass(node, node.batchKind));
        if (step.flush)
        {
            // Nodes gathered so far must be drawn under the old bias, keywords and cull mode, so
            // the flush comes before the changes.
            batcher.Flush();
            if (step.writeBias && biasIndex >= 0)
                device.SetBuiltinVector(biasIndex, noNormalBias ? plainBias : fullBias);
            LodFadeKeywords(passContext, sign);
            // 0 turns culling off for two-sided casters and -1 forces nothing. These casters sort
            // last, so the mode switches at most once in the loop.
            const int wantedCull = (item.key >> 63) != 0 ? 0 : -1;
            if (wantedCull != cullMode)
            {
                cullMode = wantedCull;
                device.SetForceCullMode(cullMode);
            }
            if (step.applyPass && entry.shader != nullptr && entry.material != nullptr)
            {
                int passIndex = 0;
                if (ShaderLab::Pass* pass =
                        entry.shader->GetShadowCasterPass(entry.subShaderIndex, &passIndex))
                    batcher.ApplyPass(passContext, *entry.material, entry.shader, *pass, passIndex,
                                      node.batchKind, false, nullptr);
            }
        }
        batcher.AddNode(BatchItem{run.nodeIndex, entry.subMeshIndex});
        state.lastSign = sign;
    }
    // The loop flushes on a change, so the last batch is still waiting here.
    batcher.Flush();

    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(-1);
    passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
}
