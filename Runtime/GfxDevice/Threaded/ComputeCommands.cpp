// Compute commands: both sides of the encoding. Compute data is streamed outside display lists and
// inline inside them, like every other block. Entry arrays are gathered into local arrays of
// kMaxComputeEntries: a longer one is reported and its entries skipped, so the stream stays aligned,
// and the device is not called.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

namespace GfxCommandWrite
{
// The size goes ahead of the block because the reader has to pass it to Streamed to fetch the
// data.
void SetComputeBufferData(GfxCommandWriter& out, ComputeBufferID buffer, const void* data, size_t size,
                          size_t offset)
{
    out.Command(kGfxCmd_SetComputeBufferData);
    out.I32(static_cast<int32_t>(buffer));
    out.U64(size);
    out.U64(offset);
    out.Streamed(data, size);
}

// Only the destination's address travels. The memory must stay valid until the render thread has
// filled it and signalled m_DoneSemaphore.
void GetComputeBufferData(GfxCommandWriter& out, ComputeBufferID buffer, void* destination, size_t size,
                          size_t offset)
{
    out.Command(kGfxCmd_GetComputeBufferData);
    out.I32(static_cast<int32_t>(buffer));
    out.U64(size);
    out.U64(offset);
    out.Ptr(destination);
}

// Shared encoding for commands that consist of an id and two 32-bit values. What the values mean
// is settled by the matching case in ExecuteComputeCommand, so the caller must pass them in the
// order that case reads them.
void TwoValues(GfxCommandWriter& out, GfxCommand id, uint32_t a, uint32_t b)
{
    out.Command(id);
    out.U32(a);
    out.U32(b);
}

// As TwoValues, with a third word. CopyComputeBufferCount, for example, is read as source,
// destination, then offset argument.
void ThreeValues(GfxCommandWriter& out, GfxCommand id, uint32_t a, uint32_t b, uint32_t c)
{
    out.Command(id);
    out.U32(a);
    out.U32(b);
    out.U32(c);
}

// The cell stands in for the program until the render thread has created it and stored the handle
// there, so later commands can name the cell at once.
void CreateComputeProgram(GfxCommandWriter& out, ThreadedComputeProgram* cell, const uint8_t* code,
                          size_t codeSize)
{
    out.Command(kGfxCmd_CreateComputeProgram);
    out.Ptr(cell);
    out.U64(codeSize);
    out.Streamed(code, codeSize);
}

// For commands whose whole payload is the cell, such as beginning a compute pass or destroying a
// program. After a destroy command the cell belongs to the render thread, which deletes it.
void ComputeProgramCommand(GfxCommandWriter& out, GfxCommand id, ThreadedComputeProgram* cell)
{
    out.Command(id);
    out.Ptr(cell);
}

// Sends the addresses of the kernel and constant buffers, not their contents. Both must stay alive
// and untouched by the caller until the render thread signals m_DoneSemaphore.
void ResolveComputeProgramResources(GfxCommandWriter& out, ThreadedComputeProgram* cell,
                                    ComputeShaderKernel* kernel, ComputeShaderCB* constantBuffers,
                                    unsigned constantBufferCount, bool preResolved)
{
    GfxResolveComputeResourcesPayload resolve{};
    resolve.program = cell;
    resolve.kernel = kernel;
    resolve.constantBuffers = constantBuffers;
    resolve.constantBufferCount = constantBufferCount;
    resolve.preResolved = preResolved ? 1 : 0;
    out.Command(kGfxCmd_ResolveComputeProgramResources);
    out.Record(resolve);
}

namespace
{
// Create and destroy share this layout: the count, then one handle pointer per buffer. The reader
// relies on it to step over a refused list pointer by pointer.
void ConstantBufferList(GfxCommandWriter& out, GfxCommand id, int count,
                        ThreadedComputeConstantBuffer* const* buffers)
{
    out.Command(id);
    out.I32(count);
    for (int i = 0; i < count; ++i)
        out.Ptr(buffers[i]);
}

// Writes a count, then for each resource its name, its bind point and one or two bound values.
// first and second run parallel to declared and need at least as many elements. The number of
// words per entry must agree with kResourceGroupWords.
void ResourceGroup(GfxCommandWriter& out, const dynamic_array<ComputeShaderResource>& declared,
                   const int32_t* first, const int32_t* second)
{
    out.I32(static_cast<int32_t>(declared.size()));
    for (size_t i = 0; i < declared.size(); ++i)
    {
        out.I32(declared[i].nameId);
        out.I32(declared[i].bindPoint);
        out.I32(first[i]);
        if (second != nullptr)
            out.I32(second[i]);
    }
}
} // namespace

void CreateComputeConstantBuffers(GfxCommandWriter& out, int count,
                                  ThreadedComputeConstantBuffer* const* buffers)
{
    ConstantBufferList(out, kGfxCmd_CreateComputeConstantBuffers, count, buffers);
}

void DestroyComputeConstantBuffers(GfxCommandWriter& out, int count,
                                   ThreadedComputeConstantBuffer* const* buffers)
{
    ConstantBufferList(out, kGfxCmd_DestroyComputeConstantBuffers, count, buffers);
}

// Each buffer's handle, size, offset and bind point are interleaved, and the data of all buffers
// follows as one block. dirtyMask is passed through unchanged; entries are sent for all count
// buffers whatever its bits are.
void UpdateComputeConstantBuffers(GfxCommandWriter& out, int count,
                                  ThreadedComputeConstantBuffer* const* buffers, uint32_t dirtyMask,
                                  const uint8_t* data, size_t dataSize, const uint32_t* sizes,
                                  const uint32_t* offsets, const int* bindPoints)
{
    out.Command(kGfxCmd_UpdateComputeConstantBuffers);
    out.I32(count);
    out.U32(dirtyMask);
    for (int i = 0; i < count; ++i)
    {
        out.Ptr(buffers[i]);
        out.I32(static_cast<int32_t>(sizes[i]));
        out.I32(static_cast<int32_t>(offsets[i]));
        out.I32(bindPoints[i]);
    }
    out.U64(dataSize);
    out.Streamed(data, dataSize);
}

void UpdateComputeResources(GfxCommandWriter& out, const ComputeShaderKernel& kernel)
{
    const ComputeKernelBindings& b = kernel.bindings;
    out.Command(kGfxCmd_UpdateComputeResources);
    // The four groups have no tags, so the reader knows them by position alone. Two textures, one
    // sampler and nothing else take 9 + 4 + 1 + 1 = 15 words: each group has a count word, a
    // texture takes four words and a sampler three.
    ResourceGroup(out, kernel.textures, reinterpret_cast<const int32_t*>(b.textureIds.data()),
                  b.textureMips.data());
    // Samplers and buffers have no mip level, so a null second array leaves out the fourth word.
    ResourceGroup(out, kernel.samplers, reinterpret_cast<const int32_t*>(b.samplers.data()), nullptr);
    ResourceGroup(out, kernel.buffers, reinterpret_cast<const int32_t*>(b.buffers.data()), nullptr);
    ResourceGroup(out, kernel.randomWriteTargets,
                  reinterpret_cast<const int32_t*>(b.randomWriteTargets.data()), b.randomWriteMips.data());
}

void DispatchComputeProgram(GfxCommandWriter& out, GfxCommand id, ThreadedComputeProgram* cell, uint32_t a,
                            uint32_t b, uint32_t c)
{
    out.Command(id);
    out.Ptr(cell);
    out.U32(a);
    out.U32(b);
    // The indirect form has just two values, the argument buffer and its offset. Sending c there
    // as well would leave a word that its reader does not take, and the next command would start
    // in the wrong place.
    if (id == kGfxCmd_DispatchComputeProgram)
        out.U32(c);
}

void DrawIndexedNullGeometry(GfxCommandWriter& out, GfxPrimitiveType topology, ThreadedBuffer* indexBuffer,
                             int indexCount, int instanceCount, int baseVertex)
{
    out.Command(kGfxCmd_DrawIndexedNullGeometry);
    out.I32(topology);
    out.Ptr(indexBuffer);
    out.I32(indexCount);
    out.I32(instanceCount);
    // A negative base vertex survives the trip as raw bits: -1 is sent as 0xFFFFFFFF and cast back
    // to -1 by the reader.
    out.U32(static_cast<uint32_t>(baseVertex));
}

void DrawIndexedNullGeometryIndirect(GfxCommandWriter& out, GfxPrimitiveType topology,
                                     ThreadedBuffer* indexBuffer, ComputeBufferID args, uint32_t offset)
{
    out.Command(kGfxCmd_DrawIndexedNullGeometryIndirect);
    out.I32(topology);
    out.Ptr(indexBuffer);
    out.I32(static_cast<int32_t>(args));
    out.U32(offset);
}
} // namespace GfxCommandWrite

namespace
{
// Reads the handle out of the cell at execution time, after earlier commands in the stream have
// filled it. A null cell becomes a default handle, which lets callers pass no program.
ComputeProgramHandle ProgramOf(const ThreadedComputeProgram* cell)
{
    return cell != nullptr ? cell->program : ComputeProgramHandle();
}

// A null index buffer is passed on to the device as null instead of being dereferenced.
GfxBuffer* RealIndexBuffer(ThreadedBuffer* handle)
{
    return handle != nullptr ? handle->real : nullptr;
}

// Words per entry of each resource group: name, bind point, then the bound values.
const int kResourceGroupWords[4] = {4, 3, 3, 4};

// Reads and drops the entries of a refused group: a count of n textures drops 4 * n words, the
// same number the writer sent.
void SkipResourceGroup(GfxCommandReader& in, int32_t count, int words)
{
    for (int32_t i = 0; i < count * words; ++i)
        in.I32();
}
} // namespace

// Rebuilds the kernel's resource lists in m_ComputeKernel, a member reused from one command to the
// next, and hands it to the device. The groups must be read in the order in which
// UpdateComputeResources wrote them.
void GfxDeviceWorker::ReadComputeResources(GfxCommandReader& in)
{
    ComputeShaderKernel& k = m_ComputeKernel;
    ComputeKernelBindings& b = k.bindings;
    dynamic_array<ComputeShaderResource>* declared[4] = {&k.textures, &k.samplers, &k.buffers,
                                                         &k.randomWriteTargets};
    bool refused = false;
    for (int group = 0; group < 4; ++group)
    {
        const int32_t count = in.I32();
        // A refused group does not end the loop: the groups behind it still have to be read to
        // reach the end of the command. Its arrays keep their earlier contents, which is why the
        // device call is left out at the end.
        if (RefuseComputeCount(kGfxCmd_UpdateComputeResources, count))
        {
            SkipResourceGroup(in, count, kResourceGroupWords[group]);
            refused = true;
            continue;
        }
        // The elements start uninitialized, which is fine because the loop below assigns each of
        // them. The binding arrays get the same length as the declared list, so one index serves
        // both.
        declared[group]->resize_uninitialized(count);
        if (group == 0)
        {
            b.textureIds.resize_uninitialized(count);
            b.textureMips.resize_uninitialized(count);
        }
        else if (group == 1)
            b.samplers.resize_uninitialized(count);
        else if (group == 2)
            b.buffers.resize_uninitialized(count);
        else
        {
            b.randomWriteTargets.resize_uninitialized(count);
            b.randomWriteMips.resize_uninitialized(count);
        }
        for (int32_t i = 0; i < count; ++i)
        {
            (*declared[group])[i].nameId = in.I32();
            (*declared[group])[i].bindPoint = in.I32();
            // Every group has this third word; only textures and random write targets have a mip
            // level after it.
            const uint32_t value = in.U32();
            if (group == 0)
            {
                b.textureIds[i] = value;
                b.textureMips[i] = in.I32();
            }
            else if (group == 1)
                b.samplers[i] = value;
            else if (group == 2)
                b.buffers[i] = value;
            else
            {
                b.randomWriteTargets[i] = value;
                b.randomWriteMips[i] = in.I32();
            }
        }
    }
    // One refused group holds back the whole update, since the kernel would otherwise mix new
    // lists with old ones.
    if (!refused)
        m_Device->UpdateComputeResources(k);
}

// Each case reads its fields in exactly the order and width in which they were written, since the
// stream does not describe itself. Returns false only for an id that is not handled here.
bool GfxDeviceWorker::ExecuteComputeCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_SetComputeBufferData:
    {
        const ComputeBufferID buffer = static_cast<ComputeBufferID>(in.I32());
        const uint64_t size = in.U64();
        const uint64_t offset = in.U64();
        const uint8_t* data = in.Streamed(size);
        device.SetComputeBufferData(buffer, data, size, static_cast<uint32_t>(offset));
        return true;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        const ComputeBufferID buffer = static_cast<ComputeBufferID>(in.I32());
        const uint64_t size = in.U64();
        const uint64_t offset = in.U64();
        void* destination = in.Ptr<void>();
        device.GetComputeBufferData(buffer, destination, size, static_cast<uint32_t>(offset));
        // The destination is filled before the signal, so a thread that wakes on the semaphore
        // finds the data in place.
        in.Release();
        m_DoneSemaphore.Signal();
        return true;
    }
    case kGfxCmd_SetComputeBufferCounterValue:
    {
        // The first value goes into a local because C++ does not fix the order in which call
        // arguments are evaluated. With two reads inside one call, the values could arrive
        // swapped; the cases below keep to one read per call for the same reason.
        const ComputeBufferID buffer = in.U32();
        device.SetComputeBufferCounterValue(buffer, in.U32());
        return true;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        const ComputeBufferID source = in.U32();
        const ComputeBufferID destination = in.U32();
        device.CopyComputeBufferCount(source, destination, in.U32());
        return true;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        const int index = in.I32();
        device.SetRandomWriteTargetTexture(index, in.U32());
        return true;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        const int index = in.I32();
        device.SetRandomWriteTargetBuffer(index, in.U32());
        return true;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        return true;
    case kGfxCmd_CreateComputeProgram:
    {
        ThreadedComputeProgram* cell = in.Ptr<ThreadedComputeProgram>();
        const uint64_t codeSize = in.U64();
        const uint8_t* code = in.Streamed(codeSize);
        // Cells named by later commands resolve to this handle through ProgramOf.
        cell->program = device.CreateComputeProgram(code, codeSize);
        return true;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        ThreadedComputeProgram* cell = in.Ptr<ThreadedComputeProgram>();
        // The program goes first, because its handle is stored in the cell that is deleted next.
        device.DestroyComputeProgram(cell->program);
        PLIMO_DELETE(cell, kMemGfxThread);
        return true;
    }
    case kGfxCmd_ResolveComputeProgramResources:
    {
        const GfxResolveComputeResourcesPayload r = in.Record<GfxResolveComputeResourcesPayload>();
        device.ResolveComputeProgramResources(ProgramOf(static_cast<ThreadedComputeProgram*>(r.program)),
                                              *r.kernel, r.constantBuffers, r.constantBufferCount,
                                              r.preResolved != 0);
        // Signalled once the device has returned, as the kernel and the constant buffers it worked
        // on belong to the calling side.
        m_DoneSemaphore.Signal();
        return true;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    {
        const int32_t count = in.I32();
        ThreadedComputeConstantBuffer* handles[kMaxComputeEntries];
        // The check comes before the loops that fill the fixed-size local arrays; a longer list
        // would write past their end.
        if (RefuseComputeCount(id, count))
        {
            // The pointers are read only to move past them. The handles are left as they were, so
            // their real buffers stay unset by this command.
            for (int32_t i = 0; i < count; ++i)
                in.Ptr<void>();
            in.Release();
            return true;
        }
        uint32_t sizes[kMaxComputeEntries];
        ConstantBufferHandle created[kMaxComputeEntries];
        for (int32_t i = 0; i < count; ++i)
        {
            handles[i] = in.Ptr<ThreadedComputeConstantBuffer>();
            // The size comes from the handle itself, so each handle must be non-null and have its
            // size set before the command is executed.
            sizes[i] = static_cast<uint32_t>(handles[i]->size);
        }
        device.CreateComputeConstantBuffers(static_cast<unsigned>(count), sizes, created);
        // The device returns its buffers in the order of sizes, so index i ties each new buffer to
        // its handle.
        for (int32_t i = 0; i < count; ++i)
            handles[i]->real = created[i];
        in.Release();
        return true;
    }
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        const int32_t count = in.I32();
        if (RefuseComputeCount(id, count))
        {
            for (int32_t i = 0; i < count; ++i)
                in.Ptr<void>();
            in.Release();
            return true;
        }
        ConstantBufferHandle reals[kMaxComputeEntries];
        for (int32_t i = 0; i < count; ++i)
        {
            ThreadedComputeConstantBuffer* handle = in.Ptr<ThreadedComputeConstantBuffer>();
            // The real handle is copied out before the wrapper is deleted on the next line; the
            // device then destroys all real buffers in one call. A null entry contributes a
            // default handle, which keeps the count unchanged.
            reals[i] = handle != nullptr ? handle->real : ConstantBufferHandle();
            PLIMO_DELETE(handle, kMemGfxThread);
        }
        device.DestroyComputeConstantBuffers(static_cast<unsigned>(count), reals);
        in.Release();
        return true;
    }
    case kGfxCmd_UpdateComputeConstantBuffers:
    {
        const int32_t count = in.I32();
        const uint32_t dirtyMask = in.U32();
        // The result is kept in a flag instead of returning at once, because the entries and the
        // data block behind them must be consumed in either case.
        const bool refused = RefuseComputeCount(id, count);
        ConstantBufferHandle reals[kMaxComputeEntries];
        uint32_t sizes[kMaxComputeEntries];
        uint32_t offsets[kMaxComputeEntries];
        int bindPoints[kMaxComputeEntries];
        for (int32_t i = 0; i < count; ++i)
        {
            ThreadedComputeConstantBuffer* handle = in.Ptr<ThreadedComputeConstantBuffer>();
            // Initializers in one declaration run from left to right, so these three reads follow
            // the written order of size, offset and bind point.
            const int32_t size = in.I32(), offset = in.I32(), bindPoint = in.I32();
            // Past this point the index is used on the local arrays, which a refused count would
            // overrun.
            if (refused)
                continue;
            reals[i] = handle != nullptr ? handle->real : ConstantBufferHandle();
            sizes[i] = static_cast<uint32_t>(size);
            offsets[i] = static_cast<uint32_t>(offset);
            bindPoints[i] = bindPoint;
        }
        const uint64_t dataSize = in.U64();
        // Fetched even when the command is refused, so that the stream ends up at the next
        // command.
        const uint8_t* data = in.Streamed(dataSize);
        if (!refused)
            device.UpdateComputeConstantBuffers(static_cast<unsigned>(count), reals, dirtyMask, data, sizes,
                                                offsets, bindPoints);
        // Released after the update, since the device call reads from the data pointer obtained
        // from the stream.
        in.Release();
        return true;
    }
    case kGfxCmd_BeginComputePass:
    {
        ComputeProgramHandle program = ProgramOf(in.Ptr<ThreadedComputeProgram>());
        device.BeginComputePass(program);
        return true;
    }
    case kGfxCmd_UpdateComputeResources:
        ReadComputeResources(in);
        in.Release();
        return true;
    case kGfxCmd_DispatchComputeProgram:
    {
        const ComputeProgramHandle program = ProgramOf(in.Ptr<ThreadedComputeProgram>());
        // Three values here, but two in the indirect case below, matching the test on the id in
        // the writer.
        const uint32_t x = in.U32(), y = in.U32(), z = in.U32();
        device.DispatchComputeProgram(program, x, y, z);
        return true;
    }
    case kGfxCmd_DispatchComputeProgramIndirect:
    {
        const ComputeProgramHandle program = ProgramOf(in.Ptr<ThreadedComputeProgram>());
        const ComputeBufferID args = in.U32();
        device.DispatchComputeProgramIndirect(program, args, in.U32());
        return true;
    }
    case kGfxCmd_DrawNullGeometry:
    {
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(in.I32());
        const int vertexCount = in.I32();
        // The last word is sent unsigned and cast back to a signed int for the device.
        device.DrawNullGeometry(topology, vertexCount, static_cast<int>(in.U32()));
        return true;
    }
    case kGfxCmd_DrawNullGeometryIndirect:
    {
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(in.I32());
        const ComputeBufferID args = in.U32();
        device.DrawNullGeometryIndirect(topology, args, in.U32());
        return true;
    }
    case kGfxCmd_DrawIndexedNullGeometry:
    {
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(in.I32());
        GfxBuffer* index = RealIndexBuffer(in.Ptr<ThreadedBuffer>());
        // Both counts are read before the call, which leaves the base vertex as the only read
        // among its arguments.
        const int indexCount = in.I32(), instanceCount = in.I32();
        device.DrawIndexedNullGeometry(topology, index, indexCount, instanceCount,
                                       static_cast<int>(in.U32()));
        return true;
    }
    case kGfxCmd_DrawIndexedNullGeometryIndirect:
    {
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(in.I32());
        GfxBuffer* index = RealIndexBuffer(in.Ptr<ThreadedBuffer>());
        const ComputeBufferID args = in.U32();
        device.DrawIndexedNullGeometryIndirect(topology, index, args, in.U32());
        return true;
    }
    // The stream has not been advanced here, so the command's payload is still unread when false
    // is returned.
    default:
        return false;
    }
}
