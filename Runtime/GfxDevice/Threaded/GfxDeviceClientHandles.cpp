/*
 * Hands out client-side handles for skin poses, surface proxies and compute programs at once,
 * although the real object behind a handle may be made later on the render thread. A call then
 * either puts a command naming the client handle into the stream, or calls the real device with
 * the handle translated to its real object. On the recorded route a pose or program handle has to
 * outlive the commands that name it, so the worker frees it; on the direct route it is freed here.
 * Surface records also keep a client copy of the description, which changes at once on either
 * route.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <cstring>

// Skin pose buffers, surface proxies and record copies, compute programs: handles the render loops reach
// less often, recorded or passed on like the rest.

namespace
{
// The pointer callers hold is the address of a ThreadedGPUSkinPoseBuffer under another type;
// CreateGPUSkinPoseBuffer casts one way and this casts back. A pointer obtained straight from the
// real device must not be passed in.
ThreadedGPUSkinPoseBuffer* PoseHandle(GPUSkinPoseBuffer* pose)
{
    return reinterpret_cast<ThreadedGPUSkinPoseBuffer*>(pose);
}

// Used on direct calls, where the real buffer has already been stored in the handle. A null pose
// stays null instead of being dereferenced.
GPUSkinPoseBuffer* RealPose(GPUSkinPoseBuffer* pose)
{
    return pose != nullptr ? PoseHandle(pose)->real : nullptr;
}

ThreadedComputeProgram* ProgramCell(ComputeProgramHandle program)
{
    return static_cast<ThreadedComputeProgram*>(program.object);
}

ComputeProgramHandle RealProgram(ComputeProgramHandle program)
{
    return program.object != nullptr ? ProgramCell(program)->program : ComputeProgramHandle();
}
} // namespace

// Skin pose buffers

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* pose = PLIMO_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    // The handle exists before the command does, so the caller can record further work on it at
    // once, although real may not be filled yet. The lambdas hold pose by reference and so have to
    // run before this method returns.
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::GPUSkinPoseBufferCommand(out, kGfxCmd_CreateGPUSkinPoseBuffer, pose);
            out.Submit();
        },
        [&](GfxDevice& real) { pose->real = real.CreateGPUSkinPoseBuffer(); });
    return reinterpret_cast<GPUSkinPoseBuffer*>(pose);
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedGPUSkinPoseBuffer* pose = PoseHandle(buffer);
    if (m_Threaded)
    {
        // The worker deletes the real buffer and the handle.
        GfxCommandWriter out = Out();
        GfxCommandWrite::GPUSkinPoseBufferCommand(out, kGfxCmd_DeleteGPUSkinPoseBuffer, pose);
        out.Submit();
        return;
    }
    // On the direct route the real buffer goes first, since its pointer is stored in the handle
    // deleted next.
    if (m_Real != nullptr && pose->real != nullptr)
        m_Real->DeleteGPUSkinPoseBuffer(pose->real);
    PLIMO_DELETE(pose, kMemGfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const SkinMeshInfo& info)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::UpdateSkinPoseBuffer(out, PoseHandle(buffer), &info);
            out.Submit();
        },
        [&](GfxDevice& real) { real.UpdateSkinPoseBuffer(RealPose(buffer), info); });
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, const SkinMeshInfo& info,
                                GPUSkinPoseBuffer* pose, GfxBuffer* destination, bool lastThisFrame)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::SkinOnGPU(out, BufferHandle(source.buffer), source.stride, &info,
                                       PoseHandle(pose), BufferHandle(destination), lastThisFrame);
            out.Submit();
        },
        [&](GfxDevice& real)
        {
            // source and info are const and hold client buffer handles, so copies are changed for
            // the real device: the stream's buffer and the influences are swapped, and the other
            // fields go over as given.
            VertexStreamSource realSource = source;
            realSource.buffer = source.buffer != nullptr ? BufferHandle(source.buffer)->real : nullptr;
            SkinMeshInfo realInfo = info;
            realInfo.influences = info.influences != nullptr ? BufferHandle(info.influences)->real : nullptr;
            real.SkinOnGPU(realSource, realInfo, RealPose(pose),
                           destination != nullptr ? BufferHandle(destination)->real : nullptr, lastThisFrame);
        });
}

// Surface records

void GfxDeviceClient::CopyRenderSurfaceRecord(RenderSurfaceBase* dst, const RenderSurfaceBase* src)
{
    // Both surfaces must be client records, as their fields are used without a null test. The
    // client copies change now, before the command has run, so a size query made next already sees
    // the new values.
    ThreadedRenderSurface* target = SurfaceRecord(dst);
    ThreadedRenderSurface* source = SurfaceRecord(const_cast<RenderSurfaceBase*>(src));
    // The description, value and mark move; the target keeps its own real record.
    target->description = source->description;
    target->value = source->value;
    target->usageMark = source->usageMark;
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) { GfxCommandWrite::CopyRenderSurfaceRecord(out, target, source); },
        [&](GfxDevice& real) { real.CopyRenderSurfaceRecord(target->real, source->real); });
}

void GfxDeviceClient::AliasRenderSurface(RenderSurfaceBase* surface, int textureID)
{
    ThreadedRenderSurface* record = SurfaceRecord(surface);
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) { GfxCommandWrite::AliasRenderSurface(out, record, textureID); },
        [&](GfxDevice& real)
        {
            // The device is handed its own record, so the client's description is copied into it
            // first; record->real must exist by now.
            std::memcpy(record->real, &record->description, sizeof(RenderSurfaceBase));
            real.AliasRenderSurface(record->real, textureID);
        });
}

// A null colour or depth leaves the client's matching back-buffer record as it was: with a null
// depth, the loop below fills the colour record alone.
void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    ThreadedRenderSurface* colorRecord = SurfaceRecord(color);
    ThreadedRenderSurface* depthRecord = SurfaceRecord(depth);
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::SetBackBufferColorDepthSurface(out, colorRecord, depthRecord);
            out.Submit();
        },
        [&](GfxDevice& real)
        { real.SetBackBufferColorDepthSurface(RealRenderSurface(color), RealRenderSurface(depth)); });
    // The client's back-buffer records take the descriptions over and keep their own real records.
    ThreadedRenderSurface* const records[2] = {m_BackBufferColorRecord, m_BackBufferDepthRecord};
    const ThreadedRenderSurface* const given[2] = {colorRecord, depthRecord};
    for (int i = 0; i < 2; ++i)
    {
        if (given[i] == nullptr)
            continue;
        records[i]->description = given[i]->description;
        records[i]->value = given[i]->value;
        records[i]->usageMark = given[i]->usageMark;
        // Set after the description is copied, which would overwrite it.
        // IsActiveRenderSurfaceBackBuffer reads it, and ApplyRenderTargets skips its size check
        // for a colour surface that has it.
        records[i]->description.backBuffer = 1;
    }
}

// Makes a record without sending a command; BindRenderSurfaceProxy gives it a surface later. It is
// allocated under kMemGfxDevice, unlike the records of AllocRenderSurface, so it has to be
// released by DestroyRenderSurfaceProxy and not by DeallocRenderSurface.
RenderSurfaceBase* GfxDeviceClient::CreateRenderSurfaceProxy()
{
    ThreadedRenderSurface* record = MakeSurfaceRecord(false, kMemGfxDevice);
    return &record->description;
}

// Points the proxy at a surface immediately, on the calling thread. The surface is stored as the
// real one without translation, so it has to be the device's own and not a client record. With a
// null surface the old description stays while real becomes null.
void GfxDeviceClient::BindRenderSurfaceProxy(RenderSurfaceBase** proxy, RenderSurfaceBase* surface, int value)
{
    if (proxy == nullptr || *proxy == nullptr)
        return;
    ThreadedRenderSurface* record = SurfaceRecord(*proxy);
    if (surface != nullptr)
        record->description = *surface;
    record->real = surface;
    record->value = value;
    // A mark left from the previous binding would otherwise count for the new surface.
    record->usageMark = 0;
}

// Frees the client record and sends nothing to the device, so the bound surface still has to be
// released by its owner. Clearing the caller's pointer makes a second call return early.
void GfxDeviceClient::DestroyRenderSurfaceProxy(RenderSurfaceBase** proxy)
{
    if (proxy == nullptr || *proxy == nullptr)
        return;
    PLIMO_DELETE(SurfaceRecord(*proxy), kMemGfxDevice);
    *proxy = nullptr;
}

// Compute programs

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    // The cell is what the returned handle points to, so the program can be named in later
    // commands before the real one has been made.
    ThreadedComputeProgram* cell = PLIMO_NEW(ThreadedComputeProgram, kMemGfxThread)();
    if (m_Serialize)
    {
        // The code is gone once made: a list holding it cannot run twice.
        MarkNotReplayable();
        GfxCommandWriter out = Out();
        GfxCommandWrite::CreateComputeProgram(out, cell, code, codeSize);
    }
    else if (m_Real != nullptr)
    {
        cell->program = m_Real->CreateComputeProgram(code, codeSize);
    }
    ComputeProgramHandle handle;
    handle.object = cell;
    return handle;
}

// Takes the handle by reference and empties it, so a second call with the same variable does
// nothing. Copies of the handle still point at the cell and must not be used afterwards.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ThreadedComputeProgram* cell = ProgramCell(program);
    if (cell == nullptr)
        return;
    program.object = nullptr;
    if (m_Serialize)
    {
        // The worker frees the cell.
        GfxCommandWriter out = Out();
        GfxCommandWrite::ComputeProgramCommand(out, kGfxCmd_DestroyComputeProgram, cell);
        return;
    }
    if (m_Real != nullptr)
        m_Real->DestroyComputeProgram(cell->program);
    PLIMO_DELETE(cell, kMemGfxThread);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z)
{
    if (!program.IsValid())
        return;
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::DispatchComputeProgram(out, kGfxCmd_DispatchComputeProgram, ProgramCell(program),
                                                    x, y, z);
        },
        [&](GfxDevice& real) { real.DispatchComputeProgram(RealProgram(program), x, y, z); });
}

void GfxDeviceClient::BeginComputePass(ComputeProgramHandle& program)
{
    if (!program.IsValid())
        return;
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        { GfxCommandWrite::ComputeProgramCommand(out, kGfxCmd_BeginComputePass, ProgramCell(program)); },
        [&](GfxDevice& real)
        {
            // A named copy is needed because BeginComputePass takes its handle by reference.
            // Changes the device makes to it are not carried back to the cell or the caller.
            ComputeProgramHandle realProgram = RealProgram(program);
            real.BeginComputePass(realProgram);
        });
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID args,
                                                     uint32_t offset)
{
    if (!program.IsValid())
        return;
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            // Shares the three-number command with the plain dispatch: args takes the place of x,
            // offset that of y, and the last is filled with 0. With args 7 and offset 16 the
            // command holds 7, 16, 0.
            GfxCommandWrite::DispatchComputeProgram(out, kGfxCmd_DispatchComputeProgramIndirect,
                                                    ProgramCell(program), args, offset, 0);
        },
        [&](GfxDevice& real) { real.DispatchComputeProgramIndirect(RealProgram(program), args, offset); });
}

// Draws without vertex buffers that read an index buffer

void GfxDeviceClient::DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                              int indexCount, int instanceCount, int baseVertex)
{
    // Runs before the draw on either route, because the usage marks live in the client's records
    // and the render thread is not asked for them.
    BeforeDrawCall();
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::DrawIndexedNullGeometry(out, topology, BufferHandle(indexBuffer), indexCount,
                                                     instanceCount, baseVertex);
        },
        [&](GfxDevice& real)
        {
            real.DrawIndexedNullGeometry(topology,
                                         indexBuffer != nullptr ? BufferHandle(indexBuffer)->real : nullptr,
                                         indexCount, instanceCount, baseVertex);
        });
}

void GfxDeviceClient::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                      ComputeBufferID args, uint32_t offset)
{
    BeforeDrawCall();
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out) {
            GfxCommandWrite::DrawIndexedNullGeometryIndirect(out, topology, BufferHandle(indexBuffer), args,
                                                             offset);
        },
        [&](GfxDevice& real)
        {
            real.DrawIndexedNullGeometryIndirect(
                topology, indexBuffer != nullptr ? BufferHandle(indexBuffer)->real : nullptr, args, offset);
        });
}

// Surfaces kept for reuse

void GfxDeviceClient::PrepareColorSurfaceForReuse(RenderSurfaceBase* surface, int clearFlags, int discard,
                                                  bool clear, float value)
{
    // The client's record is left as it is: neither its description nor its usage mark changes
    // here.
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::PrepareColorSurfaceForReuse(out, SurfaceRecord(surface), clearFlags, discard,
                                                         clear, value);
        },
        [&](GfxDevice& real)
        { real.PrepareColorSurfaceForReuse(RealRenderSurface(surface), clearFlags, discard, clear, value); });
}

void GfxDeviceClient::PrepareDepthSurfaceForReuse(RenderSurfaceBase* surface, bool stencil, int clearFlags,
                                                  int discard, bool clear, float value)
{
    RecordOrCall(
        m_Serialize,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::PrepareDepthSurfaceForReuse(out, SurfaceRecord(surface), stencil, clearFlags,
                                                         discard, clear, value);
        },
        [&](GfxDevice& real)
        {
            real.PrepareDepthSurfaceForReuse(RealRenderSurface(surface), stencil, clearFlags, discard, clear,
                                             value);
        });
}
