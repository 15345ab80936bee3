/*
 * Keeps client records of buffers, surfaces and bound targets, so that sizes, active targets and
 * usage marks can be answered on the calling thread while the real objects live on the device. The
 * recorded route writes commands naming these records; the direct route looks up the real object
 * and calls the device. Calls whose answer is written by the render thread, such as screenshots,
 * submit and wait, because the command points at the caller's memory. Texture uploads and copies
 * choose their route by RecordsUploads and mark the list as not replayable. Usage marks are
 * gathered between BeginFrameStats and EndFrameStats from draws and target changes.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <cstring>

// Buffers, render surfaces and targets, textures and read-backs: client handles, then recorded or passed on.

namespace
{
// Reads real, which on the recorded route may not be filled yet, so it is used here on direct
// calls.
GfxBuffer* RealBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? BufferHandle(buffer)->real : nullptr;
}
} // namespace

// Buffers

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc, const void* initialData)
{
    // The handle is built from desc, so BeginBufferWrite can ask it for the buffer size without
    // going to the device. It stays linked to the client until DeleteBuffer unlinks it.
    ThreadedBuffer* buffer = PLIMO_NEW(ThreadedBuffer, kMemGfxThread)(desc);
    LinkBuffer(buffer);
    if (!m_Serialize)
    {
        buffer->real = m_Real != nullptr ? m_Real->CreateBuffer(desc, initialData) : nullptr;
        return buffer;
    }
    // The command names the handle, which is returned straight away; the real buffer follows when
    // the command has run.
    GfxCommandWriter out = Out();
    GfxCommandWrite::CreateBuffer(out, buffer, initialData, 0);
    out.Submit();
    return buffer;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags flags)
{
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->UpdateBuffer(RealBuffer(buffer), data, flags);
        return;
    }
    GfxCommandWriter out = Out();
    GfxCommandWrite::UpdateBuffer(out, BufferHandle(buffer), data, 0);
    out.Submit();
}

// Starts a write that EndBufferWrite must finish. The direct route returns the device's own
// pointer. The recorded route returns a staging block kept in the handle, and since a handle holds
// one block, a second begin before the end would lose the first.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!m_Serialize)
        return m_Real != nullptr ? m_Real->BeginBufferWrite(RealBuffer(buffer), offset, size) : nullptr;
    ThreadedBuffer* handle = BufferHandle(buffer);
    // Offset 0 with size 0 means the whole buffer: for a 256-byte buffer, (0, 0) stages 256 bytes.
    // The rule does not cover other offsets, so (64, 0) keeps its size of 0.
    if (offset == 0 && size == 0)
        size = handle->GetBufferSize();
    handle->stagingData = AllocateWithLabel(size, 32, kMemGfxThread);
    handle->stagingOffset = offset;
    handle->stagingSize = size;
    return handle->stagingData;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->EndBufferWrite(RealBuffer(buffer), bytesWritten);
        return;
    }
    ThreadedBuffer* handle = BufferHandle(buffer);
    // The count is cut to the block size so that the command does not read past the block: 300
    // bytes reported for a block of 256 are logged and sent as 256.
    if (bytesWritten > handle->stagingSize)
    {
        LogReport(kLogModeError, 0, "EndBufferWrite: %zu bytes written into a block of %zu", bytesWritten,
                  static_cast<size_t>(handle->stagingSize));
        bytesWritten = handle->stagingSize;
    }
    // Nothing written: nothing to send.
    if (bytesWritten != 0)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::EndBufferWrite(out, handle, handle->stagingOffset, handle->stagingData, bytesWritten);
        out.Submit();
    }
    // The block is freed right after the command is submitted, so the command must have taken its
    // own copy of the bytes by then. An empty write comes through here too, as its block was
    // allocated all the same.
    FreeWithLabel(handle->stagingData, kMemGfxThread);
    handle->stagingData = nullptr;
    handle->stagingOffset = 0;
    handle->stagingSize = 0;
}

// Unlinking comes first, while the handle still exists for certain. On the recorded route the
// handle is not freed here, because commands already in the stream may still name it; on the
// direct route the real buffer is deleted before the handle that points to it.
void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnlinkBuffer(buffer);
    if (!m_Serialize)
    {
        if (m_Real != nullptr && BufferHandle(buffer)->real != nullptr)
            m_Real->DeleteBuffer(BufferHandle(buffer)->real);
        PLIMO_DELETE(BufferHandle(buffer), kMemGfxThread);
        return;
    }
    GfxCommandWriter out = Out();
    GfxCommandWrite::DeleteBuffer(out, BufferHandle(buffer));
    out.Submit();
}

// Keyed on m_Threaded, not m_Serialize. The declaration has to be one from GetVertexDeclaration,
// since it is cast down without a check. The command is given the client handles for index buffer,
// streams and declaration, whereas the direct call replaces them with the real objects.
void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  uint32_t channelMask)
{
    ThreadedVertexDeclaration* threadedDeclaration = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (m_Threaded)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::DrawBuffers(out, BufferHandle(indexBuffer), streams, streamCount, ranges, rangeCount,
                                     threadedDeclaration, channelMask);
        out.Submit();
        return;
    }
    if (m_Real == nullptr)
        return;
    m_Real->DrawBuffers(RealBuffer(indexBuffer), RealStreams(streams, streamCount), streamCount, ranges, rangeCount,
                        ResolveThreadedVertexDeclaration(*m_Real, threadedDeclaration), channelMask);
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                          VertexDeclaration* declaration, GfxPrimitiveType topology,
                                          ComputeBufferID argsBuffer, uint32_t argsOffset)
{
    ThreadedVertexDeclaration* threadedDeclaration = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (m_Threaded)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::DrawBuffersIndirect(out, BufferHandle(indexBuffer), streams, streamCount, threadedDeclaration,
                                             topology, argsBuffer, argsOffset);
        out.Submit();
        return;
    }
    // As in DrawBuffers, buffers and declaration are translated for the direct call; the args
    // buffer is an ID and passes through unchanged.
    if (m_Real == nullptr)
        return;
    m_Real->DrawBuffersIndirect(RealBuffer(indexBuffer), RealStreams(streams, streamCount), streamCount,
                                ResolveThreadedVertexDeclaration(*m_Real, threadedDeclaration), topology, argsBuffer,
                                argsOffset);
}

// The result points into m_RealStreams and holds until the next call, which overwrites it; the
// draws use it within a single device call. The caller's array is not changed. A negative count is
// taken as 0.
const VertexStreamSource* GfxDeviceClient::RealStreams(const VertexStreamSource* streams, int count)
{
    // The streams' handles become the real buffers, in an array kept between draws.
    m_RealStreams.assign(streams, streams + (count > 0 ? count : 0));
    for (VertexStreamSource& stream : m_RealStreams)
        stream.buffer = RealBuffer(stream.buffer);
    return m_RealStreams.data();
}

void GfxDeviceClient::ReleaseSharedRenderData(ThreadSharedData* data)
{
    // The last reference is dropped on the render thread, after every command that reads the data.
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out) { GfxCommandWrite::ReleaseSharedData(out, kGfxCmd_ReleaseSharedRenderData, data); },
        [&](GfxDevice& real) { real.ReleaseSharedRenderData(data); });
}

// Follows the same rule as ReleaseSharedRenderData: the release is a command, so commands recorded
// earlier have had their turn with the data when it runs.
void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedData* data)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out) { GfxCommandWrite::ReleaseSharedData(out, kGfxCmd_ReleaseSharedTextureData, data); },
        [&](GfxDevice& real) { real.ReleaseSharedTextureData(data); });
}

void GfxDeviceClient::ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg)
{
    RecordOrCall(
        m_Threaded, [&](GfxCommandWriter& out) { GfxCommandWrite::ReleaseAsyncCommandArg(out, arg); },
        [&](GfxDevice& real) { real.ReleaseAsyncCommandArg(arg); });
}

// Texture copies read what the textures hold when they run: a list holding one cannot run twice.

void GfxDeviceClient::CopyTexture(TextureID src, TextureID dst)
{
    // Copies ask RecordsUploads, as the texture uploads do, so both take the same route; a copy
    // called directly could otherwise overtake an upload still waiting in the stream.
    if (RecordsUploads())
        MarkNotReplayable();
    RecordOrCall(
        RecordsUploads(), [&](GfxCommandWriter& out) { GfxCommandWrite::CopyTexture(out, src, dst); },
        [&](GfxDevice& real) { real.CopyTexture(src, dst); });
}

void GfxDeviceClient::CopyTextureElement(TextureID src, int srcElement, int srcMip, TextureID dst, int dstElement,
                                         int dstMip)
{
    if (RecordsUploads())
        MarkNotReplayable();
    RecordOrCall(
        RecordsUploads(),
        [&](GfxCommandWriter& out) {
            // Values are positional and must follow the payload's field order, source before
            // destination. The casts are required: brace initialisation rejects narrowing from int
            // to uint32_t.
            const GfxCopyTextureElementPayload copy = {src,
                                                       static_cast<uint32_t>(srcElement),
                                                       static_cast<uint32_t>(srcMip),
                                                       dst,
                                                       static_cast<uint32_t>(dstElement),
                                                       static_cast<uint32_t>(dstMip)};
            GfxCommandWrite::CopyTextureElement(out, copy);
        },
        [&](GfxDevice& real) { real.CopyTextureElement(src, srcElement, srcMip, dst, dstElement, dstMip); });
}

void GfxDeviceClient::CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcX, int srcY, int width,
                                        int height, TextureID dst, int dstElement, int dstMip, int dstX, int dstY)
{
    if (RecordsUploads())
        MarkNotReplayable();
    RecordOrCall(
        RecordsUploads(),
        [&](GfxCommandWriter& out) {
            // Seven values for the source, the last two being the size shared by both sides, then
            // five for the destination. Two swapped integers would still compile and copy the
            // wrong region.
            const GfxCopyTextureRegionPayload copy = {
                src, static_cast<uint32_t>(srcElement), static_cast<uint32_t>(srcMip), static_cast<uint32_t>(srcX),
                static_cast<uint32_t>(srcY), static_cast<uint32_t>(width), static_cast<uint32_t>(height), dst,
                static_cast<uint32_t>(dstElement), static_cast<uint32_t>(dstMip), static_cast<uint32_t>(dstX),
                static_cast<uint32_t>(dstY)};
            GfxCommandWrite::CopyTextureRegion(out, copy);
        },
        [&](GfxDevice& real) {
            real.CopyTextureRegion(src, srcElement, srcMip, srcX, srcY, width, height, dst, dstElement, dstMip, dstX,
                                   dstY);
        });
}

// Looks the declaration up in a client-side cache and records nothing here. Gives null when the
// cache does not exist.
VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    ThreadedVertexDeclarationCache* cache = ThreadedVertexDeclarationCache::Get();
    return cache != nullptr ? cache->GetVertexDeclaration(channels) : nullptr;
}

void GfxDeviceClient::SyncGeometryJob(uint32_t jobId)
{
    // Only jobs this client started and has not synced yet.
    if (!m_GeometryJobIds.IsValid(jobId))
        return;
    // Freed before the sync goes out, so a second call with the same ID stops at the test above
    // unless the ID has been handed out again.
    m_GeometryJobIds.Free(jobId);
    if (m_Threaded)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SyncGeometryJob(out, jobId);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SyncGeometryJob(jobId);
    }
}

// Frees the client's IDs in one go, so a later SyncGeometryJob on one of them is ignored. Unlike
// the single sync, the command is published at once.
void GfxDeviceClient::SyncAllGeometryJobs()
{
    m_GeometryJobIds.FreeAll();
    if (m_Threaded)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_SyncAllGeometryJobs);
        out.Submit();
    }
    else if (m_Real != nullptr)
    {
        m_Real->SyncAllGeometryJobs();
    }
}

// Render surfaces and targets

void GfxDeviceClient::SetUsageMark(RenderSurfaceBase* surface, int32_t mark)
{
    // Marks live in the client's record, so no command is needed. Within this code 2 is set on
    // bound surfaces before a draw, 3 when a marked surface is unbound, and 0 clears the mark.
    if (surface != nullptr)
        SurfaceRecord(surface)->usageMark = mark;
}

// Works on the surfaces ApplyRenderTargets stored last; empty colour slots are passed over.
void GfxDeviceClient::MarkBoundSurfaces(bool color, bool depth, int32_t mark)
{
    // Marks are collected only while frame statistics are; clearing them always happens.
    if (mark != 0 && !m_StatsActive)
        return;
    if (color)
    {
        for (int i = 0; i < m_ActiveColorCount && i < kMaxColorRenderTargets; ++i)
            if (m_ActiveColor[i] != nullptr)
                m_ActiveColor[i]->usageMark = mark;
    }
    if (depth && m_ActiveDepth != nullptr)
        m_ActiveDepth->usageMark = mark;
}

// Called ahead of draws so that ApplyRenderTargets can later tell surfaces that were drawn to from
// those merely bound: it turns a non-zero mark into 3 and leaves 0 alone.
void GfxDeviceClient::BeforeDrawCall()
{
    MarkBoundSurfaces(true, true, 2);
}

// Mark 0 passes the statistics test in MarkBoundSurfaces, so this works outside a statistics frame
// too.
void GfxDeviceClient::IgnoreNextUnresolveOnAllSurfaces()
{
    MarkBoundSurfaces(true, true, 0);
}

void GfxDeviceClient::IgnoreNextUnresolve(RenderSurfaceBase* surface)
{
    SetUsageMark(surface, 0);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle src, RenderSurfaceHandle dst)
{
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::ResolveColorSurface(out, SurfaceRecord(src.object), SurfaceRecord(dst.object));
    }
    else if (m_Real != nullptr)
    {
        m_Real->ResolveColorSurface(RenderSurfaceHandle(RealRenderSurface(src.object)),
                                    RenderSurfaceHandle(RealRenderSurface(dst.object)));
    }
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& handle)
{
    if (handle.object == nullptr)
        return;
    ThreadedRenderSurface* record = SurfaceRecord(handle.object);
    // The client's record changes at once on both routes, before the device has discarded its
    // contents, and also when there is no real surface yet.
    record->usageMark = 0;
    record->description.loadAction = 2;
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SurfaceCommand(out, kGfxCmd_DiscardContents, record);
    }
    else if (m_Real != nullptr && record->real != nullptr)
    {
        RenderSurfaceHandle real(record->real);
        m_Real->DiscardContents(real);
    }
}

// Returns a handle to the client's record, not the real surface, so it can be passed back into
// this class. A slot beyond the bound count is null and gives an empty handle, the same as an
// index out of range.
RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    if (index < 0 || index >= kMaxColorRenderTargets)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_ActiveColor[index] != nullptr ? &m_ActiveColor[index]->description : nullptr);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface()
{
    return RenderSurfaceHandle(m_ActiveDepth != nullptr ? &m_ActiveDepth->description : nullptr);
}

// Taken from colour slot 0 alone; 0 when nothing is bound there. A zero width in the client's
// description falls back to the real record: 0 with a real width of 1920 gives 1920, while a
// description of 640 is returned without looking at it.
int GfxDeviceClient::GetActiveRenderSurfaceWidth()
{
    const ThreadedRenderSurface* color = m_ActiveColor[0];
    if (color == nullptr)
        return 0;
    if (color->description.width != 0 || color->real == nullptr)
        return color->description.width;
    return color->real->width;
}

// Same fallback as the width, but tested on its own, so one can come from the description and the
// other from the real record.
int GfxDeviceClient::GetActiveRenderSurfaceHeight()
{
    const ThreadedRenderSurface* color = m_ActiveColor[0];
    if (color == nullptr)
        return 0;
    if (color->description.height != 0 || color->real == nullptr)
        return color->description.height;
    return color->real->height;
}

bool GfxDeviceClient::IsActiveRenderSurfaceBackBuffer()
{
    return m_ActiveColor[0] != nullptr && m_ActiveColor[0]->description.backBuffer != 0;
}

// The handle names the client's record, so it still fits after SetBackBufferContext has changed
// the real surface behind it.
RenderSurfaceHandle GfxDeviceClient::GetBackBufferColorSurface()
{
    return RenderSurfaceHandle(&m_BackBufferColorRecord->description);
}

RenderSurfaceHandle GfxDeviceClient::GetBackBufferDepthSurface()
{
    return RenderSurfaceHandle(&m_BackBufferDepthRecord->description);
}

// Callers get the address of the description inside the record, and SurfaceRecord finds the record
// again from it. The memory label has to match the one DeallocRenderSurface uses.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    ThreadedRenderSurface* record = MakeSurfaceRecord(color, kMemGfxThread);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::AllocRenderSurface(out, record, color);
    }
    else if (m_Real != nullptr)
    {
        record->real = m_Real->AllocRenderSurface(color);
    }
    return &record->description;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    ThreadedRenderSurface* record = SurfaceRecord(surface);
    if (m_Serialize)
    {
        // The worker frees the real record and this one.
        GfxCommandWriter out = Out();
        GfxCommandWrite::SurfaceCommand(out, kGfxCmd_DeallocRenderSurface, record);
        return;
    }
    if (m_Real != nullptr && record->real != nullptr)
        m_Real->DeallocRenderSurface(record->real);
    PLIMO_DELETE(record, kMemGfxThread);
}

// On the recorded route true means the command was recorded, since the device has not answered
// yet. The direct route returns the device's result, or false if there is no device or no real
// record.
bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    ThreadedRenderSurface* record = SurfaceRecord(surface);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::CreateRenderSurfacePlatform(out, kGfxCmd_CreateColorRenderSurfacePlatform, record,
                                                     static_cast<int32_t>(format));
        return true;
    }
    if (m_Real == nullptr || record->real == nullptr)
        return false;
    // The device works from its own record, so the values in the client's description are copied
    // over before it creates the surface.
    std::memcpy(record->real, &record->description, sizeof(RenderSurfaceBase));
    return m_Real->CreateColorRenderSurfacePlatform(record->real, format);
}

// Works as the colour version does, including the early true, with a depth format.
bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    ThreadedRenderSurface* record = SurfaceRecord(surface);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::CreateRenderSurfacePlatform(out, kGfxCmd_CreateDepthRenderSurfacePlatform, record,
                                                     static_cast<int32_t>(format));
        return true;
    }
    if (m_Real == nullptr || record->real == nullptr)
        return false;
    std::memcpy(record->real, &record->description, sizeof(RenderSurfaceBase));
    return m_Real->CreateDepthRenderSurfacePlatform(record->real, format);
}

// Gives up the platform surface but keeps both records, which DeallocRenderSurface frees later.
void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    ThreadedRenderSurface* record = SurfaceRecord(surface);
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SurfaceCommand(out, kGfxCmd_DestroyRenderSurfacePlatform, record);
    }
    else if (m_Real != nullptr && record->real != nullptr)
    {
        m_Real->DestroyRenderSurfacePlatform(record->real);
    }
}

// Answers from the record as it stands, without waiting for commands that may still be filling it.
RenderSurfaceBase* GfxDeviceClient::ResolveRenderSurfaceHandle(RenderSurfaceBase* surface)
{
    return RealRenderSurface(surface);
}

// Takes the new targets into the client's state, then sends them on. The order matters: the old
// slots are needed for the usage marks before they are overwritten, and the size test reads the
// new ones.
void GfxDeviceClient::ApplyRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Clamped so the slot arrays are not overrun: -1 becomes 0, and a count above
    // kMaxColorRenderTargets becomes that limit.
    const int count = setup.colorCount < 0                         ? 0
                      : setup.colorCount > kMaxColorRenderTargets ? kMaxColorRenderTargets
                                                                  : setup.colorCount;
    ThreadedRenderSurface* depth = SurfaceRecord(setup.depth.object);
    if (m_StatsActive)
    {
        for (int i = 0; i < kMaxColorRenderTargets; ++i)
        {
            ThreadedRenderSurface* bound = m_ActiveColor[i];
            // Compared slot by slot; i < count is tested first, so unused entries of setup are not
            // read. With A and B bound and marked 2, a set-up holding A alone in the first slot
            // leaves A at 2 and turns B to 3.
            const bool kept = i < count && SurfaceRecord(setup.color[i].object) == bound;
            if (bound != nullptr && !kept && bound->usageMark != 0)
                bound->usageMark = 3;
        }
        if (m_ActiveDepth != nullptr && m_ActiveDepth != depth && m_ActiveDepth->usageMark != 0)
            m_ActiveDepth->usageMark = 3;
    }
    // Slots past count are set to null, so no earlier surface stays behind in them.
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? SurfaceRecord(setup.color[i].object) : nullptr;
    m_ActiveDepth = depth;
    m_ActiveColorCount = count;

    const ThreadedRenderSurface* color0 = m_ActiveColor[0];
    // Reports a mismatch but still binds the targets. A back-buffer colour surface is exempt.
    if (color0 != nullptr && color0->description.backBuffer == 0 && depth != nullptr &&
        (color0->description.width != depth->description.width ||
         color0->description.height != depth->description.height))
        LogReport(kLogModeError, 0, "Dimensions of color surface does not match dimensions of depth surface");

    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::ApplyRenderTargets(out, setup);
        out.Submit();
        return;
    }
    if (m_Real == nullptr)
        return;
    // The handles are swapped in a copy because setup is const. A colour slot or depth without a
    // real surface falls back to the device's own back buffer.
    GfxRenderTargetSetup real = setup;
    const RenderSurfaceHandle backColor = m_Real->GetBackBufferColorSurface();
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = RealRenderSurface(setup.color[i].object);
        real.color[i] = surface != nullptr ? RenderSurfaceHandle(surface) : backColor;
    }
    RenderSurfaceBase* realDepth = RealRenderSurface(setup.depth.object);
    real.depth = realDepth != nullptr ? RenderSurfaceHandle(realDepth) : m_Real->GetBackBufferDepthSurface();
    m_Real->SetRenderTargets(real);
}

// Waits on the recorded route, because the command is given the client's two back-buffer records
// and the caller may use them right after.
void GfxDeviceClient::SetBackBufferContext(void* surfaceContext)
{
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetBackBufferContext(out, surfaceContext, m_BackBufferColorRecord,
                                              m_BackBufferDepthRecord);
        SubmitAndWait();
        return;
    }
    if (m_Real == nullptr)
        return;
    m_Real->SetBackBufferContext(surfaceContext);
    // Read again after the switch; the records would otherwise keep pointing at the surfaces of
    // the earlier context.
    m_BackBufferColorRecord->real = m_Real->GetBackBufferColorSurface().object;
    m_BackBufferDepthRecord->real = m_Real->GetBackBufferDepthSurface().object;
}

// Textures

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                      int width, int height, GraphicsFormat format, int mipCount,
                                      uint32_t uploadFlags, TextureUsageMode usage, TextureColorSpace colorSpace)
{
    if (!RecordsUploads())
    {
        if (m_Real != nullptr)
            m_Real->UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags,
                                    usage, colorSpace);
        return;
    }
    // The pixels belong to this call, so a list holding them must not be played a second time.
    MarkNotReplayable();
    // Starts zeroed, so a field not set below would be sent as 0. dataSize has to be non-negative:
    // the cast would turn -1 into 4294967295.
    GfxUploadTexture2DPayload upload{};
    upload.texture = texture;
    upload.dimension = static_cast<uint32_t>(dim);
    upload.dataSize = static_cast<uint32_t>(dataSize);
    upload.width = static_cast<uint32_t>(width);
    upload.height = static_cast<uint32_t>(height);
    upload.format = static_cast<uint32_t>(format);
    upload.mipCount = static_cast<uint32_t>(mipCount);
    upload.uploadFlags = uploadFlags;
    upload.usage = static_cast<uint32_t>(usage);
    upload.colorSpace = static_cast<uint32_t>(colorSpace);
    GfxCommandWriter out = Out();
    GfxCommandWrite::UploadTexture2D(out, upload, data);
    out.Submit();
}

// Follows the route of UploadTexture2D for part of one mip level; the rectangle is forwarded
// without a check against the texture.
void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mip, int x,
                                             int y, int width, int height, GraphicsFormat format,
                                             TextureColorSpace colorSpace)
{
    if (!RecordsUploads())
    {
        if (m_Real != nullptr)
            m_Real->UploadTextureSubData2D(texture, data, dataSize, mip, x, y, width, height, format, colorSpace);
        return;
    }
    MarkNotReplayable();
    GfxUploadTextureSubData2DPayload upload{};
    upload.texture = texture;
    upload.dataSize = static_cast<uint32_t>(dataSize);
    upload.mip = static_cast<uint32_t>(mip);
    upload.x = static_cast<uint32_t>(x);
    upload.y = static_cast<uint32_t>(y);
    upload.width = static_cast<uint32_t>(width);
    upload.height = static_cast<uint32_t>(height);
    upload.format = static_cast<uint32_t>(format);
    upload.colorSpace = static_cast<uint32_t>(colorSpace);
    GfxCommandWriter out = Out();
    GfxCommandWrite::UploadTextureSubData2D(out, upload, data);
    out.Submit();
}

// Carries two sizes, dataSize and faceDataSize, and does not check one against the other; the
// caller has to keep them consistent.
void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                                        TextureColorSpace colorSpace)
{
    if (!RecordsUploads())
    {
        if (m_Real != nullptr)
            m_Real->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                      colorSpace);
        return;
    }
    MarkNotReplayable();
    GfxUploadTextureCubePayload upload{};
    upload.texture = texture;
    upload.dataSize = static_cast<uint32_t>(dataSize);
    upload.faceDataSize = static_cast<uint32_t>(faceDataSize);
    upload.size = static_cast<uint32_t>(size);
    upload.format = static_cast<uint32_t>(format);
    upload.mipCount = static_cast<uint32_t>(mipCount);
    upload.uploadFlags = uploadFlags;
    upload.colorSpace = static_cast<uint32_t>(colorSpace);
    GfxCommandWriter out = Out();
    GfxCommandWrite::UploadTextureCube(out, upload, data);
    out.Submit();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, GraphicsFormat format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsUploads())
    {
        if (m_Real != nullptr)
            m_Real->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    MarkNotReplayable();
    GfxUploadTexture3DPayload upload{};
    upload.texture = texture;
    upload.dataSize = static_cast<uint32_t>(dataSize);
    upload.width = static_cast<uint32_t>(width);
    upload.height = static_cast<uint32_t>(height);
    upload.depth = static_cast<uint32_t>(depth);
    upload.format = static_cast<uint32_t>(format);
    upload.mipCount = static_cast<uint32_t>(mipCount);
    upload.uploadFlags = uploadFlags;
    GfxCommandWriter out = Out();
    GfxCommandWrite::UploadTexture3D(out, upload, data);
    out.Submit();
}

// Recorded without a Submit of its own. The deletion keeps its place behind earlier commands that
// use the texture.
void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::TextureCommand(out, kGfxCmd_DeleteTexture, texture);
    }
    else if (m_Real != nullptr)
    {
        m_Real->DeleteTexture(texture);
    }
}

// Read-backs and statistics

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!m_Serialize)
        return m_Real != nullptr && m_Real->CaptureScreenshot(left, bottom, width, height, rgba32);
    // The command holds the address of this local, so the wait below must finish before the method
    // returns. It starts false, which is the answer if nothing writes it.
    bool result = false;
    GfxCommandWriter out = Out();
    GfxCommandWrite::CaptureScreenshot(out, left, bottom, width, height, rgba32, &result);
    SubmitAndWait();
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    if (!m_Serialize)
        return m_Real != nullptr && m_Real->ReadbackImage(image, left, bottom, width, height, destX, destY);
    // Waits for the same reason as CaptureScreenshot, and for a second one: the command also holds
    // the address of the caller's image.
    bool result = false;
    GfxCommandWriter out = Out();
    GfxCommandWrite::ReadbackImage(out, &image, left, bottom, width, height, destX, destY, &result);
    SubmitAndWait();
    return result;
}

// The recorded route passes the client's surface pointers as they are; the direct route turns them
// into the real ones first. The command is published but not waited for.
void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::GrabIntoRenderTexture(out, color.object, depth.object, x, y, width, height);
        out.Submit();
    }
    else if (m_Real != nullptr)
    {
        m_Real->GrabIntoRenderTexture(RenderSurfaceHandle(RealRenderSurface(color.object)),
                                      RenderSurfaceHandle(RealRenderSurface(depth.object)), x, y, width, height);
    }
}

// Opens a statistics frame: usage marks start being collected, the back-buffer marks start from
// zero, and the stream's write-wait counter is reset so that EndFrameStats sees this frame's
// waiting alone.
void GfxDeviceClient::BeginFrameStats()
{
    m_BackBufferColorRecord->usageMark = 0;
    m_BackBufferDepthRecord->usageMark = 0;
    m_StatsActive = true;
    GfxDevice::BeginFrameStats();
    m_CurrentStream->ResetWriteWaitTime();
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_BeginFrameStats);
    }
    else if (m_Real != nullptr)
    {
        m_Real->BeginFrameStats();
    }
}

void GfxDeviceClient::EndFrameStats()
{
    m_StatsActive = false;
    GfxDevice::EndFrameStats();
    // Time the client spent waiting to write to the stream is not its own work, so it is taken off
    // after the base class has closed the measurement: 10 measured with 3 waiting counts as 7.
    m_Stats.SubtractAccumulatedTime(static_cast<float>(m_CurrentStream->GetWriteWaitTime()));
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_EndFrameStats);
    }
    else if (m_Real != nullptr)
    {
        m_Real->EndFrameStats();
    }
}

// When threaded, takes the last figures from the worker and then records the command for the next
// exchange, so the numbers can lag behind the commands recorded so far. On the direct route the
// device's current figures are copied.
void GfxDeviceClient::SynchronizeStats()
{
    if (m_Threaded)
    {
        if (m_Worker != nullptr)
            m_Worker->GetLastFrameStats(m_Stats);
        GfxCommandWriter out = Out();
        GfxCommandWrite::Simple(out, kGfxCmd_SynchronizeStats);
    }
    else if (m_Real != nullptr)
    {
        m_Stats = m_Real->GetFrameStats();
    }
}

// Sends the size of one element and no total, so the amount of data has to follow from the other
// fields; data must hold that much.
void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                                           int height, int depth, GraphicsFormat format, int mipCount,
                                           uint32_t uploadFlags, TextureColorSpace colorSpace)
{
    if (!RecordsUploads())
    {
        if (m_Real != nullptr)
            m_Real->UploadTexture2DArray(texture, data, elementSize, width, height, depth, format, mipCount,
                                         uploadFlags, colorSpace);
        return;
    }
    MarkNotReplayable();
    GfxUploadTexture2DArrayPayload upload{};
    upload.texture = texture;
    upload.elementSize = elementSize;
    upload.width = static_cast<uint32_t>(width);
    upload.height = static_cast<uint32_t>(height);
    upload.depth = static_cast<uint32_t>(depth);
    upload.format = static_cast<uint32_t>(format);
    upload.mipCount = static_cast<uint32_t>(mipCount);
    upload.uploadFlags = uploadFlags;
    upload.colorSpace = static_cast<uint32_t>(colorSpace);
    GfxCommandWriter out = Out();
    GfxCommandWrite::UploadTexture2DArray(out, upload, data);
    out.Submit();
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int size,
                                             int count, GraphicsFormat format, int mipCount, uint32_t uploadFlags,
                                             TextureColorSpace colorSpace)
{
    if (!RecordsUploads())
    {
        if (m_Real != nullptr)
            m_Real->UploadTextureCubeArray(texture, data, elementSize, size, count, format, mipCount, uploadFlags,
                                           colorSpace);
        return;
    }
    MarkNotReplayable();
    // Laid out like the 2D array upload, but one size stands for both edges and count takes the
    // place of depth.
    GfxUploadTextureCubeArrayPayload upload{};
    upload.texture = texture;
    upload.elementSize = elementSize;
    upload.size = static_cast<uint32_t>(size);
    upload.count = static_cast<uint32_t>(count);
    upload.format = static_cast<uint32_t>(format);
    upload.mipCount = static_cast<uint32_t>(mipCount);
    upload.uploadFlags = uploadFlags;
    upload.colorSpace = static_cast<uint32_t>(colorSpace);
    GfxCommandWriter out = Out();
    GfxCommandWrite::UploadTextureCubeArray(out, upload, data);
    out.Submit();
}

SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, GraphicsFormat format, int width,
                                                       int height, int mipCount)
{
    if (!m_Serialize)
        return m_Real != nullptr ? m_Real->CreateSparseTexture(texture, format, width, height, mipCount)
                                 : SparseTextureInfo();
    MarkNotReplayable();
    // Filled by the render thread; a recording that never runs leaves the preset.
    SparseTextureInfo result;
    // With 1 as the preset, a caller that divides by the tile size does not divide by zero.
    result.tileWidth = 1;
    result.tileHeight = 1;
    // The command carries a pointer for its answer. The local result dies with this call, so it
    // can serve only when the method waits below; a recording is given a member that lives on.
    GfxCreateSparseTexturePayload request{};
    request.texture = texture;
    request.format = static_cast<uint32_t>(format);
    request.width = static_cast<uint32_t>(width);
    request.height = static_cast<uint32_t>(height);
    request.mipCount = static_cast<uint32_t>(mipCount);
    // A recorded list runs after this returns: its answer goes where nobody reads it.
    request.result = IsRecording() ? &m_UnreadSparseTextureInfo : &result;
    GfxCommandWriter out = Out();
    GfxCommandWrite::CreateSparseTexture(out, request);
    if (!IsRecording())
        SubmitAndWait();
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              int dataSize, int rowPitch)
{
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, rowPitch);
        return;
    }
    MarkNotReplayable();
    GfxUploadSparseTextureTilePayload tile{};
    tile.texture = texture;
    tile.tileX = static_cast<uint32_t>(tileX);
    tile.tileY = static_cast<uint32_t>(tileY);
    tile.mip = static_cast<uint32_t>(mip);
    // Null data or a size of 0 or less is sent as 0, so the size agrees with the bytes there are
    // to send: null data with dataSize 4096 gives 0.
    tile.dataSize = data != nullptr && dataSize > 0 ? static_cast<uint32_t>(dataSize) : 0;
    tile.rowPitch = static_cast<uint32_t>(rowPitch);
    GfxCommandWriter out = Out();
    GfxCommandWrite::UploadSparseTextureTile(out, tile, data);
}
