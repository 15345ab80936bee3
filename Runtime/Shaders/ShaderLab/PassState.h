#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/SpinReaderWriterLock.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/StateValue.h"

#include <atomic>
#include <cstdint>

class GfxDevice;
class Shader;
class ShaderPropertySheet;
struct ShaderPassContext;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;

namespace ShaderLab
{
class Program;
class SubProgram;
class Pass;

enum
{
    kProgramStageCount = 6,
    kProgramStageVertex = 1,
    kProgramStageFragment = 2,
};

// The device state objects of one render-state key; the blend description is kept for the support check.
struct PassStateObjects
{
    uint32_t key;
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
    const DeviceStencilState* stencil;
    GfxBlendState blendDesc;
};

// Comparison, pass, fail, depth-fail.
struct StencilGroup
{
    StateValue comparison = StateValue::Constant(8.0f);
    StateValue pass;
    StateValue fail;
    StateValue zFail;

    bool operator==(const StencilGroup& other) const
    {
        return comparison == other.comparison && pass == other.pass && fail == other.fail &&
               zFail == other.zFail;
    }
    bool IsDefault() const { return *this == StencilGroup(); }
};

struct RenderTargetBlend
{
    StateValue srcBlend;
    StateValue destBlend;
    StateValue srcBlendAlpha;
    StateValue destBlendAlpha;
    StateValue blendOp;
    StateValue blendOpAlpha;
    StateValue colMask;
};

// A pass's render states, their device objects per material state key, and its stage programs.
class PassState
{
public:
    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Evaluation of the values into the four device descriptions.
    void EvaluateDescriptors(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                             GfxBlendState& blend, GfxDepthState& depth, GfxRasterState& raster,
                             GfxStencilState& stencil) const;
    void CreateStateObjects(GfxDevice& device, const ShaderPropertySheet* local,
                            const ShaderPropertySheet* global, PassStateObjects& entry) const;
    // True when an entry for the key was added.
    bool PrepareStateObjects(uint32_t key, const ShaderPropertySheet* local,
                             const ShaderPropertySheet* global);
    // The entry of the key, else entry 0; null only before the build made entry 0.
    const PassStateObjects* FindStateObjects(uint32_t key) const;
    void SetStateObjects(GfxDevice& device, const ShaderPassContext& context,
                         const ShaderPropertySheet* local, const PassStateObjects& entry,
                         const StateValue& stencilRef) const;

    void CollectPropertyReferences(const ShaderPropertySheet* defaults, dynamic_array<int32_t>& shaderIDs);
    bool IsSupported() const;

    // The normal-pass branch of Pass::ApplyPass, on the current device from the set-pass count on.
    int Apply(uint32_t key, const ShaderPropertySheet* local, const ShaderPassContext& context, Shader* shader,
              SubProgram** outPrograms);

    // Programs per stage.
    void SetProgram(int stage, Program* program);
    Program* GetProgram(int stage) const { return m_Programs[stage]; }
    bool IsProgramMissing() const { return m_ProgramMissing; }
    void SelectSubPrograms(Shader* shader, SubProgram** out, const ShaderPassContext& context);
    void CollectUnsupportedVariants(Program& program);
    bool HasUnsupportedVariants() const;
    void RemoveUnsupportedVariants();

    const dynamic_array<int32_t>& GetStatePropertyIDs() const { return m_StatePropertyIDs; }
    bool NeedsPerApplyEvaluation() const { return m_PerApply; }
    const dynamic_array<PassStateObjects>& GetStateObjectCache() const { return m_StateObjects; }

    // Values; the build fills them.
    StateValue stencilRef;
    RenderTargetBlend renderTargets[kMaxBlendRenderTargets];
    StateValue alphaToMask;
    bool rtSeparateBlend = false;
    StateValue zWrite;
    StateValue zTest;
    StateValue culling;
    StateValue offsetUnits;
    StateValue offsetFactor;
    StateValue stencilReadMask = StateValue::Constant(255.0f);
    StateValue stencilWriteMask = StateValue::Constant(255.0f);
    StencilGroup stencilOp;
    StencilGroup stencilOpFront;
    StencilGroup stencilOpBack;

private:
    // The last choice of the six programs that needed no error programs: a pass applied again with the
    // same keywords skips six cache look-ups and their locks. Render jobs read it while another thread
    // may replace it, so it is a sequence lock over atomic words (odd sequence: being written).
    struct SelectionMemo
    {
        std::atomic<uint32_t> sequence{0};
        std::atomic<uint32_t> generation{0};
        std::atomic<uint64_t> keywords[4] = {};
        std::atomic<SubProgram*> programs[kProgramStageCount] = {};
    };
    bool ReadSelectionMemo(const ShaderKeywordSet& requested, SubProgram** out) const;
    void WriteSelectionMemo(const ShaderKeywordSet& requested, SubProgram* const* programs,
                            uint32_t generation);

    SelectionMemo m_SelectionMemo;
    dynamic_array<PassStateObjects> m_StateObjects;
    Program* m_Programs[kProgramStageCount] = {};
    bool m_ProgramMissing = false;
    dynamic_array<int32_t> m_StatePropertyIDs;
    bool m_PerApply = false;
    dynamic_array<ShaderKeywordSet> m_UnsupportedVariants;
    mutable SpinReaderWriterLock m_UnsupportedLock;
};

// Both run on every pass applied, so they are inline.
inline bool PassState::ReadSelectionMemo(const ShaderKeywordSet& requested, SubProgram** out) const
{
    const uint32_t sequence = m_SelectionMemo.sequence.load(std::memory_order_acquire);
    if (sequence == 0 || (sequence & 1) != 0)
        return false;
    if (m_SelectionMemo.generation.load(std::memory_order_relaxed) != Program::GetVariantChoiceGeneration())
        return false;
    // Written out with one branch for the four words: the compiler keeps such loops rolled.
    const std::atomic<uint64_t>* words = m_SelectionMemo.keywords;
    if (((words[0].load(std::memory_order_relaxed) ^ requested.words[0]) |
         (words[1].load(std::memory_order_relaxed) ^ requested.words[1]) |
         (words[2].load(std::memory_order_relaxed) ^ requested.words[2]) |
         (words[3].load(std::memory_order_relaxed) ^ requested.words[3])) != 0)
        return false;
    // Straight into the caller's array: on a torn read the caller selects afresh and overwrites it.
    static_assert(kProgramStageCount == 6, "the copy below names every stage");
    const std::atomic<SubProgram*>* programs = m_SelectionMemo.programs;
    out[0] = programs[0].load(std::memory_order_relaxed);
    out[1] = programs[1].load(std::memory_order_relaxed);
    out[2] = programs[2].load(std::memory_order_relaxed);
    out[3] = programs[3].load(std::memory_order_relaxed);
    out[4] = programs[4].load(std::memory_order_relaxed);
    out[5] = programs[5].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return m_SelectionMemo.sequence.load(std::memory_order_relaxed) == sequence;
}

inline const PassStateObjects* PassState::FindStateObjects(uint32_t key) const
{
    for (const PassStateObjects& entry : m_StateObjects)
    {
        if (entry.key == key)
            return &entry;
    }
    return m_StateObjects.empty() ? nullptr : &m_StateObjects[0];
}
} // namespace ShaderLab
