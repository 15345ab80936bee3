/*
 * Sends render-state calls along one of two paths: written as a command into the stream when the
 * client serializes, or called directly on the real device, where a null device means nothing is
 * forwarded. Values the client keeps are stored before that split, so both paths leave the same
 * client-side copy. Blend, depth, stencil and raster states are interned by description into
 * records, and a record's address serves as the opaque handle that the matching set call casts
 * back. In serialized mode the record itself travels, since its device state is not filled in on
 * this side.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

// Render state, transforms and shader inputs: mirrored here, then recorded or passed on.

void GfxDeviceClient::InvalidateCachedState()
{
    // Both the base class state and the device's are invalidated; resetting only one would let the
    // two disagree about what is currently set.
    GfxDevice::InvalidateCachedState();
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_InvalidateCachedState);
    }
    else if (m_Real != nullptr)
    {
        m_Real->InvalidateCachedState();
    }
}

void GfxDeviceClient::SetRendererLevel(int level)
{
    m_RendererLevel = level;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetRendererLevel(out, static_cast<uint32_t>(level));
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetRendererLevel(level);
    }
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    // Bit 0 sets the first argument, either of bits 1 and 2 the second: flags 5 give true and
    // true, flags 4 give false and true. The marking happens in both modes, before the clear is
    // recorded or issued.
    MarkBoundSurfaces((clearFlags & 1) != 0, (clearFlags & 6) != 0, 1);
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->Clear(clearFlags, color, depth, stencil);
        return;
    }
    GfxCommandWriter out = Out();
    GfxCommandWrite::Clear(out, clearFlags, color, depth, stencil);
    out.Submit();
}

void GfxDeviceClient::SetInvertProjectionY(bool invert)
{
    // A repeat of the current value returns before the base class, the stream or the device sees
    // it, so the cached value has to match what they were last given.
    if (invert == m_InvertProjectionY)
        return;
    GfxDevice::SetInvertProjectionY(invert);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetInvertProjectionY(out, invert);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetInvertProjectionY(invert);
    }
}

// Returns the one record for a description, running make only the first time that description is
// seen. Equal descriptions therefore get the same pointer, and a create call that repeats a known
// one writes no command and makes no device call.
template <typename Record, typename Make>
Record* GfxDeviceClient::FindOrCreateState(StateMap<Record>& map, const decltype(Record::description)& description,
                                           Make make)
{
    auto found = map.find(description);
    if (found != map.end())
        return found->second;
    // The map stores a pointer to a separately allocated record, so growth of the map never moves
    // it. That matters because handles and recorded commands hold the record's address.
    Record* record = PLIMO_NEW(Record, kMemGfxDevice)();
    // Filled in before make runs, because make reads made->description and not the caller's
    // argument.
    record->description = description;
    map.emplace(description, record);
    make(record);
    return record;
}

// The handle returned is the client's record, not a device object, so it has meaning only to code
// that casts it back to ThreadedBlendState, as SetBlendState does.
const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    ThreadedBlendState* record = FindOrCreateState(m_BlendStates, state, [this](ThreadedBlendState* made) {
        if (!m_Serialize)
        {
            // Without a real device the record is still kept, with a null deviceState; a later
            // call with the same description finds it and does not try again.
            made->deviceState = m_Real != nullptr ? m_Real->CreateBlendState(made->description) : nullptr;
            return;
        }
        GfxCommandWriter out = Out();
        GfxCommandWrite::CreateBlendState(out, made);
        out.Submit();
    });
    return reinterpret_cast<const DeviceBlendState*>(record);
}

// The record type here must stay the one SetDepthState casts to, because reinterpret_cast checks
// nothing.
const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    ThreadedDepthState* record = FindOrCreateState(m_DepthStates, state, [this](ThreadedDepthState* made) {
        if (!m_Serialize)
        {
            made->deviceState = m_Real != nullptr ? m_Real->CreateDepthState(made->description) : nullptr;
            return;
        }
        GfxCommandWriter out = Out();
        GfxCommandWrite::CreateDepthState(out, made);
        out.Submit();
    });
    return reinterpret_cast<const DeviceDepthState*>(record);
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    // The reference value is not an input here. SetStencilState takes it per call, so one record
    // can be bound with reference 1 and then with 2.
    ThreadedStencilState* record = FindOrCreateState(m_StencilStates, state, [this](ThreadedStencilState* made) {
        if (!m_Serialize)
        {
            made->deviceState = m_Real != nullptr ? m_Real->CreateStencilState(made->description) : nullptr;
            return;
        }
        GfxCommandWriter out = Out();
        GfxCommandWrite::CreateStencilState(out, made);
        out.Submit();
    });
    return reinterpret_cast<const DeviceStencilState*>(record);
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    // make runs synchronously inside FindOrCreateState, so in direct mode deviceState is set
    // before the handle is returned.
    ThreadedRasterState* record = FindOrCreateState(m_RasterStates, state, [this](ThreadedRasterState* made) {
        if (!m_Serialize)
        {
            made->deviceState = m_Real != nullptr ? m_Real->CreateRasterState(made->description) : nullptr;
            return;
        }
        GfxCommandWriter out = Out();
        GfxCommandWrite::CreateRasterState(out, made);
        out.Submit();
    });
    return reinterpret_cast<const DeviceRasterState*>(record);
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    const ThreadedBlendState* record = reinterpret_cast<const ThreadedBlendState*>(state);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        // The stream gets the record, not record->deviceState, which may still be unset on this
        // side. A create command recorded earlier comes first in the stream, so the record can be
        // resolved at replay.
        GfxCommandWrite::SetBlendState(out, record);
    }
    else if (m_Real != nullptr)
    {
        // The direct path unwraps the record, as the device knows only its own state objects; a
        // null handle is passed on as null.
        m_Real->SetBlendState(record != nullptr ? record->deviceState : nullptr);
    }
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ThreadedRasterState* record = reinterpret_cast<const ThreadedRasterState*>(state);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetRasterState(out, record);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetRasterState(record != nullptr ? record->deviceState : nullptr);
    }
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ThreadedDepthState* record = reinterpret_cast<const ThreadedDepthState*>(state);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetDepthState(out, record);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetDepthState(record != nullptr ? record->deviceState : nullptr);
    }
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ThreadedStencilState* record = reinterpret_cast<const ThreadedStencilState*>(state);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetStencilState(out, record, stencilRef);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetStencilState(record != nullptr ? record->deviceState : nullptr, stencilRef);
    }
}

// Nothing is recorded or forwarded: the bits are only stored on the client and in the current
// context, which has to be non-null.
void GfxDeviceClient::SetGlobalStencilRefBits(int bits)
{
    m_GlobalStencilRefBits = bits;
    m_CurrentContext->stencilRefBits = bits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetSRGBWrite(out, enable);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetSRGBWrite(enable);
    }
}

void GfxDeviceClient::SetUserBackfaceMode(bool invert)
{
    m_UserBackfaceMode = invert;
    // Set even when the value is unchanged, since the old mode is not compared here.
    m_StateDirty = true;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetUserBackfaceMode(out, invert);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetUserBackfaceMode(invert);
    }
}

void GfxDeviceClient::SetForceCullMode(int cullMode)
{
    m_ForceCullMode = cullMode;
    m_StateDirty = true;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        // The stream carries the mode as unsigned, so -1 would be written as 4294967295 and needs
        // a cast back to int at replay; the direct path passes the int unchanged.
        GfxCommandWrite::SetForceCullMode(out, static_cast<uint32_t>(cullMode));
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetForceCullMode(cullMode);
    }
}

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetWireframe(out, wireframe);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetWireframe(wireframe);
    }
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& world)
{
    GfxDevice::SetWorldMatrix(world);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        // The three matrix setters share one writer and differ only in the command id, so the id
        // alone tells the replay which matrix to replace.
        GfxCommandWrite::SetMatrix(out, kGfxCmd_SetWorldMatrix, world);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetWorldMatrix(world);
    }
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& view)
{
    GfxDevice::SetViewMatrix(view);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetMatrix(out, kGfxCmd_SetViewMatrix, view);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetViewMatrix(view);
    }
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& projection)
{
    GfxDevice::SetProjectionMatrix(projection);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetMatrix(out, kGfxCmd_SetProjectionMatrix, projection);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetProjectionMatrix(projection);
    }
}

// No matrices travel with this command, so the view and projection setters it depends on have to
// come earlier in the stream.
void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_UpdateViewProjectionMatrix);
    }
    else if (m_Real != nullptr)
    {
        m_Real->UpdateViewProjectionMatrix();
    }
}

// Stores no client-side copy here, unlike the viewport and scissor setters, and passes on repeated
// values too.
void GfxDeviceClient::SetInvertWinding(bool invert)
{
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetInvertWinding(out, invert);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetInvertWinding(invert);
    }
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetViewport(out, rect);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetViewport(rect);
    }
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    // Setting a rectangle also marks the scissor as on; DisableScissor puts this back to 0.
    m_ScissorState = 1;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetScissorRect(out, rect);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetScissorRect(rect);
    }
}

void GfxDeviceClient::DisableScissor()
{
    // m_Scissor keeps the last rectangle, so its contents say nothing about whether scissoring is
    // active; m_ScissorState has to be read for that.
    m_ScissorState = 0;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_DisableScissor);
    }
    else if (m_Real != nullptr)
    {
        m_Real->DisableScissor();
    }
}

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetTextures(out, stage, count, textures);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetTextures(stage, count, textures);
    }
}

void GfxDeviceClient::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    // The path is chosen by RecordsUploads() and not by m_Serialize, so this call need not go the
    // same way as the state setters around it.
    if (RecordsUploads())
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetTextureParams(out, texture, params);
        out.Submit();
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetTextureParams(texture, params);
    }
}

void GfxDeviceClient::DestroySubProgram(ShaderLab::SubProgram* subProgram)
{
    if (m_Serialize)
    {
        // The command destroys an object, so playing the same recording twice would destroy it
        // twice; the recording is marked before the command is written.
        MarkNotReplayable();
        GfxCommandWriter out = Out();
        GfxCommandWrite::DestroySubProgram(out, subProgram);
    }
    else if (m_Real != nullptr)
    {
        m_Real->DestroySubProgram(subProgram);
    }
}
