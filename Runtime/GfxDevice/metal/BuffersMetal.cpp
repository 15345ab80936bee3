// The buffer operations of the Metal device and the CPU side of compute buffers: their data, counters and
// the waits for the command buffers that wrote them.

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"

#include <algorithm>
#include <cstring>

namespace
{
// The buffer statistics count vertex (1) and index (2) buffer uploads.
void CountUpload(GfxDeviceStats& stats, const GfxBuffer& buffer, size_t bytes)
{
    // Targets other than vertex and index are reported as kind 0.
    const GfxBufferTarget target = buffer.GetDesc().target;
    const uint32_t kind = target == kGfxBufferTargetVertex ? 1u : target == kGfxBufferTargetIndex ? 2u : 0u;
    stats.CountBufferUpload(kind, int64_t(bytes));
}
} // namespace

GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc, const void* initialData)
{
    BufferMetal* buffer = PLIMO_NEW(BufferMetal, kMemGfxDevice)(*this, desc, initialData);
    if (initialData != nullptr)
        CountUpload(m_Stats, *buffer, desc.size);
    // Paired with UnlinkBuffer in DeleteBuffer, which must run while the object still exists.
    LinkBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags)
{
    if (buffer == nullptr)
        return;
    // Size 0 means the whole buffer, so data must hold as many bytes as the region has after any
    // counter.
    static_cast<BufferMetal*>(buffer)->WriteData(data, 0);
    CountUpload(m_Stats, *buffer, buffer->GetBufferSize());
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return buffer != nullptr ? static_cast<BufferMetal*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    // The byte count plays no part in the write itself; it goes to the upload statistics.
    static_cast<BufferMetal*>(buffer)->EndWrite();
    CountUpload(m_Stats, *buffer, bytesWritten);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnlinkBuffer(buffer);
    PLIMO_DELETE(buffer, kMemGfxDevice);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->SetLabel(name);
}

namespace
{
intptr_t LendBuffer(BufferMetal* buffer)
{
    if (buffer == nullptr || buffer->GetMetalBuffer() == nullptr)
        return 0;
    // Whoever takes the pointer may have the GPU use it, so this counts as a use in the current
    // frame. A later write can then move the buffer, after which the pointer must be asked for
    // again.
    buffer->StampUse(GetMetalFrameCounter());
    // Retain with autorelease keeps the object alive until the surrounding pool drains, even if
    // the buffer lets go of it sooner. The caller owns no reference.
    mtl::Object* object = buffer->GetMetalBuffer()->retain();
    return reinterpret_cast<intptr_t>(object->autorelease());
}
} // namespace

intptr_t GfxDeviceMetal::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    return LendBuffer(static_cast<BufferMetal*>(buffer));
}

intptr_t GfxDeviceMetal::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    return LendBuffer(static_cast<BufferMetal*>(buffer));
}

intptr_t GfxDeviceMetal::GetNativeComputeBufferPointer(ComputeBufferID id)
{
    return LendBuffer(FindComputeBuffer(id));
}

void GfxDeviceMetal::RegisterComputeBuffer(ComputeBufferID id, BufferMetal* buffer)
{
    // The latest registration under an id replaces the earlier one.
    m_ComputeBuffers[id] = buffer;
}

void GfxDeviceMetal::UnregisterComputeBuffer(ComputeBufferID id, BufferMetal* buffer)
{
    auto it = m_ComputeBuffers.find(id);
    // If A and then B registered under id 5, destroying A finds B here and leaves it in place.
    if (it != m_ComputeBuffers.end() && it->second == buffer)
        m_ComputeBuffers.erase(it);
}

BufferMetal* GfxDeviceMetal::FindComputeBuffer(ComputeBufferID id) const
{
    auto it = m_ComputeBuffers.find(id);
    return it != m_ComputeBuffers.end() ? it->second : nullptr;
}

// Makes the CPU wait until the last GPU write to the data or the counter is done, submitting that
// write first if it is still being recorded. Callers use it before they touch the region's bytes.
// It may end the render pass and replace the current command buffer, so encoders obtained before
// the call must not be used after it.
void GfxDeviceMetal::WaitForWriter(BufferMetal& buffer, bool counter)
{
    mtl::CommandBuffer* writer = buffer.GetWriter(counter);
    if (writer == nullptr)
        return;
    // Metal orders its status values from not enqueued through committed, scheduled and completed
    // to error, so a lower value means not yet committed. Waiting on such a buffer would not end,
    // as nothing would submit it.
    if (writer->status() < mtl::kCommandBufferStatusCommitted)
    {
        // Written by the command buffer still being recorded: submit it so that it can complete.
        EndMetalRenderPass();
        // The commit below carries the pending copy too; clearing the mark keeps the later test
        // from submitting a second time.
        buffer.SetWritePending(false);
        mtl::AutoreleasePool pool;
        // Metal requires encoding to have ended before a command buffer is committed.
        EndEncoders();
        if (mtl::CommandBuffer* current = m_Commands.commandBuffer)
        {
            current->commit();
            mtl::Clear(m_Commands.commandBuffer);
        }
        // Later commands need a command buffer to record into, since the current one has been
        // given away.
        NewCommandBuffer();
    }
    // Completed and error both rank above scheduled, so a failed command buffer is not waited for.
    if (writer->status() <= mtl::kCommandBufferStatusScheduled)
        writer->waitUntilCompleted();
    // Reached with the mark still set when the writer was already committed on entry.
    if (buffer.IsWritePending())
    {
        EndMetalRenderPass();
        SubmitAndWait();
        buffer.SetWritePending(false);
    }
    // Just the slot waited for is emptied, so another wait on it returns at once while the other
    // slot keeps its writer.
    buffer.ForgetWriter(counter);
}

void GfxDeviceMetal::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size, size_t offset)
{
    BufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || data == nullptr)
        return;
    // A region of 260 bytes with a 4-byte counter leaves 256. Offset 200 with size 100 is refused
    // whole, as 56 remain; testing the offset first keeps the subtraction from wrapping.
    const size_t room = buffer->GetRegionSize() - buffer->GetDataOffset();
    if (offset > room || size > room - offset)
    {
        LogReport(kLogModeError, 0, "Compute buffer data of %zu bytes at offset %zu does not fit the buffer's %zu bytes",
                  size, offset, room);
        return;
    }
    WaitForWriter(*buffer, false);
    // The counter's writer matters too: BeginWrite may copy the whole old region to a new one, and
    // a counter the GPU had not yet written would be carried over with its old value.
    WaitForWriter(*buffer, true);
    if (void* at = buffer->BeginWrite(buffer->GetDataOffset() + offset, size))
        std::memcpy(at, data, size);
    buffer->EndWrite();
}

void GfxDeviceMetal::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size, size_t offset)
{
    BufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || destination == nullptr)
        return;
    // The counter is not read here, so its writer is left alone.
    WaitForWriter(*buffer, false);
    // A source offset past the region copies nothing (the subtraction must not wrap).
    const size_t room = buffer->GetRegionSize() - buffer->GetDataOffset();
    if (offset >= room || buffer->GetRegionContents() == nullptr)
        return;
    // A read past the end is shortened, not refused: with 256 bytes of room, offset 200 and size
    // 100 copy 56 bytes and leave the rest of the destination as it was.
    std::memcpy(destination, buffer->GetRegionContents() + buffer->GetDataOffset() + offset,
                std::min(size, room - offset));
}

void GfxDeviceMetal::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    BufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || !buffer->HasCounter())
        return;
    WaitForWriter(*buffer, true);
    // The counter is the first 4 bytes of the region, so the data offset is not added.
    if (void* at = buffer->BeginWrite(0, 4))
        std::memcpy(at, &value, 4);
    buffer->EndWrite();
}

// Records a GPU copy of the source's counter into the destination's data. The CPU does not wait:
// the copy takes its place after the commands already recorded, and the value is there once the
// command buffer has completed.
void GfxDeviceMetal::CopyComputeBufferCount(ComputeBufferID sourceId, ComputeBufferID destinationId,
                                            uint32_t destinationOffset)
{
    BufferMetal* source = FindComputeBuffer(sourceId);
    BufferMetal* destination = FindComputeBuffer(destinationId);
    if (source == nullptr || destination == nullptr)
        return;
    const size_t room = destination->GetRegionSize() - destination->GetDataOffset();
    // Four bytes must fit: with 16 bytes of room offset 12 passes, while 13 leaves 3 and is
    // ignored.
    if (destinationOffset > room || room - destinationOffset < 4)
        return;
    // A Metal command buffer allows one open encoder at a time, so the render pass must end before
    // the blit encoder is made.
    EndMetalRenderPass();
    if (m_Commands.commandBuffer == nullptr)
        NewCommandBuffer();
    if (m_Commands.commandBuffer == nullptr)
        return;
    mtl::AutoreleasePool pool;
    mtl::BlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder();
    if (blit == nullptr)
        return;
    // The source is read at its region start, where the counter lies. The destination skips its
    // own counter: region offset 1024, data offset 4 and destinationOffset 8 write at byte 1036.
    blit->copyFromBuffer(source->GetMetalBuffer(), source->GetOffset(), destination->GetMetalBuffer(),
                         destination->GetOffset() + destination->GetDataOffset() + destinationOffset, 4);
    blit->endEncoding();
    // The mark and the writer tell WaitForWriter that this copy must finish before the CPU reads
    // or overwrites the destination's data.
    destination->SetWritePending(true);
    destination->SetWriter(m_Commands.commandBuffer, false);
}
