// GPU-skinning, render-surface and render-target commands: both sides of the encoding.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <cstring>

namespace GfxCommandWrite
{
// Serves creation and deletion alike. Once the delete command is written the sender must not touch
// pose again, because the render thread frees it.
void GPUSkinPoseBufferCommand(GfxCommandWriter& out, GfxCommand id, ThreadedGPUSkinPoseBuffer* pose)
{
    out.Command(id);
    out.Ptr(pose);
}

// Only the address of info is sent, unlike in SkinOnGPU, so the structure must stay valid and
// unchanged until the render thread has run the command.
void UpdateSkinPoseBuffer(GfxCommandWriter& out, ThreadedGPUSkinPoseBuffer* pose, const SkinMeshInfo* info)
{
    out.Command(kGfxCmd_UpdateSkinPoseBuffer);
    out.Ptr(pose);
    out.Ptr(info);
}

void SkinOnGPU(GfxCommandWriter& out, ThreadedBuffer* source, uint32_t sourceStride, const SkinMeshInfo* info,
               ThreadedGPUSkinPoseBuffer* pose, ThreadedBuffer* destination, bool lastThisFrame)
{
    GfxSkinOnGPUPayload skin{};
    skin.source = source;
    skin.sourceStride = sourceStride;
    // The structure is copied into the record, so the caller's info may go away after this call.
    // Pointers inside it, such as influences, still refer to the caller's objects.
    skin.info = *info;
    // The copy carries neither release nor owner, so the real device sees both as null, while the
    // caller's own info keeps them.
    skin.info.release = nullptr;
    skin.info.owner = nullptr;
    skin.pose = pose;
    skin.destination = destination;
    skin.lastThisFrame = lastThisFrame ? 1 : 0;
    out.Command(kGfxCmd_SkinOnGPU);
    out.Record(skin);
}

// The surface has no real record until the render thread runs this command and stores one in it,
// so commands that use the real record must come later in the stream.
void AllocRenderSurface(GfxCommandWriter& out, ThreadedRenderSurface* surface, bool color)
{
    out.Command(kGfxCmd_AllocRenderSurface);
    out.Ptr(surface);
    out.B8(color ? 1 : 0);
}

// The surface's description is not part of the command. The worker copies it out of the surface
// when it runs the command, so the values it holds at that moment are the ones that count.
void CreateRenderSurfacePlatform(GfxCommandWriter& out, GfxCommand id, ThreadedRenderSurface* surface,
                                 int32_t format)
{
    out.Command(id);
    out.Ptr(surface);
    out.U32(static_cast<uint32_t>(format));
}

void SetSurfaceInUse(GfxCommandWriter& out, GfxCommand id, ThreadedRenderSurface* surface, bool inUse)
{
    out.Command(id);
    out.Ptr(surface);
    out.B8(inUse ? 1 : 0);
}

void PrepareColorSurfaceForReuse(GfxCommandWriter& out, ThreadedRenderSurface* surface, int clearFlags,
                                 int discard, bool clear, float value)
{
    out.Command(kGfxCmd_PrepareColorSurfaceForReuse);
    out.Ptr(surface);
    out.I32(clearFlags);
    out.I32(discard);
    out.B8(clear ? 1 : 0);
    out.F32(value);
}

// Differs from the colour form by the stencil byte between surface and clearFlags; the two layouts
// are not interchangeable.
void PrepareDepthSurfaceForReuse(GfxCommandWriter& out, ThreadedRenderSurface* surface, bool stencil,
                                 int clearFlags, int discard, bool clear, float value)
{
    out.Command(kGfxCmd_PrepareDepthSurfaceForReuse);
    out.Ptr(surface);
    out.B8(stencil ? 1 : 0);
    out.I32(clearFlags);
    out.I32(discard);
    out.B8(clear ? 1 : 0);
    out.F32(value);
}

void AliasRenderSurface(GfxCommandWriter& out, ThreadedRenderSurface* surface, int textureID)
{
    out.Command(kGfxCmd_AliasRenderSurface);
    out.Ptr(surface);
    out.U32(static_cast<uint32_t>(textureID));
}

// For ids whose case reads one surface and nothing else, such as kGfxCmd_GenerateMips or
// kGfxCmd_DeallocRenderSurface. After the latter the sender must drop its pointer, since the
// worker deletes the surface.
void SurfaceCommand(GfxCommandWriter& out, GfxCommand id, ThreadedRenderSurface* surface)
{
    out.Command(id);
    out.Ptr(surface);
}

// The setup is stored by value with the main thread's handles still in it; the worker translates
// them when the command runs, so a surface whose allocation is queued earlier can already be used
// here.
void ApplyRenderTargets(GfxCommandWriter& out, const GfxRenderTargetSetup& setup)
{
    out.Command(kGfxCmd_ApplyRenderTargets);
    out.Record(setup);
}

namespace
{
// Nothing in the stream tells which surface is which, so the meaning of first and second depends
// on the id and must match the worker's reading order.
void SurfacePair(GfxCommandWriter& out, GfxCommand id, ThreadedRenderSurface* first,
                 ThreadedRenderSurface* second)
{
    out.Command(id);
    out.Ptr(first);
    out.Ptr(second);
}
} // namespace

void ResolveColorSurface(GfxCommandWriter& out, ThreadedRenderSurface* source,
                         ThreadedRenderSurface* destination)
{
    SurfacePair(out, kGfxCmd_ResolveColorSurface, source, destination);
}

void ResolveDepthIntoTexture(GfxCommandWriter& out, ThreadedRenderSurface* color,
                             ThreadedRenderSurface* depth)
{
    SurfacePair(out, kGfxCmd_ResolveDepthIntoTexture, color, depth);
}

void SetBackBufferColorDepthSurface(GfxCommandWriter& out, ThreadedRenderSurface* color,
                                    ThreadedRenderSurface* depth)
{
    SurfacePair(out, kGfxCmd_SetBackBufferColorDepthSurface, color, depth);
}

void SetRenderSurfaceOption(GfxCommandWriter& out, ThreadedRenderSurface* surface, int option)
{
    GfxRenderSurfaceOptionPayload record{};
    // The record holds the address of the description, not of the wrapper, so the worker resolves
    // it with RealRenderSurface instead of reading a ThreadedRenderSurface.
    record.surface = &surface->description;
    record.option = static_cast<uint32_t>(option);
    out.Command(kGfxCmd_SetRenderSurfaceOption);
    out.Record(record);
}

void CopyRenderSurfaceRecord(GfxCommandWriter& out, ThreadedRenderSurface* destination,
                             ThreadedRenderSurface* source)
{
    // The destination goes first here, the reverse of ResolveColorSurface.
    SurfacePair(out, kGfxCmd_CopyRenderSurfaceRecord, destination, source);
}

// The worker signals its done semaphore at the end of this command, so the sender has to take that
// signal with one WaitForSignal. A signal left over would let a later wait return too early.
void SetBackBufferContext(GfxCommandWriter& out, void* context, ThreadedRenderSurface* color,
                          ThreadedRenderSurface* depth)
{
    out.Command(kGfxCmd_SetBackBufferContext);
    out.Ptr(context);
    out.Ptr(color);
    out.Ptr(depth);
}
} // namespace GfxCommandWrite

namespace
{
// Moves the reader on by one pointer, so two surfaces must be read in separate statements or with
// the first kept in a local.
ThreadedRenderSurface* ReadSurface(GfxCommandReader& in)
{
    return in.Ptr<ThreadedRenderSurface>();
}

// Gives null both for a missing surface and for one whose real record has not been made yet.
RenderSurfaceBase* Real(const ThreadedRenderSurface* surface)
{
    return surface != nullptr ? surface->real : nullptr;
}

// The main thread's description goes over the render thread's record before the record is used.
void CopyDescription(ThreadedRenderSurface* surface)
{
    // Replaces the whole RenderSurfaceBase part of the real record, flags included, so it must run
    // before the device call that works on the record. It needs a real record, hence an earlier
    // kGfxCmd_AllocRenderSurface.
    std::memcpy(surface->real, &surface->description, sizeof(RenderSurfaceBase));
}

// A colour or depth slot of a setup: its real record, else the back buffer's.
RenderSurfaceHandle RealOrBackBuffer(RenderSurfaceHandle handle, RenderSurfaceHandle backBuffer)
{
    RenderSurfaceBase* real = RealRenderSurface(handle.object);
    return real != nullptr ? RenderSurfaceHandle(real) : backBuffer;
}
} // namespace

bool GfxDeviceWorker::ExecuteResourceCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_CreateGPUSkinPoseBuffer:
        // The real buffer is kept in the main thread's wrapper, where the later update, skin and
        // delete commands for this pose find it.
        in.Ptr<ThreadedGPUSkinPoseBuffer>()->real = device.CreateGPUSkinPoseBuffer();
        return true;
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
    {
        // The wrapper is freed here and not by the sender, because commands queued before this one
        // may still point to it. A pose without a real buffer loses only its wrapper.
        ThreadedGPUSkinPoseBuffer* pose = in.Ptr<ThreadedGPUSkinPoseBuffer>();
        if (pose->real != nullptr)
            device.DeleteGPUSkinPoseBuffer(pose->real);
        PLIMO_DELETE(pose, kMemGfxThread);
        return true;
    }
    case kGfxCmd_UpdateSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* pose = in.Ptr<ThreadedGPUSkinPoseBuffer>();
        device.UpdateSkinPoseBuffer(pose->real, *in.Ptr<const SkinMeshInfo>());
        return true;
    }
    case kGfxCmd_SkinOnGPU:
    {
        // Taken as a modifiable copy, because influences holds a main-thread buffer that must be
        // replaced by the real one before the device sees it.
        GfxSkinOnGPUPayload skin = in.Record<GfxSkinOnGPUPayload>();
        if (skin.info.influences != nullptr)
            skin.info.influences = static_cast<ThreadedBuffer*>(skin.info.influences)->real;
        VertexStreamSource source;
        // Source, pose and destination may each be missing; a null wrapper becomes a null real
        // object instead of being dereferenced.
        source.buffer = skin.source != nullptr ? static_cast<ThreadedBuffer*>(skin.source)->real : nullptr;
        source.stride = skin.sourceStride;
        ThreadedGPUSkinPoseBuffer* pose = static_cast<ThreadedGPUSkinPoseBuffer*>(skin.pose);
        GfxBuffer* destination =
            skin.destination != nullptr ? static_cast<ThreadedBuffer*>(skin.destination)->real : nullptr;
        device.SkinOnGPU(source, skin.info, pose != nullptr ? pose->real : nullptr, destination,
                         skin.lastThisFrame != 0);
        in.Release();
        return true;
    }
    case kGfxCmd_AllocRenderSurface:
    {
        ThreadedRenderSurface* surface = ReadSurface(in);
        surface->real = device.AllocRenderSurface(in.B8() != 0);
        in.Release();
        return true;
    }
    case kGfxCmd_CreateColorRenderSurfacePlatform:
    case kGfxCmd_CreateDepthRenderSurfacePlatform:
    {
        ThreadedRenderSurface* surface = ReadSurface(in);
        const int32_t format = static_cast<int32_t>(in.U32());
        // The description has to be in the real record first, since the device creates the surface
        // from that record and is given only the format besides.
        CopyDescription(surface);
        const bool created = id == kGfxCmd_CreateColorRenderSurfacePlatform
                                 ? device.CreateColorRenderSurfacePlatform(surface->real, format)
                                 : device.CreateDepthRenderSurfacePlatform(surface->real, format);
        if (!created)
        {
            // The failure is marked in both records. With the flag in the real one alone, the next
            // CopyDescription, for example from kGfxCmd_AliasRenderSurface, would overwrite it
            // with a description that lacks it.
            surface->real->flags |= kSurfaceCreateFailed;
            surface->description.flags |= kSurfaceCreateFailed;
        }
        in.Release();
        return true;
    }
    case kGfxCmd_SetColorSurfaceInUse:
    case kGfxCmd_SetDepthSurfaceInUse:
    {
        RenderSurfaceBase* real = Real(ReadSurface(in));
        const bool inUse = in.B8() != 0;
        if (id == kGfxCmd_SetColorSurfaceInUse)
            device.SetColorSurfaceInUse(real, inUse);
        else
            device.SetDepthSurfaceInUse(real, inUse);
        in.Release();
        return true;
    }
    case kGfxCmd_PrepareColorSurfaceForReuse:
    {
        RenderSurfaceBase* real = Real(ReadSurface(in));
        const int clearFlags = in.I32();
        const int discard = in.I32();
        const bool clear = in.B8() != 0;
        // The float is the only read left inside the call; the fields before it were read into
        // locals so that their order is fixed.
        device.PrepareColorSurfaceForReuse(real, clearFlags, discard, clear, in.F32());
        in.Release();
        return true;
    }
    case kGfxCmd_PrepareDepthSurfaceForReuse:
    {
        RenderSurfaceBase* real = Real(ReadSurface(in));
        // The stencil byte comes before clearFlags, as PrepareDepthSurfaceForReuse writes it.
        const bool stencil = in.B8() != 0;
        const int clearFlags = in.I32();
        const int discard = in.I32();
        const bool clear = in.B8() != 0;
        device.PrepareDepthSurfaceForReuse(real, stencil, clearFlags, discard, clear, in.F32());
        in.Release();
        return true;
    }
    case kGfxCmd_AliasRenderSurface:
    {
        ThreadedRenderSurface* surface = ReadSurface(in);
        const int texture = static_cast<int>(in.U32());
        // Brings the real record up to date before the device ties it to the texture, as on
        // creation.
        CopyDescription(surface);
        device.AliasRenderSurface(surface->real, texture);
        in.Release();
        return true;
    }
    case kGfxCmd_DestroyRenderSurfacePlatform:
        // The real record and the wrapper both outlive this command; they go with
        // kGfxCmd_DeallocRenderSurface.
        device.DestroyRenderSurfacePlatform(Real(ReadSurface(in)));
        in.Release();
        return true;
    case kGfxCmd_DiscardContents:
    {
        RenderSurfaceHandle handle(Real(ReadSurface(in)));
        device.DiscardContents(handle);
        in.Release();
        return true;
    }
    case kGfxCmd_ApplyRenderTargets:
    {
        // Works on a copy, as the handles are replaced in place before the device gets the setup.
        GfxRenderTargetSetup setup = in.Record<GfxRenderTargetSetup>();
        const RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
        // Slots from colorCount on are left as they came: with a count of 1 only slot 0 is
        // translated. A used slot without a real record gets the back buffer's colour surface,
        // whichever slot it is.
        for (int i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
            setup.color[i] = RealOrBackBuffer(setup.color[i], backColor);
        setup.depth = RealOrBackBuffer(setup.depth, device.GetBackBufferDepthSurface());
        device.SetRenderTargets(setup);
        in.Release();
        return true;
    }
    case kGfxCmd_ResolveColorSurface:
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        // The first surface is the source for a colour resolve but the colour surface for a depth
        // resolve, following the order in which the writers pass them.
        RenderSurfaceHandle first(Real(ReadSurface(in)));
        RenderSurfaceHandle second(Real(ReadSurface(in)));
        if (id == kGfxCmd_ResolveColorSurface)
            device.ResolveColorSurface(first, second);
        else
            device.ResolveDepthIntoTexture(first, second);
        in.Release();
        return true;
    }
    case kGfxCmd_SetBackBufferColorDepthSurface:
    {
        // Colour is read into a local first, since two reads inside the call could happen in
        // either order and swap the surfaces.
        RenderSurfaceBase* color = Real(ReadSurface(in));
        device.SetBackBufferColorDepthSurface(color, Real(ReadSurface(in)));
        return true;
    }
    case kGfxCmd_SetRenderSurfaceOption:
    {
        const GfxRenderSurfaceOptionPayload record = in.Record<GfxRenderSurfaceOptionPayload>();
        device.SetRenderSurfaceOption(RenderSurfaceHandle(RealRenderSurface(record.surface)),
                                      static_cast<int>(record.option));
        in.Release();
        return true;
    }
    case kGfxCmd_GenerateMips:
        device.GenerateMips(Real(ReadSurface(in)));
        in.Release();
        return true;
    case kGfxCmd_CopyRenderSurfaceRecord:
    {
        // Destination before source, matching the writer.
        RenderSurfaceBase* destination = Real(ReadSurface(in));
        device.CopyRenderSurfaceRecord(destination, Real(ReadSurface(in)));
        in.Release();
        return true;
    }
    case kGfxCmd_DeallocRenderSurface:
    {
        ThreadedRenderSurface* surface = ReadSurface(in);
        // The real record goes first, because its pointer is stored in the wrapper deleted next.
        // No later command in the stream may name this surface.
        device.DeallocRenderSurface(surface->real);
        PLIMO_DELETE(surface, kMemGfxThread);
        in.Release();
        return true;
    }
    case kGfxCmd_SetBackBufferContext:
    {
        void* context = in.Ptr<void>();
        ThreadedRenderSurface* color = ReadSurface(in);
        ThreadedRenderSurface* depth = ReadSurface(in);
        // The context is set before the back buffer surfaces are asked for, so the wrappers
        // receive the records the device reports under the new context. Either wrapper may be null
        // and is then skipped.
        device.SetBackBufferContext(context);
        if (color != nullptr)
            color->real = device.GetBackBufferColorSurface().object;
        if (depth != nullptr)
            depth->real = device.GetBackBufferDepthSurface().object;
        // Signalled last, so that a main thread waking from WaitForSignal finds both real pointers
        // already updated.
        m_DoneSemaphore.Signal();
        return true;
    }
    default:
        return false;
    }
}
