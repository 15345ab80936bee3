#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Instancing/InstancingLayout.h"
#include "Runtime/RenderLoops/Drawing/PerDrawPropertyWriter.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <cstdint>

class Material;
class Shader;
class SharedMaterialData;
struct ShaderPassContext;
namespace ShaderLab
{
class Pass;
class SubProgram;
} // namespace ShaderLab

// One drawing job's drawing of sorted (node, material, pass) items: it applies a pass when the caller
// says it changed, keeps consecutive nodes that can be drawn together as a pending batch and hands the
// batch to their type's draw-many callback; a node that cannot join is drawn alone through its own draw.
// Every change of pass or per-node value flushes the pending batch first, so the batch always belongs to
// the applied state. Lives on the job's stack.
class RenderNodeBatcher : public PerDrawPropertyWriter
{
public:
    enum : uint8_t
    {
        // passFlags
        kPassReadsPositions = 1 << 0,
        kPassMultiPass = 1 << 1,
        kDisableBatchingShift = 2,
        // instancingFlags
        kInstancingPossible = 1 << 0,
        kInstancingBitsShift = 2,
        kInstancedPropertiesFit = 1 << 4,
    };

    RenderNodeBatcher(RenderNodeQueue& queue, bool allowDynamicBatching, bool allowInstancing);
    ~RenderNodeBatcher();
    RenderNodeBatcher(const RenderNodeBatcher&) = delete;
    RenderNodeBatcher& operator=(const RenderNodeBatcher&) = delete;

    // Applies the material's pass; requestedInstancing bit 1 asks for the instanced variant, bit 2 for
    // procedural instancing. Afterwards GetChannels says whether nodes can be drawn (-1: they cannot).
    void ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader,
                   ShaderLab::Pass& pass, int passIndex, uint32_t requestedInstancing, bool multiPass,
                   const void* grabPassCache);
    // The node cannot be drawn with the applied pass state: the pass must be applied again.
    bool NodeNeedsNewPass(const RenderNode& node, uint32_t batchKind);
    void AddNode(const BatchItem& entry);
    void Flush();
    void DrawBatch(const BatchItem* entries, uint32_t count, int channels);
    // A pass applied without instancing for exactly one node, the pending batch left alone.
    void DrawNodeWithOwnPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader,
                             ShaderLab::Pass& pass, int passIndex, const void* grabPassCache, int nodeIndex,
                             int subMesh, bool useLastPositions);

    int GetChannels() const { return m_Channels; }
    uint8_t GetPassFlags() const { return m_PassFlags; }
    uint8_t GetInstancingFlags() const { return m_InstancingFlags; }
    bool IsInstancingActive() const { return m_Instancing.maxInstances != 0; }
    const InstancingLayout& GetInstancing() const { return m_Instancing; }
    bool HasPendingEntries() const { return !m_PendingEntries.empty(); }
    RenderNodeQueue& GetQueue() const { return m_Queue; }

private:
    int ApplyMaterialPass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader,
                          ShaderLab::Pass& pass, int passIndex, const void* grabPassCache,
                          ShaderLab::SubProgram** programs);
    void ResetInstancing();
    bool SheetFitsInstancing(const RenderNode& node) const;

    dynamic_array<BatchItem> m_PendingEntries;
    bool m_AllowDynamicBatching;
    bool m_AllowInstancing;
    RenderNodeQueue& m_Queue;
    RenderNodeDrawCallback m_CurrentDraw = nullptr;
    RenderNodeDrawManyCallback m_CurrentDrawMany = nullptr;
    uint32_t m_CurrentBatchKind = 0;
    uint32_t m_CurrentBatchKey = 0;
    int m_Channels = -1;
    uint8_t m_PassFlags = 0;
    uint32_t m_BatchPropertiesHash = 0;
    const ShaderLab::SubProgram* m_ProgramSet[InstancingLayout::kStageCount] = {};
    InstancingLayout m_Instancing;
    uint32_t m_InstancedHash = 0;
    uint8_t m_InstancingFlags = kInstancedPropertiesFit;
};

// The sign of the world transform's determinant, for shaders that build tangent frames: w of
// plimo_WorldTransformParams is -1 for a mirrored transform, else 1.
void WorldTransformSign(GfxDevice& device, bool negative);
// The cross-fade keywords: LOD_FADE_PERCENTAGE for sign -1, LOD_FADE_CROSSFADE for +1, neither for 0.
void LodFadeKeywords(ShaderPassContext& context, int sign);
