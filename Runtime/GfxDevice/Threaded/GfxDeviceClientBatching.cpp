/*
 * Every entry point picks its path by m_Threaded, and the two paths treat client-side objects
 * differently. The recorded path puts the arguments into the command as they are, while the direct
 * path first swaps buffer handles and vertex declarations for the real device's own objects, since
 * m_Real knows nothing of the client's wrappers. Dynamic batching is a sequence: BeginDynamicBatch
 * gives the layout and the sizes, AddToDynamicBatch supplies geometry, and EndDynamicBatch closes
 * it, so the calls must keep that order.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <cstring>

// Geometry jobs and the device's own dynamic batching: recorded for the render thread when threaded, else
// made at once on the real device. The ids of geometry jobs come from this client's pool; the real device
// syncs the job its table holds for an id. The sub-mesh description of a batch travels as the device's
// opaque 96-byte record, copied.

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc func, const GeometryJobInstruction* jobs,
                                           uint32_t count)
{
    if (m_Threaded)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::ScheduleGeometryJobs(out, func, jobs, count);
        out.Submit();
        return;
    }
    if (m_Real == nullptr)
        return;
    // The caller's array is const and holds client buffers, so the handles are swapped in a member
    // copy. The next direct call overwrites that copy, and its storage is reused between calls.
    m_RealGeometryJobs.assign(jobs, jobs + count);
    for (GeometryJobInstruction& job : m_RealGeometryJobs)
    {
        // A job may lack either buffer: null stays null here, because reading ->real through it
        // would crash.
        job.vertexBuffer = job.vertexBuffer != nullptr ? BufferHandle(job.vertexBuffer)->real : nullptr;
        job.indexBuffer = job.indexBuffer != nullptr ? BufferHandle(job.indexBuffer)->real : nullptr;
    }
    m_Real->ScheduleGeometryJobs(func, m_RealGeometryJobs.data(), count);
}

// Hands out the chunk that the jobs will fill. When threaded, the handle is made on this side
// before recording, so the caller has it on return without waiting for the render thread, and the
// same handle travels in the command. In the direct path the real device writes outChunk itself.
void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunc jobFunc,
                                                     GeometryJobCleanupFunc cleanup,
                                                     GeometryJobFenceFunc onScheduled, void* jobBlock,
                                                     uint32_t count, GfxPrimitiveType topology,
                                                     DynamicVBOChunkHandle* outChunk)
{
    if (m_Threaded)
    {
        *outChunk = GetDynamicVBO().NewChunkHandle();
        GfxCommandWriter out = Out();
        GfxCommandWrite::ScheduleDynamicVBOGeometryJobs(out, jobFunc, cleanup, onScheduled, jobBlock, count,
                                                        topology, *outChunk);
        out.Submit();
        return;
    }
    if (m_Real != nullptr)
        m_Real->ScheduleDynamicVBOGeometryJobs(jobFunc, cleanup, onScheduled, jobBlock, count, topology,
                                               outChunk);
    else if (cleanup != nullptr)
        cleanup(jobBlock); // Nothing will run the jobs: the block is the callee's to free.
}

// Opens a batch. The declaration is recorded as the client's pointer, and only the direct path
// resolves it here, against the real device. Unlike the add and end commands, this one is not
// submitted on its own.
void GfxDeviceClient::BeginDynamicBatch(uint32_t channelMask, uint32_t vertexChannels, uint32_t stride,
                                        VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                        GfxPrimitiveType topology)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxBeginDynamicBatchPayload batch{};
            batch.channelMask = channelMask;
            batch.vertexChannels = vertexChannels;
            batch.stride = stride;
            batch.declaration = declaration;
            batch.vertexCount = vertexCount;
            batch.indexCount = indexCount;
            batch.topology = static_cast<uint32_t>(topology);
            GfxCommandWrite::BeginDynamicBatch(out, batch);
        },
        [&](GfxDevice& real)
        {
            real.BeginDynamicBatch(channelMask, vertexChannels, stride,
                                   ResolveThreadedVertexDeclaration(real, declaration), vertexCount,
                                   indexCount, topology);
        });
}

// Adds one piece of geometry to the open batch. The matrix and the stream description are copied
// into the payload, so the caller's references need not outlive the recorded call.
void GfxDeviceClient::AddToDynamicBatch(const Matrix4x4f& matrix, const VertexStreams& streams,
                                        uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                        uint32_t indexCount, uint32_t transformType, uint32_t channels)
{
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxAddToDynamicBatchPayload item{};
            // The size copied is that of the payload's field, not of the source, so Matrix4x4f and
            // VertexStreams must be at least as large as these fields. Change either type and its
            // field together.
            std::memcpy(item.matrix, &matrix, sizeof(item.matrix));
            std::memcpy(item.streams, &streams, sizeof(item.streams));
            item.firstVertex = firstVertex;
            item.vertexCount = vertexCount;
            item.indices = indices;
            item.indexCount = indexCount;
            item.transformType = transformType;
            item.channels = channels;
            GfxCommandWrite::AddToDynamicBatch(out, item);
            out.Submit();
        },
        [&](GfxDevice& real)
        {
            real.AddToDynamicBatch(matrix, streams, firstVertex, vertexCount, indices, indexCount,
                                   transformType, channels);
        });
}

void GfxDeviceClient::EndDynamicBatch(uint32_t transformType)
{
    // The transform type is passed again at the end, apart from the one given with each added
    // piece.
    RecordOrCall(
        m_Threaded,
        [&](GfxCommandWriter& out)
        {
            GfxCommandWrite::EndDynamicBatch(out, transformType);
            out.Submit();
        },
        [&](GfxDevice& real) { real.EndDynamicBatch(transformType); });
}
