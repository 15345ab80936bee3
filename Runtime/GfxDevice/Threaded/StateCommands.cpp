// State, transform, shader-input, geometry-job and shared-data commands: both sides of the encoding.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <atomic>
#include <cstring>

namespace GfxCommandWrite
{
// The four values travel as one fixed-size payload rather than as separate writes, so the worker
// reads them back with a single Record of the same type. A field added to the payload must also be
// filled here and passed on in the worker's Clear case.
void Clear(GfxCommandWriter& out, uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    GfxClearPayload clear{};
    clear.clearFlags = clearFlags;
    clear.color = color;
    clear.depth = depth;
    clear.stencil = stencil;
    out.Command(kGfxCmd_Clear);
    out.Record(clear);
}

namespace
{
// Only the address goes into the stream, not what it points at. The pointed-to object must
// therefore stay alive, and keep its place in memory, until the worker has executed the command.
void PointerCommand(GfxCommandWriter& out, GfxCommand id, const void* pointer)
{
    out.Command(id);
    out.Ptr(pointer);
}
} // namespace

// The record is sent by address because the worker both reads its description and stores the
// created deviceState back into it. A later SetBlendState names the same record, so it has to come
// after this command in the stream. The depth, stencil and raster versions work the same way.
void CreateBlendState(GfxCommandWriter& out, ThreadedBlendState* record)
{
    PointerCommand(out, kGfxCmd_CreateBlendState, record);
}
void CreateDepthState(GfxCommandWriter& out, ThreadedDepthState* record)
{
    PointerCommand(out, kGfxCmd_CreateDepthState, record);
}
void CreateStencilState(GfxCommandWriter& out, ThreadedStencilState* record)
{
    PointerCommand(out, kGfxCmd_CreateStencilState, record);
}
void CreateRasterState(GfxCommandWriter& out, ThreadedRasterState* record)
{
    PointerCommand(out, kGfxCmd_CreateRasterState, record);
}
// The caller picks the id, and the id alone tells the worker whether the matrix is the world, view
// or projection one. The full matrix is copied into the stream, so the caller's may change right
// after the call.
void SetMatrix(GfxCommandWriter& out, GfxCommand id, const Matrix4x4f& matrix)
{
    out.Command(id);
    out.Record(matrix);
}

// The count goes ahead of the entries because the reader needs it to work out how many bytes to
// take. The entries themselves are copied, so the caller's array need not outlive the call.
void SetTextures(GfxCommandWriter& out, ShaderType stage, int count, const GfxTextureParam* textures)
{
    out.Command(kGfxCmd_SetTextures);
    out.I32(stage);
    out.I32(count);
    out.Blob(textures, sizeof(GfxTextureParam) * count);
}

void SetShaderStageResources(GfxCommandWriter& out, ShaderType stage, int count, void* const* items)
{
    out.Command(kGfxCmd_SetShaderStageResources);
    out.I32(stage);
    // The count is written even when it is zero, since the reader decides from it whether any
    // pointers follow. Three items give 3 * 8 = 24 bytes at alignment 8, and the worker asks for
    // exactly the same size and alignment. The pointers are copied, but what they point at is not.
    out.I32(count);
    // count pointer units back to back: the first is 8-aligned and so are the rest.
    if (count > 0)
        std::memcpy(out.GetStream().GetWriteDataPointer(count * 8, 8), items, sizeof(void*) * count);
}

void SetTextureParams(GfxCommandWriter& out, TextureID texture, const GfxTextureParams& params)
{
    out.Command(kGfxCmd_SetTextureParams);
    out.U32(texture);
    out.Record(params);
}

void SetShaderPropertiesShared(GfxCommandWriter& out, SharedShaderProperties* sheet)
{
    PointerCommand(out, kGfxCmd_SetShaderPropertiesShared, sheet);
}

// Writes the payload first, then a size and the value bytes for each stage that has a program.
// Nothing marks the skipped stages: the worker repeats the same null test on the payload's program
// pointers. With programs in stages 0 and 1 only, the stream holds payload, size 0, bytes 0, size
// 1, bytes 1. Changing the test on one side alone would shift every later read.
void SetShaders(GfxCommandWriter& out, const GfxSetShadersPayload& programs, const uint8_t* const* values,
                const uint32_t* valueSizes)
{
    out.Command(kGfxCmd_SetShaders);
    out.Record(programs);
    for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        if (programs.programs[stage] == nullptr)
            continue;
        out.U32(valueSizes[stage]);
        out.Blob(values[stage], valueSizes[stage]);
    }
}

void SetShaderPropertiesCopied(GfxCommandWriter& out, const ShaderPropertySheet& sheet)
{
    // The sheet is flattened straight into the reserved stream space without a temporary buffer.
    // It must not change between GetFlatSize and WriteFlat, as the space reserved and the size
    // sent to the reader both come from this one value.
    const size_t size = sheet.GetFlatSize();
    out.Command(kGfxCmd_SetShaderPropertiesCopied);
    out.U64(size);
    sheet.WriteFlat(out.GetStream().GetWriteDataPointer(static_cast<int>(size), 4));
}

void DestroySubProgram(GfxCommandWriter& out, ShaderLab::SubProgram* subProgram)
{
    PointerCommand(out, kGfxCmd_DestroySubProgram, subProgram);
}

// Null data is a valid request and differs from an empty one: the size is still sent, with hasData
// at 0 and no bytes behind the payload. For null data and size 256, the worker calls the device
// with 256 and a null pointer. The flag is what stops the reader from taking 256 bytes that were
// never written.
void UpdateConstantBuffer(GfxCommandWriter& out, int bufferId, size_t size, const void* data)
{
    GfxUpdateConstantBufferPayload update{};
    update.bufferId = static_cast<uint32_t>(bufferId);
    update.size = size;
    update.hasData = data != nullptr ? 1 : 0;
    out.Command(kGfxCmd_UpdateConstantBuffer);
    out.Record(update);
    if (data != nullptr)
        out.Blob(data, size);
}

void SetGlobalDepthBias(GfxCommandWriter& out, float bias, float slopeBias)
{
    out.Command(kGfxCmd_SetGlobalDepthBias);
    out.F32(bias);
    out.F32(slopeBias);
}

void SyncGeometryJob(GfxCommandWriter& out, uint32_t jobId)
{
    out.Command(kGfxCmd_SyncGeometryJob);
    out.U32(jobId);
}

// The instructions are copied into the stream, so the caller's array is free once this returns.
// The buffers they name are still the client's handles at this point; the worker swaps them for
// the real ones.
void ScheduleGeometryJobs(GfxCommandWriter& out, GeometryJobFunc func, const GeometryJobInstruction* jobs,
                          uint32_t count)
{
    out.Command(kGfxCmd_ScheduleGeometryJobs);
    out.Ptr(reinterpret_cast<const void*>(func));
    out.I32(static_cast<int32_t>(count));
    if (count > 0)
        std::memcpy(out.GetStream().GetWriteDataPointer(kGeometryJobInstructionSize * count, 8), jobs,
                    kGeometryJobInstructionSize * count);
}

// The three functions and the job block go as addresses, while the chunk handle is recorded by
// value. The block must stay valid until the job system is done with it. The field order here is
// the contract with the worker, which reads the same types in the same sequence.
void ScheduleDynamicVBOGeometryJobs(GfxCommandWriter& out, GeometryJobForEachFunc jobFunc,
                                    GeometryJobCleanupFunc cleanup, GeometryJobFenceFunc onScheduled,
                                    void* jobBlock, uint32_t count, GfxPrimitiveType topology,
                                    const DynamicVBOChunkHandle& chunk)
{
    out.Command(kGfxCmd_ScheduleDynamicVBOGeometryJobs);
    out.U64(reinterpret_cast<uintptr_t>(jobFunc));
    out.U64(reinterpret_cast<uintptr_t>(cleanup));
    out.U64(reinterpret_cast<uintptr_t>(onScheduled));
    out.I32(static_cast<int32_t>(count));
    out.Ptr(jobBlock);
    out.I32(topology);
    out.Record(chunk);
}

void BeginDynamicBatch(GfxCommandWriter& out, const GfxBeginDynamicBatchPayload& batch)
{
    out.Command(kGfxCmd_BeginDynamicBatch);
    out.Record(batch);
}

// Matrix, streams and ranges all sit in this one payload. The worker reads it in place instead of
// copying it out, so its layout is used directly on the render thread.
void AddToDynamicBatch(GfxCommandWriter& out, const GfxAddToDynamicBatchPayload& item)
{
    out.Command(kGfxCmd_AddToDynamicBatch);
    out.Record(item);
}

void EndDynamicBatch(GfxCommandWriter& out, uint32_t transformType)
{
    out.Command(kGfxCmd_EndDynamicBatch);
    out.U32(transformType);
}

// Queues the release instead of doing it at once. The reference is dropped only when the worker
// gets this far in the stream, so commands written earlier can still use the data. The id must be
// one of the two shared-data release commands for the worker to read it this way.
void ReleaseSharedData(GfxCommandWriter& out, GfxCommand id, ThreadSharedData* data)
{
    PointerCommand(out, id, data);
}

void ReleaseAsyncCommandArg(GfxCommandWriter& out, GfxDeviceAsyncCommand::Arg* arg)
{
    PointerCommand(out, kGfxCmd_ReleaseAsyncCommandArg, arg);
}
} // namespace GfxCommandWrite

namespace
{
// Takes an address from the stream and returns the object it names. It is not the same as
// in.Record, which takes the bytes of a value out of the stream itself.
template <typename Record>
Record* ReadRecord(GfxCommandReader& in)
{
    return in.Ptr<Record>();
}

// Gives up one reference. fetch_sub returns the count before the subtraction, so 1 means this was
// the last holder: going from 2 to 1 returns 2 and frees nothing. The acquire-release order makes
// the other holders' writes visible before the memory goes. The sheet must not be touched after
// this call.
void DropSharedProperties(SharedShaderProperties* sheet)
{
    if (sheet->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeWithLabel(sheet, sheet->memLabel);
}

// Counts like DropSharedProperties, but the last holder deletes a typed object instead of handing
// back a plain block of memory. The label is taken from the object being deleted.
void DropAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg)
{
    if (arg->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        PLIMO_DELETE(arg, arg->memLabel);
}
} // namespace

// The commands that are one device call on what they carry, most of a frame's, have a switch of their
// own: the records and payloads of the others need a stack frame that these do without.
bool GfxDeviceWorker::ExecuteStateCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_InvalidateCachedState:
        device.InvalidateCachedState();
        return true;
    case kGfxCmd_SetRendererLevel:
        device.SetRendererLevel(static_cast<int>(in.U32()));
        return true;
    case kGfxCmd_SetUserBackfaceMode:
        device.SetUserBackfaceMode(in.Bool());
        return true;
    case kGfxCmd_SetForceCullMode:
        device.SetForceCullMode(static_cast<int>(in.U32()));
        return true;
    case kGfxCmd_SetInvertProjectionY:
        device.SetInvertProjectionY(in.Bool());
        return true;
    case kGfxCmd_BlendBarrier:
        device.BlendBarrier();
        return true;
    case kGfxCmd_SetBlendState:
        // The stream holds the client's record, not the device's state. deviceState was stored
        // there by the matching create command, which must have run earlier in the stream.
        device.SetBlendState(ReadRecord<ThreadedBlendState>(in)->deviceState);
        return true;
    case kGfxCmd_SetDepthState:
        device.SetDepthState(ReadRecord<ThreadedDepthState>(in)->deviceState);
        return true;
    case kGfxCmd_SetRasterState:
        device.SetRasterState(ReadRecord<ThreadedRasterState>(in)->deviceState);
        return true;
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(in.Bool());
        return true;
    case kGfxCmd_SetWorldMatrix:
        device.SetWorldMatrix(in.Record<Matrix4x4f>());
        return true;
    case kGfxCmd_SetViewMatrix:
        device.SetViewMatrix(in.Record<Matrix4x4f>());
        return true;
    case kGfxCmd_SetProjectionMatrix:
        device.SetProjectionMatrix(in.Record<Matrix4x4f>());
        return true;
    case kGfxCmd_UpdateViewProjectionMatrix:
        device.UpdateViewProjectionMatrix();
        return true;
    case kGfxCmd_SetInvertWinding:
        // This flag is read with B8 where the other flags in this switch use Bool. The read has to
        // match the call that wrote the command, so the two are not interchangeable here.
        device.SetInvertWinding(in.B8() != 0);
        return true;
    case kGfxCmd_SetViewport:
        device.SetViewport(in.Record<RectInt>());
        return true;
    case kGfxCmd_SetScissorRect:
        device.SetScissorRect(in.Record<RectInt>());
        return true;
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        return true;
    case kGfxCmd_DestroySubProgram:
        device.DestroySubProgram(in.Ptr<ShaderLab::SubProgram>());
        return true;
    case kGfxCmd_SetWireframe:
        device.SetWireframe(in.Bool());
        return true;
    case kGfxCmd_SyncGeometryJob:
        device.SyncGeometryJob(in.U32());
        return true;
    case kGfxCmd_AddSetPassCallStat:
        device.AddSetPassCallStat();
        return true;
    default:
        // Ids without a case above are passed on with the reader untouched, so the second switch
        // starts at the command's first operand. Its result is returned as is, and false means
        // that neither switch knows the id.
        return ExecuteStateRecordCommand(id, in);
    }
}

bool GfxDeviceWorker::ExecuteStateRecordCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_Clear:
    {
        const GfxClearPayload clear = in.Record<GfxClearPayload>();
        device.Clear(clear.clearFlags, clear.color, clear.depth, clear.stencil);
        // Release follows the device call in every case that uses it, because it lets the writer
        // reuse the space just read. A pointer into the stream must not be used after it.
        in.Release();
        return true;
    }
    case kGfxCmd_CreateBlendState:
    {
        ThreadedBlendState* record = ReadRecord<ThreadedBlendState>(in);
        // The result goes into the client's record, which is how later set commands find the
        // device's state. Nothing is sent back through the stream.
        record->deviceState = device.CreateBlendState(record->description);
        in.Release();
        return true;
    }
    case kGfxCmd_CreateDepthState:
    {
        ThreadedDepthState* record = ReadRecord<ThreadedDepthState>(in);
        record->deviceState = device.CreateDepthState(record->description);
        in.Release();
        return true;
    }
    case kGfxCmd_CreateStencilState:
    {
        ThreadedStencilState* record = ReadRecord<ThreadedStencilState>(in);
        record->deviceState = device.CreateStencilState(record->description);
        in.Release();
        return true;
    }
    case kGfxCmd_CreateRasterState:
    {
        ThreadedRasterState* record = ReadRecord<ThreadedRasterState>(in);
        record->deviceState = device.CreateRasterState(record->description);
        in.Release();
        return true;
    }
    case kGfxCmd_SetStencilState:
    {
        const ThreadedStencilState* record = ReadRecord<ThreadedStencilState>(in);
        // The record pointer was written before the reference value, so it is read first, in a
        // statement of its own. Only one stream read is left inside this call.
        device.SetStencilState(record->deviceState, static_cast<int>(in.U32()));
        return true;
    }
    case kGfxCmd_SetTextures:
    {
        const ShaderType stage = static_cast<ShaderType>(in.I32());
        const int32_t count = in.I32();
        // The entries are not copied out: the device gets a pointer straight into the stream, good
        // only until the space is released.
        const void* entries = in.Blob(sizeof(GfxTextureParam) * count);
        device.SetTextures(stage, count, static_cast<const GfxTextureParam*>(entries));
        return true;
    }
    case kGfxCmd_SetShaderStageResources:
    {
        const ShaderType stage = static_cast<ShaderType>(in.I32());
        const int32_t count = in.I32();
        // Mirrors the writer, which reserves nothing for a count of zero. The device then receives
        // a null array together with that count.
        const void* items = count > 0 ? in.GetStream().GetReadDataPointer(count * 8, 8) : nullptr;
        device.SetShaderStageResources(stage, count, static_cast<void* const*>(items));
        return true;
    }
    case kGfxCmd_SetTextureParams:
    {
        const TextureID texture = in.U32();
        device.SetTextureParams(texture, in.Record<GfxTextureParams>());
        in.Release();
        return true;
    }
    case kGfxCmd_SetShaderPropertiesShared:
    {
        SharedShaderProperties* sheet = in.Ptr<SharedShaderProperties>();
        device.SetShaderPropertiesShared(*sheet);
        // The command carries a reference of its own, which keeps the sheet alive until here. It
        // is dropped after the device call because this may free the sheet.
        DropSharedProperties(sheet);
        return true;
    }
    case kGfxCmd_SetShaders:
    {
        const GfxSetShadersPayload programs = in.Record<GfxSetShadersPayload>();
        // Starts with every entry null, so a stage without a program, or one whose value size is
        // 0, reaches the device as a null pointer.
        const uint8_t* values[kGfxShaderStageCount] = {};
        for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
        {
            if (programs.programs[stage] == nullptr)
                continue;
            const uint32_t size = in.U32();
            values[stage] = size != 0 ? in.Blob(size) : nullptr;
        }
        // All values have been read by now, whether or not the device offers a threadable
        // interface. Without one the programs are not set, but the reader still stands at the next
        // command and the matrix flags are cleared all the same.
        if (GfxThreadableDevice* threadable = device.GetThreadableDevice())
            threadable->SetShadersThreadable(programs.programs, programs.parameters, values);
        device.ClearMatrixChangeFlags();
        return true;
    }
    case kGfxCmd_SetShaderPropertiesCopied:
    {
        const uint64_t size = in.U64();
        // The bytes are taken from the stream before they are parsed. If ReadFlat turns them down,
        // the device call is skipped and the next command is still read from the right place.
        const void* flat = in.Blob(size);
        ShaderPropertySheet sheet(kMemGfxThread);
        if (flat != nullptr && sheet.ReadFlat(flat, size))
            device.SetShaderPropertiesCopied(sheet);
        return true;
    }
    case kGfxCmd_UpdateConstantBuffer:
    {
        const GfxUpdateConstantBufferPayload update = in.Record<GfxUpdateConstantBufferPayload>();
        // Tests the flag and not the size, because the size is also set when no bytes follow. The
        // pointer may lie in the stream, so Release waits until the device call is over.
        const uint8_t* data = update.hasData != 0 ? in.Blob(update.size) : nullptr;
        device.UpdateConstantBuffer(static_cast<int>(update.bufferId), update.size, data);
        in.Release();
        return true;
    }
    case kGfxCmd_SetGlobalDepthBias:
    {
        // Read into a local first because C++ leaves the order in which arguments are evaluated
        // open. With both reads inside the call, bias and slope bias could change places.
        const float bias = in.F32();
        device.SetGlobalDepthBias(bias, in.F32());
        in.Release();
        return true;
    }
    case kGfxCmd_SyncAllGeometryJobs:
        device.SyncAllGeometryJobs();
        in.Release();
        return true;
    case kGfxCmd_ScheduleGeometryJobs:
    {
        const GeometryJobFunc func = reinterpret_cast<GeometryJobFunc>(in.Ptr<void>());
        const int32_t count = in.I32();
        const void* jobs =
            count > 0 ? in.GetStream().GetReadDataPointer(kGeometryJobInstructionSize * count, 8) : nullptr;
        // The instructions name the client's buffers: the device maps the render thread's.
        m_GeometryJobs.resize_uninitialized(count > 0 ? size_t(count) : 0);
        // Copied out because the handles are about to be replaced; the bytes in the stream stay as
        // they were written.
        if (count > 0)
            std::memcpy(m_GeometryJobs.data(), jobs, kGeometryJobInstructionSize * count);
        for (GeometryJobInstruction& job : m_GeometryJobs)
        {
            // Null means that the instruction has no such buffer and stays null. Any other handle
            // is followed to the real buffer behind it.
            job.vertexBuffer = job.vertexBuffer != nullptr ? BufferHandle(job.vertexBuffer)->real : nullptr;
            job.indexBuffer = job.indexBuffer != nullptr ? BufferHandle(job.indexBuffer)->real : nullptr;
        }
        device.ScheduleGeometryJobs(func, m_GeometryJobs.data(), static_cast<uint32_t>(m_GeometryJobs.size()));
        in.Release();
        return true;
    }
    case kGfxCmd_ScheduleDynamicVBOGeometryJobs:
    {
        // Each operand gets a statement of its own, which fixes the read order to that of the
        // writer: three functions, count, block, topology, chunk.
        const GeometryJobForEachFunc jobFunc = reinterpret_cast<GeometryJobForEachFunc>(in.U64());
        const GeometryJobCleanupFunc cleanup = reinterpret_cast<GeometryJobCleanupFunc>(in.U64());
        const GeometryJobFenceFunc onScheduled = reinterpret_cast<GeometryJobFenceFunc>(in.U64());
        const int32_t count = in.I32();
        void* jobBlock = in.Ptr<void>();
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(in.I32());
        const DynamicVBOChunkHandle chunk = in.Record<DynamicVBOChunkHandle>();
        // The device fills a chunk of its own; the main thread's handle later draws it.
        DynamicVBOChunkHandle real = chunk;
        device.ScheduleDynamicVBOGeometryJobs(jobFunc, cleanup, onScheduled, jobBlock,
                                              static_cast<uint32_t>(count), topology, &real);
        // Has to come after the device call, since until then real is just a copy of the client's
        // handle. The pair lets a later draw that names the client's chunk find the one the device
        // filled.
        RememberDynamicChunk(chunk, real);
        in.Release();
        return true;
    }
    case kGfxCmd_BeginDynamicBatch:
    {
        const GfxBeginDynamicBatchPayload batch = in.Record<GfxBeginDynamicBatchPayload>();
        device.BeginDynamicBatch(batch.channelMask, batch.vertexChannels, batch.stride,
                                 ResolveThreadedVertexDeclaration(device, batch.declaration),
                                 batch.vertexCount, batch.indexCount,
                                 static_cast<GfxPrimitiveType>(batch.topology));
        return true;
    }
    case kGfxCmd_AddToDynamicBatch:
    {
        // Points into the stream instead of copying the payload, so item is valid only up to the
        // Release below. The matrix is copied to a proper Matrix4x4f, while the streams are viewed
        // in place and must have the layout of VertexStreams.
        const GfxAddToDynamicBatchPayload* item = in.RecordInPlace<GfxAddToDynamicBatchPayload>();
        Matrix4x4f matrix;
        std::memcpy(&matrix, item->matrix, sizeof(matrix));
        device.AddToDynamicBatch(matrix, *reinterpret_cast<const VertexStreams*>(item->streams),
                                 item->firstVertex, item->vertexCount, item->indices, item->indexCount,
                                 item->transformType, item->channels);
        in.Release();
        return true;
    }
    case kGfxCmd_EndDynamicBatch:
        device.EndDynamicBatch(in.U32());
        in.Release();
        return true;
    case kGfxCmd_ReleaseSharedRenderData:
    case kGfxCmd_ReleaseSharedTextureData:
        // The render thread drops the reference itself; the device is not involved.
        if (ThreadSharedData* data = in.Ptr<ThreadSharedData>())
            data->Release();
        return true;
    case kGfxCmd_ReleaseAsyncCommandArg:
        // A null argument is accepted and ignored. The pointer is read either way, so the stream
        // moves on by the same amount.
        if (GfxDeviceAsyncCommand::Arg* arg = in.Ptr<GfxDeviceAsyncCommand::Arg>())
            DropAsyncCommandArg(arg);
        return true;
    default:
        // No case matched and nothing was read, so the caller can still offer the same id and
        // reader to another group of commands.
        return false;
    }
}
