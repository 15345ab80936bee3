/*
 * Turns the state values of a pass, which may refer to shader properties, into device state
 * objects, and checks the blend state against the device's capabilities. PrepareStateObjects looks
 * up its key among the stored entries and, when it is new, has the descriptors evaluated and the
 * objects created. CollectPropertyReferences records which properties those descriptors depend on.
 * The blend description stays in the entry because IsSupported reads it later, so that check
 * covers blending only after a first entry exists.
 */
#include "Runtime/Shaders/ShaderLab/PassState.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderLab/Program.h"

#include <cstring>

namespace ShaderLab
{
namespace
{
// Inclusive upper limits for the clamped state values. The logic ops, 5 to 20, are a band inside
// the blend op range of 0 to 35.
enum
{
    kMaxBlendFactor = 10,
    kMaxBlendOp = 35,
    kMaxColorMask = 15,
    kMaxCompare = 8,
    kMaxCullMode = 2,
    kMaxStencilOp = 7,
    kFirstLogicOp = 5,
    kLastLogicOp = 20,
};

// Resolves the value against both sheets before limiting it. The largest limit passed in is 35, so
// a value within range fits the 8-bit field.
uint8_t Clamped(const StateValue& value, const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                int high)
{
    return static_cast<uint8_t>(ClampStateValue(value.Resolve(local, global), 0, high));
}

void EvaluateStencilGroup(const StencilGroup& group, const ShaderPropertySheet* local,
                          const ShaderPropertySheet* global, GfxStencilFaceState& face)
{
    face.func = Clamped(group.comparison, local, global, kMaxCompare);
    face.pass = Clamped(group.pass, local, global, kMaxStencilOp);
    face.fail = Clamped(group.fail, local, global, kMaxStencilOp);
    face.zFail = Clamped(group.zFail, local, global, kMaxStencilOp);
}

bool IsMinMax(int op)
{
    return op == kBlendOpMin || op == kBlendOpMax;
}
bool IsLogic(int op)
{
    return op >= kFirstLogicOp && op <= kLastLogicOp;
}
bool IsAdvanced(int op)
{
    return op >= kBlendOpFirstAdvanced && op <= kBlendOpLastAdvanced;
}

// A linear search that keeps the order in which ids were first seen; the list is not sorted.
void AddUnique(dynamic_array<int32_t>& ids, int32_t id)
{
    for (int32_t existing : ids)
    {
        if (existing == id)
            return;
    }
    ids.push_back(id);
}
} // namespace

PassState::PassState()
    : m_StateObjects(kMemShader), m_StatePropertyIDs(kMemShader), m_UnsupportedVariants(kMemShader)
{
    stencilRef = StateValue::Constant(0.0f);
}

PassState::~PassState()
{
    // Gives back the references SetProgram took.
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

void PassState::EvaluateDescriptors(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                    GfxBlendState& blend, GfxDepthState& depth, GfxRasterState& raster,
                                    GfxStencilState& stencil) const
{
    // Zero-filled first: the device compares the descriptions byte for byte, padding included.
    std::memset(&blend, 0, sizeof(blend));
    // Every target starts with plain overwrite and all four channels written. Targets the loop
    // below does not reach keep these values, which is the case for all but the first when
    // rtSeparateBlend is off.
    for (GfxRenderTargetBlendState& target : blend.renderTarget)
    {
        target.writeMask = 15;
        target.srcBlend = kBlendOne;
        target.dstBlend = kBlendZero;
        target.srcBlendAlpha = kBlendOne;
        target.dstBlendAlpha = kBlendZero;
    }
    blend.flags = rtSeparateBlend ? uint32_t(kBlendSeparatePerTarget) : 0u;
    const int targetCount = rtSeparateBlend ? kMaxBlendRenderTargets : 1;
    for (int i = 0; i < targetCount; ++i)
    {
        const RenderTargetBlend& values = renderTargets[i];
        GfxRenderTargetBlendState& target = blend.renderTarget[i];
        target.srcBlend = Clamped(values.srcBlend, local, global, kMaxBlendFactor);
        target.dstBlend = Clamped(values.destBlend, local, global, kMaxBlendFactor);
        target.srcBlendAlpha = Clamped(values.srcBlendAlpha, local, global, kMaxBlendFactor);
        target.dstBlendAlpha = Clamped(values.destBlendAlpha, local, global, kMaxBlendFactor);
        target.blendOp = Clamped(values.blendOp, local, global, kMaxBlendOp);
        target.blendOpAlpha = Clamped(values.blendOpAlpha, local, global, kMaxBlendOp);
        target.writeMask = Clamped(values.colMask, local, global, kMaxColorMask);
    }
    if (alphaToMask.Resolve(local, global) != 0.0f)
        blend.flags |= kBlendAlphaToCoverage;

    std::memset(&depth, 0, sizeof(depth));
    // Any non-zero value turns depth writes on, so 0.5 counts as on.
    depth.depthWrite = zWrite.Resolve(local, global) != 0.0f;
    depth.depthFunc = Clamped(zTest, local, global, kMaxCompare);

    std::memset(&raster, 0, sizeof(raster));
    // Must be resolved before the stencil part, which picks its groups by this cull mode.
    raster.cullMode = ClampStateValue(culling.Resolve(local, global), 0, kMaxCullMode);
    raster.depthBias = TruncateStateValue(offsetUnits.Resolve(local, global));
    raster.slopeScaledDepthBias = offsetFactor.Resolve(local, global);

    std::memset(&stencil, 0, sizeof(stencil));
    // The masks are truncated and cut to their low eight bits rather than clamped: 255 stays 255,
    // while 256 becomes 0.
    stencil.readMask = static_cast<uint8_t>(TruncateStateValue(stencilReadMask.Resolve(local, global)));
    stencil.writeMask = static_cast<uint8_t>(TruncateStateValue(stencilWriteMask.Resolve(local, global)));
    stencil.front = GfxStencilFaceState{kMaxCompare, 0, 0, 0};
    stencil.back = GfxStencilFaceState{kMaxCompare, 0, 0, 0};
    const StencilGroup* front = &stencilOpFront;
    const StencilGroup* back = &stencilOpBack;
    // With cull mode 0 both faces take stencilOp and the two-sided groups are ignored. With 1 the
    // front keeps stencilOpFront and the back takes stencilOp; with 2 it is the other way round.
    // When stencilOp is default, each face uses its own group.
    if (!stencilOp.IsDefault())
    {
        // The two-sided groups apply to the side that is drawn; the common group to the other.
        if (raster.cullMode == 0)
            front = back = &stencilOp;
        else if (raster.cullMode == 1)
            back = &stencilOp;
        else
            front = &stencilOp;
    }
    // A face with a default group keeps the preset values above. One non-default group is enough
    // to enable stencil for both faces; with none, enabled stays 0 from the fill.
    if (!front->IsDefault())
    {
        EvaluateStencilGroup(*front, local, global, stencil.front);
        stencil.enabled = 1;
    }
    if (!back->IsDefault())
    {
        EvaluateStencilGroup(*back, local, global, stencil.back);
        stencil.enabled = 1;
    }
}

// Writes the blend description straight into the entry, while the other three are needed only
// until their objects exist. The key is left to the caller.
void PassState::CreateStateObjects(GfxDevice& device, const ShaderPropertySheet* local,
                                   const ShaderPropertySheet* global, PassStateObjects& entry) const
{
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    EvaluateDescriptors(local, global, entry.blendDesc, depth, raster, stencil);
    entry.blend = device.CreateBlendState(entry.blendDesc);
    entry.depth = device.CreateDepthState(depth);
    entry.raster = device.CreateRasterState(raster);
    entry.stencil = device.CreateStencilState(stencil);
}

// Returns true only when it created an entry. A hit compares nothing but the key and ignores the
// sheets, so the caller must use a different key whenever the resolved values differ. Adding an
// entry may move the array, so pointers to earlier entries must not be kept across this call.
bool PassState::PrepareStateObjects(uint32_t key, const ShaderPropertySheet* local,
                                    const ShaderPropertySheet* global)
{
    for (const PassStateObjects& entry : m_StateObjects)
    {
        if (entry.key == key)
            return false;
    }
    PassStateObjects entry = {};
    CreateStateObjects(CurrentGfxDevice(), local, global, entry);
    entry.key = key;
    m_StateObjects.push_back(entry);
    return true;
}

// Rebuilds this pass's list from scratch but only adds to shaderIDs, so one list can gather the
// ids of several passes. The values visited are the same ones EvaluateDescriptors reads; a value
// added there must be visited here as well, or its property goes unrecorded.
void PassState::CollectPropertyReferences(const ShaderPropertySheet* defaults,
                                          dynamic_array<int32_t>& shaderIDs)
{
    m_StatePropertyIDs.clear();
    m_PerApply = false;
    auto visit = [&](const StateValue& value)
    {
        if (!value.IsPlainProperty())
            return;
        AddUnique(m_StatePropertyIDs, value.name);
        // One property that the defaults lack is enough, and later values cannot reset the flag.
        // Without a defaults sheet, any plain property sets it.
        m_PerApply = m_PerApply || defaults == nullptr || !defaults->HasProperty(value.name);
    };
    // The same target count as in EvaluateDescriptors, so properties of targets that are not
    // evaluated are not recorded.
    const int targetCount = rtSeparateBlend ? kMaxBlendRenderTargets : 1;
    for (int i = 0; i < targetCount; ++i)
    {
        const RenderTargetBlend& target = renderTargets[i];
        for (const StateValue* value :
             {&target.srcBlend, &target.destBlend, &target.srcBlendAlpha, &target.destBlendAlpha,
              &target.colMask, &target.blendOp, &target.blendOpAlpha})
            visit(*value);
    }
    for (const StateValue* value : {&alphaToMask, &zWrite, &zTest, &culling, &offsetUnits, &offsetFactor,
                                    &stencilReadMask, &stencilWriteMask})
        visit(*value);
    for (const StencilGroup* group : {&stencilOp, &stencilOpFront, &stencilOpBack})
    {
        visit(group->comparison);
        visit(group->pass);
        visit(group->fail);
        visit(group->zFail);
    }
    for (int32_t id : m_StatePropertyIDs)
        AddUnique(shaderIDs, id);
}

bool PassState::IsSupported() const
{
    if (m_ProgramMissing)
        return false;
    // With no entry yet there is no blend state to test, so the pass counts as supported.
    if (m_StateObjects.empty())
        return true;
    // Only the first entry is tested, so blend ops resolved for later keys do not change the
    // answer.
    const GfxBlendState& blend = m_StateObjects[0].blendDesc;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool separate = (blend.flags & kBlendSeparatePerTarget) != 0;
    if (separate && !caps.hasDrawBuffersBlend)
        return false;
    const int targetCount = separate ? kMaxBlendRenderTargets : 1;
    for (int i = 0; i < targetCount; ++i)
    {
        const int op = blend.renderTarget[i].blendOp;
        const int alphaOp = blend.renderTarget[i].blendOpAlpha;
        if ((IsMinMax(op) || IsMinMax(alphaOp)) && !caps.hasBlendMinMax)
            return false;
        if (IsLogic(op) && !caps.hasBlendLogicOps)
            return false;
        // An advanced op needs the same op for alpha as well as the capability: paired with a
        // different alpha op it is refused on every device.
        if (IsAdvanced(op) && !(alphaOp == op && caps.hasAdvancedBlend))
            return false;
        // The reverse case: an advanced alpha op beside an ordinary colour op is refused whatever
        // the device supports.
        if (!IsAdvanced(op) && IsAdvanced(alphaOp) && alphaOp != op)
            return false;
    }
    return true;
}
} // namespace ShaderLab
