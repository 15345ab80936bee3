// Buffer and draw commands: both sides of the encoding. Buffers travel as ThreadedBuffer handles whose
// real buffer the render thread makes and reads.
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

#include <cstring>

namespace
{
// Sends one fixed-size entry per stream and no count; the count travels in the draw payload before
// it, and ReadDrawStreams reads exactly that many entries back.
void WriteStreams(GfxCommandWriter& out, const VertexStreamSource* streams, int streamCount)
{
    for (int i = 0; i < streamCount; ++i)
    {
        GfxStreamEntry entry{};
        entry.buffer = streams[i].buffer;
        entry.stride = streams[i].stride;
        out.Record(entry);
    }
}

// Looks up the real buffer when the command executes, because real is filled in only once the
// create command has run. A null handle stays null, so a draw without an index buffer passes
// through.
GfxBuffer* RealBuffer(GfxBuffer* handle)
{
    return handle != nullptr ? static_cast<ThreadedBuffer*>(handle)->real : nullptr;
}
} // namespace

namespace GfxCommandWrite
{
// The data size is not sent: both sides ask the buffer for it, so it must be the same when the
// command is read. The data flag and flags go first because the reader needs them to decide
// whether and how to fetch the block.
void CreateBuffer(GfxCommandWriter& out, ThreadedBuffer* buffer, const void* data, uint32_t flags)
{
    out.Command(kGfxCmd_CreateBuffer);
    out.Ptr(buffer);
    out.B8(data != nullptr ? 1 : 0);
    out.U32(flags);
    if (data != nullptr)
        out.Data(data, buffer->GetBufferSize(), (flags & 1) != 0);
}

// The handle must not be used after this call, since the render thread deletes it when it reaches
// the command.
void DeleteBuffer(GfxCommandWriter& out, ThreadedBuffer* buffer)
{
    out.Command(kGfxCmd_DeleteBuffer);
    out.Ptr(buffer);
}

void UpdateBuffer(GfxCommandWriter& out, ThreadedBuffer* buffer, const void* data, uint32_t flags)
{
    GfxUpdateBufferPayload update{};
    update.buffer = buffer;
    update.flags = flags;
    // Null data is legal and is sent as a flag, so that the reader does not look for a block that
    // was never written.
    update.hasData = data != nullptr ? 1 : 0;
    out.Command(kGfxCmd_UpdateBuffer);
    out.Record(update);
    if (data != nullptr)
        out.Data(data, buffer->GetBufferSize(), (flags & 1) != 0);
}

// Unlike the create and update commands, this one sends its own size, as it covers just a part of
// the buffer. The range is checked on the render thread, where the real buffer's capacity is
// known.
void EndBufferWrite(GfxCommandWriter& out, ThreadedBuffer* buffer, uint64_t offset, const void* data,
                    uint64_t size)
{
    GfxEndBufferWritePayload write{};
    write.buffer = buffer;
    write.offset = offset;
    write.size = size;
    out.Command(kGfxCmd_EndBufferWrite);
    out.Record(write);
    out.Data(data, size, false);
}

void DrawBuffers(GfxCommandWriter& out, ThreadedBuffer* indexBuffer, const VertexStreamSource* streams,
                 int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                 ThreadedVertexDeclaration* declaration, uint32_t channelMask)
{
    GfxDrawBuffersPayload draw{};
    draw.indexBuffer = indexBuffer;
    draw.streamCount = streamCount;
    draw.rangeCount = rangeCount;
    draw.declaration = declaration;
    draw.channelMask = channelMask;
    out.Command(kGfxCmd_DrawBuffers);
    out.Record(draw);
    WriteStreams(out, streams, streamCount);
    // The ranges follow the stream entries as one block of rangeCount elements. The reader
    // computes the same byte count from the payload, so the order and the size expression must
    // match on both sides.
    out.Blob(ranges, sizeof(DrawBuffersRange) * rangeCount);
}

void DrawBuffersIndirect(GfxCommandWriter& out, ThreadedBuffer* indexBuffer,
                         const VertexStreamSource* streams, int streamCount,
                         ThreadedVertexDeclaration* declaration, GfxPrimitiveType topology,
                         ComputeBufferID argsBuffer, uint32_t argsOffset)
{
    GfxDrawBuffersIndirectPayload draw{};
    draw.indexBuffer = indexBuffer;
    draw.streamCount = streamCount;
    draw.declaration = declaration;
    draw.topology = static_cast<uint32_t>(topology);
    draw.argsBuffer = argsBuffer;
    draw.argsOffset = argsOffset;
    out.Command(kGfxCmd_DrawBuffersIndirect);
    out.Record(draw);
    WriteStreams(out, streams, streamCount);
}
} // namespace GfxCommandWrite

// Fills m_DrawStreams, which every draw overwrites, so its contents hold only until the next one.
// A negative count gives an empty array and reads nothing.
void GfxDeviceWorker::ReadDrawStreams(GfxCommandReader& in, int32_t count)
{
    m_DrawStreams.resize_uninitialized(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i)
    {
        const GfxStreamEntry entry = in.Record<GfxStreamEntry>();
        m_DrawStreams[i].buffer = RealBuffer(entry.buffer);
        m_DrawStreams[i].stride = entry.stride;
    }
}

bool GfxDeviceWorker::ExecuteBufferCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_CreateBuffer:
    {
        ThreadedBuffer* buffer = in.Ptr<ThreadedBuffer>();
        const bool hasData = in.B8() != 0;
        const uint32_t flags = in.U32();
        // The third argument repeats the writer's test of bit 0 in flags; if the two sides
        // differed, the block would be read differently from how it was written.
        const uint8_t* data = hasData ? in.Data(buffer->GetBufferSize(), (flags & 1) != 0) : nullptr;
        // From here on, later commands in the stream that name this handle find the real buffer
        // through it.
        buffer->real = device.CreateBuffer(buffer->GetDesc(), data);
        return true;
    }
    case kGfxCmd_DeleteBuffer:
    {
        ThreadedBuffer* buffer = in.Ptr<ThreadedBuffer>();
        // real is null if the device made no buffer; the handle itself is still freed.
        if (buffer->real != nullptr)
            device.DeleteBuffer(buffer->real);
        PLIMO_DELETE(buffer, kMemGfxThread);
        return true;
    }
    case kGfxCmd_UpdateBuffer:
    {
        const GfxUpdateBufferPayload update = in.Record<GfxUpdateBufferPayload>();
        ThreadedBuffer* buffer = static_cast<ThreadedBuffer*>(update.buffer);
        const uint8_t* data =
            update.hasData != 0 ? in.Data(buffer->GetBufferSize(), (update.flags & 1) != 0) : nullptr;
        device.UpdateBuffer(buffer->real, data, static_cast<GfxUpdateBufferFlags>(update.flags));
        return true;
    }
    case kGfxCmd_EndBufferWrite:
    {
        const GfxEndBufferWritePayload write = in.Record<GfxEndBufferWritePayload>();
        // The data is taken before the range check, so a refused write still leaves the stream at
        // the next command.
        const uint8_t* data = in.Data(write.size, false);
        GfxBuffer* real = RealBuffer(write.buffer);
        const uint64_t capacity = real != nullptr ? real->GetBufferSize() : 0;
        // Testing each value alone first keeps the sum from wrapping: offset 2^64 - 8 with size 16
        // adds up to 8 and would pass by itself. With capacity 256, offset 200 and size 100 give
        // 300 and are refused. A missing real buffer counts as capacity 0.
        if (write.offset > capacity || write.size > capacity || write.offset + write.size > capacity)
        {
            LogReport(kLogModeError, 0, "Illegal offset/size in BeginBufferWrite()");
            return true;
        }
        // A null mapping drops the write, and EndBufferWrite is then not called either.
        if (void* mapped = device.BeginBufferWrite(real, write.offset, write.size))
        {
            std::memcpy(mapped, data, write.size);
            device.EndBufferWrite(real, write.size);
        }
        return true;
    }
    case kGfxCmd_DrawBuffers:
    {
        const GfxDrawBuffersPayload draw = in.Record<GfxDrawBuffersPayload>();
        ReadDrawStreams(in, draw.streamCount);
        const void* ranges = in.Blob(sizeof(DrawBuffersRange) * draw.rangeCount);
        device.DrawBuffers(RealBuffer(draw.indexBuffer), m_DrawStreams.data(), draw.streamCount,
                           static_cast<const DrawBuffersRange*>(ranges), draw.rangeCount,
                           ResolveThreadedVertexDeclaration(device, draw.declaration), draw.channelMask);
        // Release comes after the draw because the device call still uses the ranges pointer
        // obtained from the stream.
        in.Release();
        return true;
    }
    case kGfxCmd_DrawBuffersIndirect:
    {
        const GfxDrawBuffersIndirectPayload draw = in.Record<GfxDrawBuffersIndirectPayload>();
        ReadDrawStreams(in, draw.streamCount);
        device.DrawBuffersIndirect(RealBuffer(draw.indexBuffer), m_DrawStreams.data(), draw.streamCount,
                                   ResolveThreadedVertexDeclaration(device, draw.declaration),
                                   static_cast<GfxPrimitiveType>(draw.topology), draw.argsBuffer,
                                   draw.argsOffset);
        in.Release();
        return true;
    }
    // Nothing has been read from the stream at this point, so the caller can still offer the id
    // elsewhere.
    default:
        return false;
    }
}
