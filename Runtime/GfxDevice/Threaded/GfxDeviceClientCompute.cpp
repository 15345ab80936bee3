/*
 * Gives the caller a compute constant buffer handle before the real buffer need exist. Each handle
 * points to a heap box: creation allocates it and the real handle is stored in it later, by this
 * client in the direct path. Update and destroy go through the same box, and destruction ends its
 * life. Kernel resolving is the exception to fire-and-forget recording, since its result goes back
 * into the caller's object and so may need a wait. Here m_Serialize chooses between recording and
 * calling m_Real.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

// Compute constant buffers (the caller holds boxes that carry the real handle and the size asked for) and
// the kernel resources of compute programs.

namespace
{
ThreadedComputeConstantBuffer* Box(const ConstantBufferHandle& handle)
{
    return static_cast<ThreadedComputeConstantBuffer*>(handle.object);
}

// The real handles are gathered into fixed arrays of this many entries, on both sides of the stream.
bool RefusesCount(const char* operation, unsigned count)
{
    // A count equal to the limit still passes. True means the caller must return at once, before
    // it indexes its fixed stack arrays, which a larger count would overrun.
    if (count <= static_cast<unsigned>(GfxDeviceWorker::kMaxComputeEntries))
        return false;
    LogReport(kLogModeError, 0, "%s: %u constant buffers, at most %d are supported", operation, count,
              GfxDeviceWorker::kMaxComputeEntries);
    return true;
}
} // namespace

// Fills out with new boxes, so the handles are usable in later commands as soon as this returns. A
// refused count leaves out untouched.
void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* out)
{
    if (RefusesCount("CreateComputeConstantBuffers", count))
        return;
    ThreadedComputeConstantBuffer* boxes[GfxDeviceWorker::kMaxComputeEntries];
    for (unsigned i = 0; i < count; ++i)
    {
        boxes[i] = PLIMO_NEW(ThreadedComputeConstantBuffer, kMemGfxThread)();
        // The size is known now, so it is set on this side in both paths; only the real handle has
        // to come later.
        boxes[i]->size = static_cast<int32_t>(sizes[i]);
        out[i].object = boxes[i];
    }
    if (m_Serialize)
    {
        GfxCommandWriter writer = Out();
        GfxCommandWrite::CreateComputeConstantBuffers(writer, static_cast<int>(count), boxes);
        return;
    }
    if (m_Real == nullptr)
        return;
    ConstantBufferHandle reals[GfxDeviceWorker::kMaxComputeEntries];
    m_Real->CreateComputeConstantBuffers(count, sizes, reals);
    // Results match by index: reals[i] belongs to the box that out[i] already points to.
    for (unsigned i = 0; i < count; ++i)
        boxes[i]->real = reals[i];
}

// Takes the boxes out of the caller's array and clears each handle, so the caller can't reach a
// box that is about to be freed.
void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers)
{
    if (RefusesCount("DestroyComputeConstantBuffers", count))
        return;
    ThreadedComputeConstantBuffer* boxes[GfxDeviceWorker::kMaxComputeEntries];
    for (unsigned i = 0; i < count; ++i)
    {
        boxes[i] = Box(buffers[i]);
        buffers[i].object = nullptr;
    }
    if (m_Serialize)
    {
        // The worker frees the boxes.
        GfxCommandWriter writer = Out();
        GfxCommandWrite::DestroyComputeConstantBuffers(writer, static_cast<int>(count), boxes);
        return;
    }
    // The real handle is copied out before its box is deleted, because the real device is called
    // only after the loop. An empty handle passes on a default one, which keeps the indices
    // aligned. The boxes are freed even when there is no real device.
    ConstantBufferHandle reals[GfxDeviceWorker::kMaxComputeEntries];
    for (unsigned i = 0; i < count; ++i)
    {
        reals[i] = boxes[i] != nullptr ? boxes[i]->real : ConstantBufferHandle();
        PLIMO_DELETE(boxes[i], kMemGfxThread);
    }
    if (m_Real != nullptr)
        m_Real->DestroyComputeConstantBuffers(count, reals);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                   const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                   const int* bindPoints)
{
    if (count == 0 || RefusesCount("UpdateComputeConstantBuffers", count))
        return;
    if (m_Serialize)
    {
        ThreadedComputeConstantBuffer* boxes[GfxDeviceWorker::kMaxComputeEntries];
        // Ends up as the furthest end of the ranges, not their sum, because offsets may leave
        // gaps. With offsets 0 and 256 and sizes 64 and 128, the ends are 64 and 384, so dataSize
        // is 384, though the sizes add up to 192.
        size_t dataSize = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            boxes[i] = Box(buffers[i]);
            // The data block spans every buffer's range.
            if (offsets[i] + sizes[i] > dataSize)
                dataSize = offsets[i] + sizes[i];
        }
        GfxCommandWriter writer = Out();
        GfxCommandWrite::UpdateComputeConstantBuffers(writer, static_cast<int>(count), boxes, dirtyMask, data,
                                                      dataSize, sizes, offsets, bindPoints);
        writer.Submit();
        return;
    }
    if (m_Real == nullptr)
        return;
    // The direct path needs no data size: the real device reads data through the same sizes and
    // offsets during the call. Empty handles become default ones so that each entry keeps its
    // place beside its size, offset and bind point.
    ConstantBufferHandle reals[GfxDeviceWorker::kMaxComputeEntries];
    for (unsigned i = 0; i < count; ++i)
        reals[i] = Box(buffers[i]) != nullptr ? Box(buffers[i])->real : ConstantBufferHandle();
    m_Real->UpdateComputeConstantBuffers(count, reals, dirtyMask, data, sizes, offsets, bindPoints);
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                     ComputeShaderCB* constantBuffers,
                                                     unsigned constantBufferCount, bool preResolved)
{
    if (!program.IsValid())
        return;
    // The program handle points to a cell that holds the real program. The direct path unwraps it
    // here, while the recorded command carries the cell itself.
    ThreadedComputeProgram* cell = static_cast<ThreadedComputeProgram*>(program.object);
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->ResolveComputeProgramResources(cell->program, kernel, constantBuffers, constantBufferCount,
                                                   preResolved);
        return;
    }
    GfxCommandWriter out = Out();
    // The command holds the address of the caller's kernel, not a copy. The wait below covers the
    // ordinary case; while recording there is none, so the kernel must stay alive until the list
    // is played.
    GfxCommandWrite::ResolveComputeProgramResources(out, cell, &kernel, constantBuffers, constantBufferCount,
                                                    preResolved);
    // The render thread fills the caller's kernel: the caller reads it next. A recorded list resolves when
    // it is played.
    if (!IsRecording())
        SubmitAndWait();
}

// Only reads the kernel, so no wait is needed, unlike resolving.
void GfxDeviceClient::UpdateComputeResources(const ComputeShaderKernel& kernel)
{
    RecordOrCall(
        m_Serialize, [&](GfxCommandWriter& out) { GfxCommandWrite::UpdateComputeResources(out, kernel); },
        [&](GfxDevice& real) { real.UpdateComputeResources(kernel); });
}
