/*
 * Keeps the client's own picture of the device in step while passing operations on: base-class
 * state and the random-write flag change on the calling thread first, so HasRandomWriteTargets
 * needs no round trip. m_Threaded picks the route for a few operations and m_Serialize for the
 * others. Surfaces and buffers are translated to real objects on the direct route, while texture
 * and compute buffer IDs pass unchanged. GetComputeBufferData is the one call here that can wait
 * for the render thread. Immediate geometry has to come as a begin, then attributes and vertices,
 * then an end.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

// The operations that are one command each or the same call on the real device: state the render loops
// set now and then, statistics, stereo, frame-end work, names, plug-in events and compute data. Those
// whose effect the render thread must see soon are published at once.

// State, statistics and stereo

void GfxDeviceClient::BlendBarrier()
{
    RecordOrCall(
        m_Serialize, [](GfxCommandWriter& out) { GfxCommandWrite::Simple(out, kGfxCmd_BlendBarrier); },
        [](GfxDevice& real) { real.BlendBarrier(); });
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    // The qualified call runs the base class's version on this client object, so its own state
    // follows; the real device then gets the same values by command or call.
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) { GfxCommandWrite::SetGlobalDepthBias(out, bias, slopeBias); },
        [&](GfxDevice& real) { real.SetGlobalDepthBias(bias, slopeBias); });
}

// Two sets of statistics exist, the client's and the real device's; both are reset, the second
// when the command runs.
void GfxDeviceClient::ResetFrameStats()
{
    GfxDevice::ResetFrameStats();
    RecordOrCall(
        m_Serialize, [](GfxCommandWriter& out) { GfxCommandWrite::Simple(out, kGfxCmd_ResetFrameStats); },
        [](GfxDevice& real) { real.ResetFrameStats(); });
}

// Saving and restoring work as a pair on both sets. In the stream the commands keep their order,
// so the real device restores what it had when the save ran, not when it was recorded.
void GfxDeviceClient::SaveStats()
{
    GfxDevice::SaveStats();
    RecordOrCall(
        m_Serialize, [](GfxCommandWriter& out) { GfxCommandWrite::Simple(out, kGfxCmd_SaveStats); },
        [](GfxDevice& real) { real.SaveStats(); });
}

void GfxDeviceClient::RestoreStats()
{
    GfxDevice::RestoreStats();
    RecordOrCall(
        m_Serialize, [](GfxCommandWriter& out) { GfxCommandWrite::Simple(out, kGfxCmd_RestoreStats); },
        [](GfxDevice& real) { real.RestoreStats(); });
}

// There is no base-class call here: the count is added by the real device. m_Threaded picks the
// route, so with m_Serialize set but m_Threaded clear the device is still called directly.
void GfxDeviceClient::AddSetPassCallStat()
{
    RecordOrCall(
        m_Threaded, [](GfxCommandWriter& out) { GfxCommandWrite::Simple(out, kGfxCmd_AddSetPassCallStat); },
        [](GfxDevice& real) { real.AddSetPassCallStat(); });
}

// The command holds unsigned values, so a negative target goes as its bit pattern: -1 becomes
// 0xFFFFFFFF.
void GfxDeviceClient::SetStereoTarget(int target)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::OneValue(out, kGfxCmd_SetStereoTarget, static_cast<uint32_t>(target)); },
        [&](GfxDevice& real) { real.SetStereoTarget(target); });
}

void GfxDeviceClient::SetSinglePassStereoMode(int mode)
{
    // A repeated mode sends no command and leaves the dirty flag alone. The test has to come
    // before the base-class call, which is given the new mode.
    if (mode == m_SinglePassStereoMode)
        return;
    GfxDevice::SetSinglePassStereoMode(mode);
    m_StateDirty = true;
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::OneValue(out, kGfxCmd_SetSinglePassStereoMode, static_cast<uint32_t>(mode)); },
        [&](GfxDevice& real) { real.SetSinglePassStereoMode(mode); });
}

void GfxDeviceClient::ForwardToStereoManager(uint32_t a, uint32_t b)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) { GfxCommandWrite::TwoValues(out, kGfxCmd_ForwardToStereoManager, a, b); },
        [&](GfxDevice& real) { real.ForwardToStereoManager(a, b); });
}

// Frames, displays and uploads

void GfxDeviceClient::HandleDynamicVBOFrame(uint32_t frameIndex)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::HandleDynamicVBOFrame(out, frameIndex);
            out.Submit();
        },
        [&](GfxDevice& real) { real.HandleDynamicVBOFrame(frameIndex); });
}

void GfxDeviceClient::BeginDisplay(int displayIndex)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::OneValue(out, kGfxCmd_BeginDisplay, static_cast<uint32_t>(displayIndex));
            out.Submit();
        },
        [&](GfxDevice& real) { real.BeginDisplay(displayIndex); });
}

// Publishes the step and returns: on the recorded route the time slice is spent where the command
// runs, not inside this call.
void GfxDeviceClient::AsyncResourceUploadStep(int timeSliceMs, int bufferSizeMB, uint32_t flags)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::AsyncResourceUploadStep(out, timeSliceMs, bufferSizeMB, flags);
            out.Submit();
        },
        [&](GfxDevice& real) { real.AsyncResourceUploadStep(timeSliceMs, bufferSizeMB, flags); });
}

// Returning from the recorded route means the command is published, not that it has run.
void GfxDeviceClient::SyncAsyncResourceUpload(uint32_t flags, const void* request, int requestArg,
                                              int bufferSize)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::SyncAsyncResourceUpload(out, flags, request, requestArg, bufferSize);
            out.Submit();
        },
        [&](GfxDevice& real) { real.SyncAsyncResourceUpload(flags, request, requestArg, bufferSize); });
}

// Names: each carries its text, which a later play could not have.

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    // Marked only when serializing, since a direct call leaves no command behind that could be
    // played again.
    if (m_Serialize)
        MarkNotReplayable();
    RecordOrCall(
        m_Serialize, [&](GfxCommandWriter& out) { GfxCommandWrite::SetTextureName(out, texture, name); },
        [&](GfxDevice& real) { real.SetTextureName(texture, name); });
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (m_Serialize)
        MarkNotReplayable();
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::SetRenderSurfaceName(out, SurfaceRecord(surface), name); },
        [&](GfxDevice& real) { real.SetRenderSurfaceName(RealRenderSurface(surface), name); });
}

// A null buffer is passed on as null rather than dereferenced on the direct route.
void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (m_Serialize)
        MarkNotReplayable();
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) { GfxCommandWrite::SetBufferName(out, BufferHandle(buffer), name); },
        [&](GfxDevice& real)
        { real.SetBufferName(buffer != nullptr ? BufferHandle(buffer)->real : nullptr, name); });
}

// The program pointer is the same on both routes: unlike buffers and surfaces, it is not
// translated.
void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (m_Serialize)
        MarkNotReplayable();
    RecordOrCall(
        m_Serialize, [&](GfxCommandWriter& out) { GfxCommandWrite::SetGpuProgramName(out, program, name); },
        [&](GfxDevice& real) { real.SetGpuProgramName(program, name); });
}

// Native plug-in events

void GfxDeviceClient::SendNativePluginsEvent(void* eventData)
{
    // As a command the event keeps its place among the rendering commands, so it is handled after
    // the work recorded before it.
    RecordOrCall(
        m_Serialize, [&](GfxCommandWriter& out) { GfxCommandWrite::SendNativePluginsEvent(out, eventData); },
        [&](GfxDevice& real) { real.SendNativePluginsEvent(eventData); });
}

// The callback travels in the command, so on the recorded route it may run after this method has
// returned and must not rely on the caller's locals.
void GfxDeviceClient::IssueNativePluginEvent(NativePluginEventFunc callback, int eventId)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) { GfxCommandWrite::IssueNativePluginEvent(out, callback, eventId); },
        [&](GfxDevice& real) { real.IssueNativePluginEvent(callback, eventId); });
}

// The data pointer and its size go to the command together; unlike the event without data, this
// one is published at once.
void GfxDeviceClient::IssueNativePluginEventAndData(NativePluginEventAndDataFunc callback, int eventId,
                                                    void* data, size_t dataSize)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::IssueNativePluginEventAndData(out, callback, eventId, data, dataSize);
            out.Submit();
        },
        [&](GfxDevice& real) { real.IssueNativePluginEventAndData(callback, eventId, data, dataSize); });
}

// Geometry without vertex buffers, surfaces, native textures

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // Draw bookkeeping comes first: with frame statistics running, the bound surfaces get usage
    // mark 2, whichever route the draw takes.
    BeforeDrawCall();
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::ThreeValues(out, kGfxCmd_DrawNullGeometry, static_cast<uint32_t>(topology),
                                         static_cast<uint32_t>(vertexCount),
                                         static_cast<uint32_t>(instanceCount));
        },
        [&](GfxDevice& real) { real.DrawNullGeometry(topology, vertexCount, instanceCount); });
}

// Uses the same three-number layout as DrawNullGeometry, with args in the place of the vertex
// count and offset in that of the instance count. The command ID tells the reader which is meant.
void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID args,
                                               uint32_t offset)
{
    BeforeDrawCall();
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::ThreeValues(out, kGfxCmd_DrawNullGeometryIndirect,
                                         static_cast<uint32_t>(topology), args, offset);
        },
        [&](GfxDevice& real) { real.DrawNullGeometryIndirect(topology, args, offset); });
}

// Colour and depth share one payload; the command ID alone tells them apart, so the two IDs must
// not be mixed up.
void GfxDeviceClient::SetColorSurfaceInUse(RenderSurfaceBase* surface, bool inUse)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) {
            GfxCommandWrite::SetSurfaceInUse(out, kGfxCmd_SetColorSurfaceInUse, SurfaceRecord(surface),
                                             inUse);
        },
        [&](GfxDevice& real) { real.SetColorSurfaceInUse(RealRenderSurface(surface), inUse); });
}

void GfxDeviceClient::SetDepthSurfaceInUse(RenderSurfaceBase* surface, bool inUse)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) {
            GfxCommandWrite::SetSurfaceInUse(out, kGfxCmd_SetDepthSurfaceInUse, SurfaceRecord(surface),
                                             inUse);
        },
        [&](GfxDevice& real) { real.SetDepthSurfaceInUse(RealRenderSurface(surface), inUse); });
}

// The handle is opened for its client record on the recorded route; the direct route wraps the
// real surface in a new handle, leaving the caller's alone.
void GfxDeviceClient::SetRenderSurfaceOption(RenderSurfaceHandle handle, int option)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::SetRenderSurfaceOption(out, SurfaceRecord(handle.object), option); },
        [&](GfxDevice& real)
        { real.SetRenderSurfaceOption(RenderSurfaceHandle(RealRenderSurface(handle.object)), option); });
}

void GfxDeviceClient::GenerateMips(RenderSurfaceBase* colorSurface)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::SurfaceCommand(out, kGfxCmd_GenerateMips, SurfaceRecord(colorSurface)); },
        [&](GfxDevice& real) { real.GenerateMips(RealRenderSurface(colorSurface)); });
}

// The two handles are translated separately, and their order, colour then depth, has to match on
// both routes.
void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) {
            GfxCommandWrite::ResolveDepthIntoTexture(out, SurfaceRecord(color.object),
                                                     SurfaceRecord(depth.object));
        },
        [&](GfxDevice& real)
        {
            real.ResolveDepthIntoTexture(RenderSurfaceHandle(RealRenderSurface(color.object)),
                                         RenderSurfaceHandle(RealRenderSurface(depth.object)));
        });
}

// The ID and the native texture value pass unchanged. Both this and UnregisterNativeTexture
// publish at once, in the order they were called.
void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::RegisterNativeTexture(out, texture, nativeTexture, dim);
            out.Submit();
        },
        [&](GfxDevice& real) { real.RegisterNativeTexture(texture, nativeTexture, dim); });
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::TextureCommand(out, kGfxCmd_UnregisterNativeTexture, texture);
            out.Submit();
        },
        [&](GfxDevice& real) { real.UnregisterNativeTexture(texture); });
}

// Compute data and random-write targets

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size,
                                           size_t offset)
{
    // The data belongs to this one call, so a list that holds the command is marked as not
    // replayable.
    if (m_Serialize)
        MarkNotReplayable();
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::SetComputeBufferData(out, buffer, data, size, offset); },
        [&](GfxDevice& real) { real.SetComputeBufferData(buffer, data, size, offset); });
}

// When serialized and not recording, waits until the render thread has filled dest, so the caller
// can read it on return. While recording there is no wait: dest is written later and has to stay
// valid until then. Without a real device the direct route leaves dest untouched.
void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset)
{
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->GetComputeBufferData(buffer, dest, size, offset);
        return;
    }
    GfxCommandWriter out = Out();
    GfxCommandWrite::GetComputeBufferData(out, buffer, dest, size, offset);
    // A recorded list reads back when it is played.
    if (!IsRecording())
        SubmitAndWait();
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::TwoValues(out, kGfxCmd_SetComputeBufferCounterValue, buffer, value); },
        [&](GfxDevice& real) { real.SetComputeBufferCounterValue(buffer, value); });
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::ThreeValues(out, kGfxCmd_CopyComputeBufferCount, src, dst, dstOffset); },
        [&](GfxDevice& real) { real.CopyComputeBufferCount(src, dst, dstOffset); });
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // Kept on the client so HasRandomWriteTargets can answer without asking the render thread. It
    // goes up for whatever texture or index is given, and ClearRandomWriteTargets takes it down
    // again.
    m_HasRandomWriteTargets = true;
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::TwoValues(out, kGfxCmd_SetRandomWriteTargetTexture, static_cast<uint32_t>(index),
                                       texture);
        },
        [&](GfxDevice& real) { real.SetRandomWriteTargetTexture(index, texture); });
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    // Shares the flag with the texture version, so one clear covers both kinds.
    m_HasRandomWriteTargets = true;
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::TwoValues(out, kGfxCmd_SetRandomWriteTargetBuffer, static_cast<uint32_t>(index),
                                       buffer);
        },
        [&](GfxDevice& real) { real.SetRandomWriteTargetBuffer(index, buffer); });
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    // Lowered when the clear is recorded, so the client's answer follows call order and not the
    // progress of the render thread.
    m_HasRandomWriteTargets = false;
    RecordOrCall(
        m_Serialize,
        [](GfxCommandWriter& out) { GfxCommandWrite::Simple(out, kGfxCmd_ClearRandomWriteTargets); },
        [](GfxDevice& real) { real.ClearRandomWriteTargets(); });
}

// Answers from the client flag combined with the device limit: after a target has been set, a
// device whose maxRandomWriteTargets is 0 still gives false.
bool GfxDeviceClient::HasRandomWriteTargets()
{
    return m_HasRandomWriteTargets && GetGraphicsCaps().maxRandomWriteTargets > 0;
}

// Immediate geometry: the real device builds it from the recorded calls.

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    // Submits itself, unlike the normal, colour and texture coordinate calls, whose commands are
    // simply left in the stream ahead of the vertex that follows them.
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::ImmediateVector3(out, kGfxCmd_ImmediateVertex, x, y, z);
            out.Submit();
        },
        [&](GfxDevice& real) { real.ImmediateVertex(x, y, z); });
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::ImmediateVector3(out, kGfxCmd_ImmediateNormal, x, y, z); },
        [&](GfxDevice& real) { real.ImmediateNormal(x, y, z); });
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::ImmediateVector3(out, kGfxCmd_ImmediateTexCoordAll, x, y, z); },
        [&](GfxDevice& real) { real.ImmediateTexCoordAll(x, y, z); });
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    RecordOrCall(
        m_Serialize, [&](GfxCommandWriter& out) { GfxCommandWrite::ImmediateColor(out, r, g, b, a); },
        [&](GfxDevice& real) { real.ImmediateColor(r, g, b, a); });
}

// Carries a unit number, which ImmediateTexCoordAll leaves out, so it needs a command layout of
// its own instead of the three-float one.
void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    RecordOrCall(
        m_Serialize, [&](GfxCommandWriter& out) { GfxCommandWrite::ImmediateTexCoord(out, unit, x, y, z); },
        [&](GfxDevice& real) { real.ImmediateTexCoord(unit, x, y, z); });
}

// Opens a run of immediate geometry; vertices and their attributes come next and ImmediateEnd
// closes it. No usage mark is set yet.
void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType topology, int channelMask)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::ImmediateBegin(out, topology, channelMask);
            out.Submit();
        },
        [&](GfxDevice& real) { real.ImmediateBegin(topology, channelMask); });
}

void GfxDeviceClient::ImmediateEnd()
{
    // The bound surfaces are marked here and not in ImmediateBegin, so a run that is begun but not
    // ended leaves no mark.
    BeforeDrawCall();
    RecordOrCall(
        m_Serialize,
        [](GfxCommandWriter& out)
        {
            GfxCommandWrite::Simple(out, kGfxCmd_ImmediateEnd);
            out.Submit();
        },
        [](GfxDevice& real) { real.ImmediateEnd(); });
}

void GfxDeviceClient::IssueNativePluginCustomEvent(NativePluginEventAndDataFunc callback, void* data)
{
    // The 32-byte event record travels by value; its surface is the client's record until the device sees it.
    GfxNativePluginCustomEventPayload event{};
    // Copies a full payload, so data has to point to at least that many readable bytes; a null
    // pointer leaves the record zeroed.
    if (data != nullptr)
        std::memcpy(&event, data, sizeof(event));
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::IssueNativePluginCustomEvent(out, callback, event);
            out.Submit();
        },
        [&](GfxDevice& real)
        {
            // The real surface is put into the local copy, so the caller's record keeps the client
            // handle. The device is given the address of that local, which is gone once this
            // method returns.
            event.surface = RealRenderSurface(event.surface);
            real.IssueNativePluginCustomEvent(callback, &event);
        });
}
