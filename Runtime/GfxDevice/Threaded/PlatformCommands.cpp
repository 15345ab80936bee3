// Native plug-in events, GPU programs, debug names, stereo, displays and the upload manager: both sides
// of the encoding.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <cstring>

namespace
{
// Names travel with their terminator, so the render thread passes them on in place.
void WriteName(GfxCommandWriter& out, const char* name)
{
    // The length counts the terminator, so an empty name still sends one byte and the reader gets
    // a complete C string without copying it.
    const size_t length = std::strlen(name) + 1;
    out.Blob(name, length);
}

// The object travels as a plain void*, so the type it had on entry is lost. The render thread has
// to cast back to that same type, which is why callers choose the static type they pass.
void NamedObject(GfxCommandWriter& out, GfxCommand id, void* object, const char* name)
{
    GfxNamedObjectPayload record{};
    record.object = object;
    // This length must equal the byte count that WriteName computes again below, because the
    // reader takes exactly record.length bytes. The name "Sky" gives 4 in both places.
    record.length = static_cast<int32_t>(std::strlen(name) + 1);
    out.Command(id);
    out.Record(record);
    WriteName(out, name);
}
} // namespace

namespace GfxCommandWrite
{
void SendNativePluginsEvent(GfxCommandWriter& out, void* eventData)
{
    out.Command(kGfxCmd_SendNativePluginsEvent);
    out.Ptr(eventData);
}

// The callback goes as a 64-bit integer, so its width in the stream does not depend on the pointer
// size. The event is stored by value with the surface still the main thread's; the render thread
// swaps it when it runs the command.
void IssueNativePluginCustomEvent(GfxCommandWriter& out, NativePluginEventAndDataFunc callback,
                                  const GfxNativePluginCustomEventPayload& event)
{
    out.Command(kGfxCmd_IssueNativePluginCustomEvent);
    out.U64(reinterpret_cast<uintptr_t>(callback));
    out.Record(event);
}

// With a nonzero dataSize the bytes themselves go into the stream, so the caller may reuse its
// buffer at once. With 0 only the pointer is sent, and what it points to must stay valid until the
// render thread has made the call.
void IssueNativePluginEventAndData(GfxCommandWriter& out, NativePluginEventAndDataFunc callback, int eventId,
                                   void* data, size_t dataSize)
{
    out.Command(kGfxCmd_IssueNativePluginEventAndData);
    out.U64(reinterpret_cast<uintptr_t>(callback));
    out.I32(eventId);
    out.U64(dataSize);
    if (dataSize != 0)
        out.Blob(data, dataSize);
    else
        out.Ptr(data);
}

void IssueNativePluginEvent(GfxCommandWriter& out, NativePluginEventFunc callback, int eventId)
{
    out.Command(kGfxCmd_IssueNativePluginEvent);
    out.U64(reinterpret_cast<uintptr_t>(callback));
    // The id survives the unsigned trip: -1 is written as 0xffffffff and the reader's cast turns
    // it back into -1.
    out.U32(static_cast<uint32_t>(eventId));
}

void DestroyGpuProgram(GfxCommandWriter& out, GpuProgram* program)
{
    out.Command(kGfxCmd_DestroyGpuProgram);
    out.Ptr(program);
}

void SetTextureName(GfxCommandWriter& out, TextureID texture, const char* name)
{
    out.Command(kGfxCmd_SetTextureName);
    out.U32(texture);
    // The length goes ahead of the name because the reader needs it to know how many bytes to
    // take.
    out.I32(static_cast<int32_t>(std::strlen(name) + 1));
    WriteName(out, name);
}

void SetRenderSurfaceName(GfxCommandWriter& out, ThreadedRenderSurface* surface, const char* name)
{
    NamedObject(out, kGfxCmd_SetRenderSurfaceName, surface, name);
}

void SetBufferName(GfxCommandWriter& out, ThreadedBuffer* buffer, const char* name)
{
    // The upcast matters: the reader turns the void* into a GfxBuffer* first and only then into a
    // ThreadedBuffer*. Passing the ThreadedBuffer* directly would give a wrong address if the base
    // did not sit at its start.
    NamedObject(out, kGfxCmd_SetBufferName, static_cast<GfxBuffer*>(buffer), name);
}

void SetGpuProgramName(GfxCommandWriter& out, GpuProgram* program, const char* name)
{
    NamedObject(out, kGfxCmd_SetGpuProgramName, program, name);
}

// Suits only ids whose case reads a single U32, such as kGfxCmd_SetStereoTarget or
// kGfxCmd_BeginDisplay. An id that reads more would consume part of the following command.
void OneValue(GfxCommandWriter& out, GfxCommand id, uint32_t value)
{
    out.Command(id);
    out.U32(value);
}

void AsyncResourceUploadStep(GfxCommandWriter& out, int timeSliceMs, int bufferSizeMB, uint32_t flags)
{
    out.Command(kGfxCmd_AsyncResourceUploadStep);
    out.I32(timeSliceMs);
    out.I32(bufferSizeMB);
    out.U32(flags);
}

// The request goes as a bare pointer, so the object behind it must outlive the command's
// execution.
void SyncAsyncResourceUpload(GfxCommandWriter& out, uint32_t flags, const void* request, int requestArg,
                             int bufferSize)
{
    GfxSyncAsyncResourceUploadPayload sync{};
    sync.flags = flags;
    sync.request = request;
    sync.requestArg = requestArg;
    sync.bufferSize = bufferSize;
    out.Command(kGfxCmd_SyncAsyncResourceUpload);
    out.Record(sync);
}
} // namespace GfxCommandWrite

// The stream carries no field tags: a case must read the same types in the same order as its
// writer above, or the commands after it are decoded from the wrong position.
bool GfxDeviceWorker::ExecutePlatformCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_SendNativePluginsEvent:
        device.SendNativePluginsEvent(in.Ptr<void>());
        return true;
    case kGfxCmd_IssueNativePluginCustomEvent:
    {
        const NativePluginEventAndDataFunc callback =
            reinterpret_cast<NativePluginEventAndDataFunc>(in.U64());
        // A modifiable copy, because the surface is replaced below and the device is handed the
        // address of this local. A null surface stays null.
        GfxNativePluginCustomEventPayload event = in.Record<GfxNativePluginCustomEventPayload>();
        if (event.surface != nullptr)
            event.surface = RealRenderSurface(event.surface);
        device.IssueNativePluginCustomEvent(callback, &event);
        return true;
    }
    case kGfxCmd_IssueNativePluginEventAndData:
    {
        const NativePluginEventAndDataFunc callback =
            reinterpret_cast<NativePluginEventAndDataFunc>(in.U64());
        const int eventId = in.I32();
        const uint64_t dataSize = in.U64();
        // Repeats the writer's choice: a nonzero size means the bytes follow in the stream, 0
        // means a pointer does. The device call gets 0 as its last argument in both cases.
        void* data = dataSize != 0 ? const_cast<uint8_t*>(in.Blob(dataSize)) : in.Ptr<void>();
        device.IssueNativePluginEventAndData(callback, eventId, data, 0);
        return true;
    }
    case kGfxCmd_IssueNativePluginEvent:
    {
        const NativePluginEventFunc callback = reinterpret_cast<NativePluginEventFunc>(in.U64());
        device.IssueNativePluginEvent(callback, static_cast<int>(in.U32()));
        return true;
    }
    case kGfxCmd_DestroyGpuProgram:
        device.DestroyGpuProgram(in.Ptr<GpuProgram>());
        return true;
    case kGfxCmd_SetTextureName:
    {
        // Id and length are read in separate statements, since C++ leaves the evaluation order of
        // call arguments open.
        const TextureID texture = in.U32();
        const int32_t length = in.I32();
        device.SetTextureName(texture, reinterpret_cast<const char*>(in.Blob(length)));
        return true;
    }
    case kGfxCmd_SetRenderSurfaceName:
    case kGfxCmd_SetBufferName:
    case kGfxCmd_SetGpuProgramName:
    {
        const GfxNamedObjectPayload record = in.Record<GfxNamedObjectPayload>();
        const char* name = reinterpret_cast<const char*>(in.Blob(record.length));
        // Surfaces and buffers are main-thread wrappers and are replaced by their real objects
        // here; a GPU program is passed on as it came.
        if (id == kGfxCmd_SetRenderSurfaceName)
            device.SetRenderSurfaceName(RealRenderSurface(static_cast<RenderSurfaceBase*>(record.object)),
                                        name);
        else if (id == kGfxCmd_SetBufferName)
            device.SetBufferName(static_cast<ThreadedBuffer*>(static_cast<GfxBuffer*>(record.object))->real,
                                 name);
        else
            device.SetGpuProgramName(static_cast<GpuProgram*>(record.object), name);
        return true;
    }
    case kGfxCmd_SetStereoTarget:
        device.SetStereoTarget(static_cast<int>(in.U32()));
        return true;
    case kGfxCmd_SetSinglePassStereoMode:
        device.SetSinglePassStereoMode(static_cast<int>(in.U32()));
        return true;
    case kGfxCmd_ForwardToStereoManager:
    {
        // The first value is read on its own so that it cannot change places with the second; one
        // read left in the call is harmless.
        const uint32_t a = in.U32();
        device.ForwardToStereoManager(a, in.U32());
        return true;
    }
    case kGfxCmd_BeginDisplay:
        device.BeginDisplay(static_cast<int>(in.U32()));
        return true;
    case kGfxCmd_AsyncResourceUploadStep:
    {
        // Declarators of one declaration are evaluated from left to right, so the time slice is
        // read before the buffer size, as written.
        const int timeSlice = in.I32(), bufferSize = in.I32();
        device.AsyncResourceUploadStep(timeSlice, bufferSize, in.U32());
        in.Release();
        return true;
    }
    case kGfxCmd_SyncAsyncResourceUpload:
    {
        const GfxSyncAsyncResourceUploadPayload s = in.Record<GfxSyncAsyncResourceUploadPayload>();
        device.SyncAsyncResourceUpload(s.flags, s.request, s.requestArg, s.bufferSize);
        return true;
    }
    default:
        // Nothing has been read from the stream on this path, so another group can still decode
        // the command from its start.
        return false;
    }
}
