/*
 * Collects consecutive compatible nodes into a pending batch and draws them with one callback, or
 * draws a node alone when it cannot share. A caller asks NodeNeedsNewPass, flushes and calls
 * ApplyPass when needed, sets per-node values, then calls AddNode, and ends with Flush. The
 * pending entries hold only indices and are drawn with the channels and instancing layout current
 * at flush time, so these must not change while entries wait.
 */
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

#include <algorithm>

namespace
{
const int kBuiltinVectorWorldTransformParams = 37;
const size_t kReservedEntries = 128;

// Yields a two-bit mode, 0 for a null shader, that fits above the two low bits of the pass flags.
// AddNode reads 1 as never batching and 2 as not batching while the node has a LOD fade.
int DisableBatchingOf(const Shader* shader)
{
    const ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return runtime != nullptr ? runtime->GetDisableBatching() & 3 : 0;
}
} // namespace

RenderNodeBatcher::RenderNodeBatcher(RenderNodeQueue& queue, bool allowDynamicBatching, bool allowInstancing)
    : m_PendingEntries(kMemTempAlloc), m_AllowDynamicBatching(allowDynamicBatching),
      m_AllowInstancing(allowInstancing), m_Queue(queue)
{
    m_PendingEntries.reserve(kReservedEntries);
    AttachToDevice(CurrentGfxDevice());
}

RenderNodeBatcher::~RenderNodeBatcher() = default;

void RenderNodeBatcher::ResetInstancing()
{
    // The remembered programs go together with the layout; if they stayed, the next instanced pass
    // with the same programs would skip the rebuild and keep the cleared layout.
    m_Instancing.Clear();
    std::fill(m_ProgramSet, m_ProgramSet + InstancingLayout::kStageCount, nullptr);
}

int RenderNodeBatcher::ApplyMaterialPass(ShaderPassContext& context, const SharedMaterialData& material,
                                         Shader* shader, ShaderLab::Pass& pass, int passIndex,
                                         const void* grabPassCache, ShaderLab::SubProgram** programs)
{
    return Material::ApplyPassFromSharedData(material, context, shader, pass, passIndex, grabPassCache, programs);
}

// Does not flush, so the caller must do so first; otherwise waiting entries would be drawn with
// the new pass's channels and layout.
void RenderNodeBatcher::ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader,
                                  ShaderLab::Pass& pass, int passIndex, uint32_t requestedInstancing,
                                  bool multiPass, const void* grabPassCache)
{
    const bool instancingPossible =
        m_AllowInstancing && material.HasFlag(SharedMaterialData::kEnableInstancing) && pass.instancingVariant;
    // Bits 1 and 2 of the request are stored in bits 2 and 3, and the properties-fit bit is
    // carried over. For example, request 2 with instancing possible and the fit bit set gives 1 +
    // 4 + 16 = 21.
    m_InstancingFlags = uint8_t((instancingPossible ? kInstancingPossible : 0) |
                                ((requestedInstancing >> 1 & 3u) << kInstancingBitsShift) |
                                (m_InstancingFlags & (1u << 1 | 0xF0u)));
    // The keywords are settled before the pass is applied, because they select the shader variant.
    // The two instancing keywords are never both left on, and a request for instancing that is not
    // possible falls back to the plain variant unless bit 2 asks for the procedural one.
    if ((requestedInstancing & 2u) != 0 && instancingPossible)
    {
        context.keywords.Enable(BuiltinKeywordIndices::kInstancingOn);
        context.keywords.Disable(BuiltinKeywordIndices::kProceduralInstancingOn);
    }
    else
    {
        context.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
        if ((requestedInstancing & 4u) != 0)
            context.keywords.Enable(BuiltinKeywordIndices::kProceduralInstancingOn);
        else
            context.keywords.Disable(BuiltinKeywordIndices::kProceduralInstancingOn);
    }
    ShaderLab::SubProgram* programs[InstancingLayout::kStageCount] = {};
    m_Channels = ApplyMaterialPass(context, material, shader, pass, passIndex, grabPassCache, programs);
    // The test against -1 matters because -1 has every bit set and would otherwise count as
    // reading positions. Channels 5, a multi-pass draw and batching mode 2 give 1 + 2 + 8 = 11.
    m_PassFlags = uint8_t((m_Channels != -1 && (m_Channels & 1) != 0 ? kPassReadsPositions : 0) |
                          (multiPass ? kPassMultiPass : 0) | DisableBatchingOf(shader) << kDisableBatchingShift);
    if (m_Channels == -1 || !context.keywords.IsEnabled(BuiltinKeywordIndices::kInstancingOn))
    {
        ResetInstancing();
        return;
    }
    // The layout depends on the programs' parameters, so it is rebuilt only when a stage's program
    // changed.
    if (!std::equal(programs, programs + InstancingLayout::kStageCount, m_ProgramSet))
    {
        const GpuProgramParameters* stages[InstancingLayout::kStageCount] = {};
        for (int stage = 0; stage < InstancingLayout::kStageCount; ++stage)
        {
            m_ProgramSet[stage] = programs[stage];
            stages[stage] = programs[stage] != nullptr ? programs[stage]->GetParameters() : nullptr;
        }
        m_Instancing.Build(stages);
    }
    // Refreshed even when the layout is reused, since another material can use the same programs.
    // It points into the material's data, which must stay alive until the batch is drawn.
    m_Instancing.fallbackSheet = &material.m_Properties;
}

bool RenderNodeBatcher::SheetFitsInstancing(const RenderNode& node) const
{
    return node.customProperties == nullptr || m_Instancing.IsSheetCompatible(*node.customProperties);
}

// Not a pure query: on an instanced pass it may store the node's instanced hash and fit bit, so
// the answer depends on the nodes asked about before.
bool RenderNodeBatcher::NodeNeedsNewPass(const RenderNode& node, uint32_t batchKind)
{
    if ((m_InstancingFlags & kInstancingPossible) != 0 &&
        (batchKind >> 1 & 3u) != uint32_t(m_InstancingFlags >> kInstancingBitsShift & 3u))
        return true;
    if (node.customPropertiesHash == m_BatchPropertiesHash)
        return false;
    if (!IsInstancingActive())
        return true;
    // An equal instanced hash means the stored fit result still applies, so the sheet check is
    // skipped.
    if (node.customInstancedHash == m_InstancedHash)
        return (m_InstancingFlags & kInstancedPropertiesFit) == 0;
    const bool oldFit = (m_InstancingFlags & kInstancedPropertiesFit) != 0;
    m_InstancedHash = node.customInstancedHash;
    const bool newFit = node.customInstancedHash == 0 || SheetFitsInstancing(node);
    m_InstancingFlags = uint8_t((m_InstancingFlags & ~kInstancedPropertiesFit) | (newFit ? kInstancedPropertiesFit : 0));
    // Both sides must fit. If the earlier sheet did not, its values were put on the device for
    // that batch alone, and even a fitting node cannot join it.
    return !(oldFit && newFit);
}

void RenderNodeBatcher::AddNode(const BatchItem& entry)
{
    if (m_Channels == -1)
    {
        m_Sheet.Clear(true);
        return;
    }
    // Whoever filled the sheet must already have flushed, as SetReflectionProbeValues does, or the
    // waiting nodes would be drawn with these values.
    if (m_Sheet.HasProperties())
        ApplyToDevice();
    const RenderNode& node = m_Queue.nodes[size_t(entry.nodeIndex)];
    if (node.drawCallback != m_CurrentDraw || node.drawManyCallback != m_CurrentDrawMany ||
        node.batchKind != m_CurrentBatchKind || node.batchKey != m_CurrentBatchKey)
    {
        Flush();
        m_CurrentDraw = node.drawCallback;
        m_CurrentDrawMany = node.drawManyCallback;
        m_CurrentBatchKind = node.batchKind;
        m_CurrentBatchKey = node.batchKey;
    }
    const bool instancing = IsInstancingActive();
    const int disableBatching = m_PassFlags >> kDisableBatchingShift & 3;
    // Without instancing, a node joins a batch only if the pass reads positions, the node is
    // batchable and the shader's batching mode allows it. An instanced pass skips all these tests.
    if (!instancing && ((m_PassFlags & kPassReadsPositions) == 0 || (node.batchKind & kRenderNodeBatchable) == 0 ||
                        disableBatching == 1 || (disableBatching == 2 && node.lodFade != 0.0f)))
    {
        // Earlier nodes go first to keep the sorted draw order. The hash is recorded after the
        // draw so that NodeNeedsNewPass can compare the next node with this one.
        Flush();
        DrawBatch(&entry, 1, m_Channels);
        m_BatchPropertiesHash = node.customPropertiesHash;
        return;
    }
    // The first entry defines the batch's property state. If its sheet does not fit the instancing
    // layout, the whole sheet goes to the device; the pointer cannot be null there, because a node
    // without a sheet always fits.
    if (m_PendingEntries.empty())
    {
        m_BatchPropertiesHash = node.customPropertiesHash;
        if (instancing)
        {
            m_InstancedHash = node.customInstancedHash;
            const bool fits = node.customInstancedHash == 0 || SheetFitsInstancing(node);
            m_InstancingFlags =
                uint8_t((m_InstancingFlags & ~kInstancedPropertiesFit) | (fits ? kInstancedPropertiesFit : 0));
            if (!fits)
                m_Device->SetShaderPropertiesCopied(*node.customProperties);
        }
    }
    m_PendingEntries.push_back(entry);
}

void RenderNodeBatcher::DrawBatch(const BatchItem* entries, uint32_t count, int channels)
{
    if (count == 0)
        return;
    const RenderNode& first = m_Queue.nodes[size_t(entries[0].nodeIndex)];
    // A lone instanced node still takes the draw-many path below, which is the one that passes on
    // the instancing layout. The callbacks come from the first entry, so all entries must share
    // them, which AddNode ensures by flushing on a change.
    if (count == 1 && !IsInstancingActive())
    {
        m_Device->SetWorldMatrixAndType(first.worldMatrix, first.transformType);
        if (first.drawCallback != nullptr)
            first.drawCallback(m_Queue, entries[0].nodeIndex, uint32_t(channels), entries[0].subMeshIndex);
        return;
    }
    BatchRun batch;
    batch.items = entries;
    batch.count = count;
    batch.allowDynamicBatching = m_AllowDynamicBatching && (m_PassFlags & kPassMultiPass) == 0;
    batch.instanced = IsInstancingActive();
    batch.instancing = batch.instanced ? &m_Instancing : nullptr;
    if (first.drawManyCallback != nullptr)
        first.drawManyCallback(m_Queue, batch, uint32_t(channels));
}

void RenderNodeBatcher::Flush()
{
    if (m_PendingEntries.empty())
        return;
    DrawBatch(m_PendingEntries.data(), uint32_t(m_PendingEntries.size()), m_Channels);
    m_PendingEntries.clear();
}

void RenderNodeBatcher::DrawNodeWithOwnPass(ShaderPassContext& context, const SharedMaterialData& material,
                                            Shader* shader, ShaderLab::Pass& pass, int passIndex,
                                            const void* grabPassCache, int nodeIndex, int subMesh,
                                            bool useLastPositions)
{
    context.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
    // Instancing stays off for the whole batcher afterwards, while m_Channels and m_PassFlags
    // still describe the earlier pass. Call ApplyPass again before adding further nodes.
    ResetInstancing();
    const int channels = ApplyMaterialPass(context, material, shader, pass, passIndex, grabPassCache, nullptr);
    if (m_Sheet.HasProperties())
        ApplyToDevice();
    if (channels == -1)
        return;
    const RenderNode& node = m_Queue.nodes[size_t(nodeIndex)];
    if (useLastPositions)
    {
        // The motion-vector callback bypasses DrawBatch, so the world matrix has to be set here.
        // Without such a callback the node falls through to the ordinary single draw.
        m_Device->SetWorldMatrixAndType(node.worldMatrix, node.transformType);
        if (node.motionVectorDrawCallback != nullptr)
        {
            node.motionVectorDrawCallback(m_Queue, nodeIndex, uint32_t(channels), subMesh);
            return;
        }
    }
    const BatchItem entry = {nodeIndex, subMesh};
    DrawBatch(&entry, 1, channels);
}

void WorldTransformSign(GfxDevice& device, bool negative)
{
    // Read, change and write back, so that x, y and z keep their values.
    BuiltinVector params = device.GetBuiltinVector(kBuiltinVectorWorldTransformParams);
    params.w = negative ? -1.0f : 1.0f;
    device.SetBuiltinVector(kBuiltinVectorWorldTransformParams, params);
}

void LodFadeKeywords(ShaderPassContext& context, int sign)
{
    // Both are cleared first so that at most one is on, whatever the previous node left. The
    // choice takes effect with the next pass applied from this context.
    context.keywords.Disable(BuiltinKeywordIndices::kLODFadePercentage);
    context.keywords.Disable(BuiltinKeywordIndices::kLODFadeCrossfade);
    if (sign < 0)
        context.keywords.Enable(BuiltinKeywordIndices::kLODFadePercentage);
    else if (sign > 0)
        context.keywords.Enable(BuiltinKeywordIndices::kLODFadeCrossfade);
}
