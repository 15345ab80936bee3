// Render state of the Metal device: state objects, the switches that make raster state, viewport and
// scissor, bound programs with their constants, and the built-in matrices written before each draw.

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
// Callback for m_ConstantRing.BindSlot, which carries the device as void*. BeforeDrawCall passes
// its own this pointer, so the cast back holds.
void BindStageBuffer(void* device, int stage, mtl::Buffer* buffer, uint32_t offset, int slot)
{
    static_cast<GfxDeviceMetal*>(device)->SetStageBuffer(stage, buffer, offset, slot);
}

// A buffer whose bind index is outside 0..kSlotCount - 1 gets no slot. The loops that add and bind
// slots share this test, so they agree on which slots exist.
bool HasConstantSlot(const ConstantBuffer& buffer)
{
    return buffer.bindIndex >= 0 && buffer.bindIndex < MetalConstantRing::kSlotCount;
}
} // namespace

// The handle is the interned record itself under an opaque type, and the matching setter casts it
// back. The raster, depth and stencil setters compare handles by address, not by content.
const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    return reinterpret_cast<const DeviceBlendState*>(m_BlendStates.Intern(state));
}

const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<const DeviceDepthState*>(m_DepthStates.Intern(state));
}

const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<const DeviceStencilState*>(m_StencilStates.Intern(state));
}

const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<const DeviceRasterState*>(m_RasterStates.Intern(state));
}

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state)
{
    // Blending is baked into the pipeline, whose key names the record: nothing to mark.
    m_BlendState = reinterpret_cast<const MetalBlendState*>(state);
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    const MetalRasterState* raster = reinterpret_cast<const MetalRasterState*>(state);
    if (raster == m_RasterState)
        return;
    m_RasterState = raster;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    const MetalDepthState* depth = reinterpret_cast<const MetalDepthState*>(state);
    if (depth == m_DepthState)
        return;
    m_DepthState = depth;
    m_DepthStencilDirty = true;
}

// The reference value is part of the test: the same state with reference 1 and then 2 is a change
// and marks depth-stencil again.
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const MetalStencilState* stencil = reinterpret_cast<const MetalStencilState*>(state);
    if (stencil == m_StencilState && stencilRef == m_StencilRef)
        return;
    m_StencilState = stencil;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool invert)
{
    if (invert == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = invert;
    m_StateDirty = true;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetForceCullMode(int cullMode)
{
    if (cullMode == m_ForceCullMode)
        return;
    m_ForceCullMode = cullMode;
    m_StateDirty = true;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWireframe(bool wireframe)
{
    if (wireframe == m_Wireframe)
        return;
    m_Wireframe = wireframe;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetInvertWinding(bool invert)
{
    if (invert == m_InvertWinding)
        return;
    m_InvertWinding = invert;
    m_RasterDirty = true;
}

// There is no test for an unchanged value, so a call marks the raster state even when both biases
// are the same as before.
void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    m_StateDirty = true;
    m_RasterDirty = true;
}

// Forgets what the encoder has been given but keeps the chosen state records, so they can be
// applied to a new encoder. With the reference at -1, the next SetStencilState with an ordinary
// reference counts as a change.
void GfxDeviceMetal::InvalidateCachedState()
{
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_StencilRef = -1;
    m_CurrentPipeline = nullptr;
    m_CurrentComputePipeline = nullptr;
}

// Mirroring y reverses the winding of triangles on screen, so the raster state has to be worked
// out again.
void GfxDeviceMetal::SetInvertProjectionY(bool invert)
{
    if (invert == m_InvertProjectionY)
        return;
    GfxDevice::SetInvertProjectionY(invert);
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// Viewport and scissor: the caller's rectangles are kept as given; the back buffer draws them upside down.

RectInt GfxDeviceMetal::FlipForTarget(const RectInt& rect) const
{
    // The first color target decides for the whole pass; without one, or off the back buffer, the
    // rectangle is returned as given.
    const RenderSurfaceBase* first = m_ActiveTargets.color[0].object;
    if (first == nullptr || first->backBuffer == 0)
        return rect;
    const int height = first->height;
    const int a = height - rect.y - rect.height;
    const int b = height - rect.y;
    RectInt flipped = rect;
    // With a target height of 600, y 10 and height 100 give a = 490 and b = 590, so y 490 and
    // height 100. A rectangle past the edge, y 550 and height 100, gives -50 and 50 and is cut to
    // y 0, height 50. A negative height comes out positive.
    flipped.y = std::max(0, std::min(a, b));
    flipped.height = std::max(0, std::max(a, b) - flipped.y);
    return flipped;
}

// The flip uses the targets active now, so set targets before the viewport; changing them resets
// it. Without an open encoder the rectangle is just stored, and BeginMetalRenderPass sends it.
void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    m_PassViewport = FlipForTarget(rect);
    if (m_Commands.renderEncoder != nullptr)
        ApplyPassViewport();
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_ScissorEnabled = true;
    m_Scissor = rect;
    m_PassScissor = FlipForTarget(rect);
    if (m_Commands.renderEncoder != nullptr)
        ApplyPassScissor();
}

void GfxDeviceMetal::DisableScissor()
{
    // The whole of the first target, without the mip shift.
    const RenderSurfaceBase* first = m_ActiveTargets.color[0].object;
    // Metal has no switch to turn the scissor off, so a rectangle covering the target takes its
    // place. It has to be sent to an open encoder, which would otherwise keep the old one.
    m_PassScissor = RectInt{0, 0, first != nullptr ? first->width : 0, first != nullptr ? first->height : 0};
    if (m_Commands.renderEncoder != nullptr)
        ApplyPassScissor();
    m_ScissorEnabled = false;
}

void GfxDeviceMetal::ApplyPassViewport()
{
    m_Commands.renderEncoder->setViewport(m_PassViewport.x, m_PassViewport.y, m_PassViewport.width,
                                          m_PassViewport.height, 0.0, 1.0);
}

void GfxDeviceMetal::ApplyPassScissor()
{
    // Clamped before the cast: -5 converted to size_t would become a huge unsigned value.
    m_Commands.renderEncoder->setScissorRect(
        size_t(std::max(m_PassScissor.x, 0)), size_t(std::max(m_PassScissor.y, 0)),
        size_t(std::max(m_PassScissor.width, 0)), size_t(std::max(m_PassScissor.height, 0)));
}

// Programs.

void GfxDeviceMetal::SetShadersThreadable(const GpuProgram* const* programs,
                                          const GpuProgramParameters* const* params,
                                          const uint8_t* const* paramBuffers)
{
    // The order is fixed: NextBlock, AddSlot for the stages' buffers, FinishBlock, then the
    // values. That is why the stages are walked twice: constants are written after the slots of
    // all stages have been added.
    EnsureRenderEncoder();
    m_ConstantRing.NextBlock();
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        // Null arrays unbind the stages. Old entries are overwritten even with null, so later
        // loops skip a stage that has no program now.
        m_Programs[stage] = programs != nullptr ? programs[stage] : nullptr;
        m_ProgramParams[stage] = params != nullptr ? params[stage] : nullptr;
        if (m_Programs[stage] == nullptr || m_ProgramParams[stage] == nullptr)
            continue;
        for (const ConstantBuffer& buffer : m_ProgramParams[stage]->GetConstantBuffers())
            if (HasConstantSlot(buffer))
                m_ConstantRing.AddSlot(stage, uint32_t(std::max(buffer.size, 0)), buffer.bindIndex);
    }
    m_ConstantRing.FinishBlock();
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        const uint8_t* values = paramBuffers != nullptr ? paramBuffers[stage] : nullptr;
        if (m_Programs[stage] != nullptr && m_ProgramParams[stage] != nullptr && values != nullptr &&
            m_Programs[stage]->m_ProgramForm == 2)
            WriteProgramConstants(*this, *static_cast<const GpuProgramMetal*>(m_Programs[stage]),
                                  *m_ProgramParams[stage], values);
    }
    RebuildBuiltinMatrixTable();
}

// Records which stages read a built-in matrix and where, so a draw can skip the unused ones. The
// entries point into the programs' parameters, which must therefore stay alive while the table is
// in use.
void GfxDeviceMetal::RebuildBuiltinMatrixTable()
{
    for (int j = 0; j < kMetalBuiltinMatrixCount; ++j)
    {
        MetalBuiltinMatrixRecord& record = m_BuiltinMatrixTable[j];
        record = MetalBuiltinMatrixRecord();
        for (int stage = 1; stage < kShaderTypeCount; ++stage)
        {
            const GpuProgramParameters* params = m_ProgramParams[stage];
            if (m_Programs[stage] == nullptr || params == nullptr)
                continue;
            const BuiltinMatrixSlot& slot = params->GetBuiltinMatrixSlot(j);
            if (slot.index < 0)
                continue;
            // Stage 1 takes bit 0: a matrix read by stages 1 and 3 has mask 1 | 4 = 5.
            record.stageMask |= uint8_t(1u << (stage - 1));
            record.entries[stage] = &slot;
            // The slot identifies its buffer by a packed key, name in the low bits and size from
            // bit 16 up: name 5 and size 64 give 0x400005. The first match ends the search. A
            // buffer without a ring slot stores -1, which WriteBuiltinMatrix skips.
            for (const ConstantBuffer& buffer : params->GetConstantBuffers())
                if ((uint32_t(buffer.name) | uint32_t(buffer.size) << 16) == slot.bufferKey)
                {
                    record.bindIndex[stage] = HasConstantSlot(buffer) ? buffer.bindIndex : -1;
                    break;
                }
        }
    }
}

void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // An empty sheet returns before EnsureRenderEncoder, so it does not open a pass.
    if (properties.GetPropertyCount() == 0)
        return;
    EnsureRenderEncoder();
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        const GpuProgram* program = m_Programs[stage];
        const GpuProgramParameters* params = m_ProgramParams[stage];
        if (program == nullptr || params == nullptr || program->m_ProgramForm != 2)
            continue;
        // The block keeps its storage from one set to the next.
        m_ScratchValues.clear();
        params->PrepareValuesFromSheet(properties, m_ScratchValues);
        WriteProgramConstants(*this, *static_cast<const GpuProgramMetal*>(program), *params, m_ScratchValues.data());
    }
}

// Built-in matrices, before each draw.

void GfxDeviceMetal::WriteBuiltinMatrix(int index, const Matrix4x4f& matrix)
{
    const MetalBuiltinMatrixRecord& record = m_BuiltinMatrixTable[index];
    if (m_ConstantRing.GetCpuBase() == nullptr)
        return;
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        if ((record.stageMask & (1u << (stage - 1))) == 0 || record.bindIndex[stage] < 0)
            continue;
        // The slot's index is a byte offset here, and it may differ between stages for the same
        // matrix.
        uint8_t* at = m_ConstantRing.GetSlotData(stage, record.bindIndex[stage]) + record.entries[stage]->index;
        std::memcpy(at, matrix.m_Data, sizeof(matrix.m_Data));
    }
}

// The order matters: matrices go into the current block, its slots are bound, and then
// CopyBlockForward moves on. Copying before binding would bind the block meant for the next draw.
void GfxDeviceMetal::BeforeDrawCall()
{
    if (m_WorldViewDirty)
    {
        m_WorldViewMatrix = GetBuiltinMatrix(kBuiltinMatrixView);
        m_WorldViewMatrix *= m_WorldMatrix;
        m_WorldViewDirty = false;
    }
    EnsureRenderEncoder();
    if (m_BuiltinMatrixTable[kMetalMatrixObjectToWorld].stageMask != 0)
        WriteBuiltinMatrix(kMetalMatrixObjectToWorld, m_WorldMatrix);
    // The inverse is worked out only when a bound program reads it. Both world matrices are
    // written at each draw that uses them, with no change flag to consult.
    if (m_BuiltinMatrixTable[kMetalMatrixWorldToObject].stageMask != 0)
    {
        Matrix4x4f worldToObject;
        InvertAffineMatrix4x4(m_WorldMatrix, worldToObject);
        WriteBuiltinMatrix(kMetalMatrixWorldToObject, worldToObject);
    }
    const int changes = GetMatrixChangeFlags();
    if (changes != 0)
    {
        if ((changes & kMatrixChangedView) != 0)
        {
            WriteBuiltinMatrix(kMetalMatrixView, GetBuiltinMatrix(kBuiltinMatrixView));
            WriteBuiltinMatrix(kMetalMatrixInverseView, GetBuiltinMatrix(kBuiltinMatrixInverseView));
        }
        if ((changes & kMatrixChangedProjection) != 0)
            WriteBuiltinMatrix(kMetalMatrixProjection, GetBuiltinMatrix(kBuiltinMatrixProjection));
        // Written whichever flag is set, since the product depends on both view and projection.
        // Once the flags are cleared, later draws rely on the values that CopyBlockForward carries
        // over.
        WriteBuiltinMatrix(kMetalMatrixViewProjection, GetBuiltinMatrix(kBuiltinMatrixViewProjection));
        ClearMatrixChangeFlags();
    }
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_ProgramParams[stage] == nullptr)
            continue;
        for (const ConstantBuffer& buffer : m_ProgramParams[stage]->GetConstantBuffers())
            if (HasConstantSlot(buffer))
                m_ConstantRing.BindSlot(stage, buffer.bindIndex, &BindStageBuffer, this);
    }
    // The next draw starts from a copy, so this draw's block stays as the GPU will read it.
    m_ConstantRing.CopyBlockForward();
    BindRandomWriteTargets();
}
