/*
 * Runs geometry-writing jobs on worker threads and sees that their output is finished before the
 * buffers or chunk are released for use. One path maps buffer ranges, schedules a job for each
 * instruction and keeps a table entry per job index; syncing an entry waits for its job and then
 * ends the buffer writes. The other path lays out a group of jobs inside one dynamic VBO chunk,
 * which stays pending until it is synced. There is room for a single pending chunk, so scheduling
 * a new group first syncs the previous one.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTable.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

namespace
{
// Jobs of one submission before the batch is handed to the workers.
const int kJobsPerSubmission = 64;

// Euclid's method: 12 and 16 pass through (16, 12), (12, 4) and (4, 0) to give 4.
uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b)
{
    while (b != 0)
    {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// A multiple of 0, which a job without a vertex stride passes, returns the value as it is instead
// of dividing by zero. 36 with multiple 16 gives 48.
uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

// With graphics jobs the chunk is ended on a worker once the writing jobs are done.
void EndPendingChunkJob(void* userData)
{
    GeometryJobTable& table = *static_cast<GeometryJobTable*>(userData);
    // The scheduling thread fills this record under the same mutex. A null vbo marks a group that
    // got no chunk memory, so there is nothing to end.
    Mutex::AutoLock lock(table.mutex);
    GeometryJobTable::PendingChunk& pending = table.pending;
    if (pending.vbo != nullptr && pending.vbo->IsHandleValid(pending.chunk))
        pending.vbo->EndChunk(pending.chunk, pending.vertexCount, pending.indexCount);
}
} // namespace

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc func, const GeometryJobInstruction* jobs, uint32_t count)
{
    dynamic_array<GeometryJobTable::Entry>& entries = m_GeometryJobs->entries;
    if (entries.capacity() < GeometryJobTable::kInitialEntries)
        entries.reserve(GeometryJobTable::kInitialEntries);
    JobBatchSubmitter batch(0, kJobsPerSubmission);
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        // The id's low bits pick the entry, so id 0x03000005 uses entry 5; the table grows until
        // that index exists.
        const uint32_t index = job.jobId & VersionedSlotAllocator::kIndexMask;
        if (entries.size() <= index)
            entries.resize_initialized(index + 1, GeometryJobTable::Entry());
        GeometryJobTable::Entry& entry = entries[index];
        entry.jobId = job.jobId;
        GeometryJobOutput& output = *job.output;
        // Cleared first so that a range that is absent or fails to map reaches the job as null
        // with size 0.
        output = GeometryJobOutput();
        if (job.vertexBuffer != nullptr)
        {
            output.vertexData = BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexBytes);
            // The entry records a buffer only when its map succeeded, because the sync ends a
            // write for each buffer it finds recorded.
            if (output.vertexData != nullptr)
            {
                entry.vertexBuffer = job.vertexBuffer;
                entry.vertexBytes = job.vertexBytes;
                output.vertexBytes = job.vertexBytes;
            }
        }
        if (job.indexBuffer != nullptr)
        {
            output.indexData = BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexBytes);
            if (output.indexData != nullptr)
            {
                entry.indexBuffer = job.indexBuffer;
                entry.indexBytes = job.indexBytes;
                output.indexBytes = job.indexBytes;
            }
        }
        // The job is scheduled even when nothing was mapped, so func has to accept null pointers
        // in its output.
        batch.ScheduleJobDepends(&entry.fence, func, job.output);
    }
    batch.KickJobs();
}

void GfxDevice::SyncGeometryJobEntry(uint32_t index)
{
    dynamic_array<GeometryJobTable::Entry>& entries = m_GeometryJobs->entries;
    if (index >= entries.size())
        return;
    GeometryJobTable::Entry& entry = entries[index];
    // The job may still be writing its output record even when no buffer could be mapped.
    if (!entry.fence.IsEmpty())
        WaitForJobFence(entry.fence);
    if (entry.vertexBuffer != nullptr)
        EndBufferWrite(entry.vertexBuffer, entry.vertexBytes);
    if (entry.indexBuffer != nullptr)
        EndBufferWrite(entry.indexBuffer, entry.indexBytes);
    // Clearing the buffers makes a second sync of the same entry harmless: it finds no write left
    // to end.
    entry.vertexBuffer = nullptr;
    entry.indexBuffer = nullptr;
    entry.jobId = 0;
}

void GfxDevice::SyncGeometryJob(uint32_t jobId)
{
    const uint32_t index = jobId & VersionedSlotAllocator::kIndexMask;
    if (m_GeometryJobIds.IsValid(jobId))
    {
        m_GeometryJobIds.Free(jobId);
        SyncGeometryJobEntry(index);
        return;
    }
    // A threaded client hands out the ids from its own pool and replays the schedule and the sync here:
    // the entry still holding exactly that job is synced once.
    const dynamic_array<GeometryJobTable::Entry>& entries = m_GeometryJobs->entries;
    if (jobId != 0 && index < entries.size() && entries[index].jobId == jobId)
        SyncGeometryJobEntry(index);
}

// Walks the table rather than the id allocator, so jobs whose ids came from a client's own pool
// are synced too.
void GfxDevice::SyncAllGeometryJobs()
{
    for (size_t i = 0; i < m_GeometryJobs->entries.size(); ++i)
        SyncGeometryJobEntry(uint32_t(i));
    m_GeometryJobIds.FreeAll();
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunc jobFunc, GeometryJobCleanupFunc cleanup,
                                               GeometryJobFenceFunc onScheduled, void* jobBlock,
                                               uint32_t count, GfxPrimitiveType topology,
                                               DynamicVBOChunkHandle* outChunk)
{
    // The pending record holds one chunk; overwriting it unsynced would lose the fence and the
    // chunk that still has to be ended.
    SyncPendingDynamicVBOJob();
    GeometryJobData* jobs = static_cast<GeometryJobBlockHeader*>(jobBlock)->jobs;

    // Every job's vertices start on a multiple of its own stride inside one chunk whose stride all divide.
    uint32_t stride = 0;
    uint32_t endByte = 0;
    uint32_t indexCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t s = jobs[i].vertexStride;
        if (s != 0)
            stride = stride == 0 ? s : stride / GreatestCommonDivisor(stride, s) * s;
        endByte = RoundUp(endByte, s) + jobs[i].vertexCount * s;
        indexCount += jobs[i].indexCount;
    }
    // The chunk stride is the least common multiple of the job strides. With 3 vertices of stride
    // 12 and 2 of stride 16 it is 48; the first job ends at byte 36, the second starts at 48 and
    // ends at 80, so the chunk needs 2 vertices of 48 bytes.
    const uint32_t vertexCount = stride == 0 ? 0 : (endByte + stride - 1) / stride;

    bool hasMemory = false;
    if (vertexCount != 0 || indexCount != 0)
        hasMemory = GetDynamicVBO().BeginChunk(stride, vertexCount, indexCount, topology, outChunk);

    // This pass must round exactly as the sizing pass above did, or jobs would write outside the
    // space reserved for them.
    uint32_t offset = 0;
    uint32_t indicesBefore = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        GeometryJobData& job = jobs[i];
        offset = RoundUp(offset, job.vertexStride);
        job.vertexData = hasMemory && job.vertexCount != 0 && outChunk->vertexData != nullptr
                             ? static_cast<uint8_t*>(outChunk->vertexData) + offset
                             : nullptr;
        job.indexData = hasMemory && job.indexCount != 0 && outChunk->indexData != nullptr
                            ? static_cast<uint16_t*>(outChunk->indexData) + indicesBefore
                            : nullptr;
        offset += job.vertexCount * job.vertexStride;
        indicesBefore += job.indexCount;
    }

    // With no jobs the scheduler is never called, so the clean-up has to run here for the block to
    // be released.
    if (count == 0)
    {
        if (cleanup != nullptr)
            cleanup(jobBlock);
        return;
    }
    JobDoneFence fence;
    ScheduleJobForEachDepends(&fence, jobFunc, jobBlock, count, JobDoneFence(), cleanup);

    // Tracked even without a chunk: the jobs' clean-up frees their block, so someone must wait for them.
    GeometryJobTable& table = *m_GeometryJobs;
    // The lock is needed only with graphics jobs, since only then does a worker read the pending
    // record.
    const bool graphicsJobs = AreGraphicsJobsEnabled();
    if (graphicsJobs)
        table.mutex.Lock();
    GeometryJobTable::PendingChunk& pending = table.pending;
    pending.sequence++;
    pending.chunk = hasMemory ? *outChunk : DynamicVBOChunkHandle();
    pending.vertexCount = vertexCount;
    pending.indexCount = indexCount;
    pending.fence = fence;
    pending.vbo = hasMemory ? &GetDynamicVBO() : nullptr;
    if (graphicsJobs)
    {
        table.mutex.Unlock();
        // Depending on the group's fence keeps the chunk open until the last writer is done. The
        // mutex is released beforehand because this job takes it as well.
        ScheduleJobDepends(&pending.releaseFence, EndPendingChunkJob, &table, fence);
    }
    if (onScheduled != nullptr)
        onScheduled(fence);
}

void GfxDevice::SyncPendingDynamicVBOJob()
{
    GeometryJobTable& table = *m_GeometryJobs;
    GeometryJobTable::PendingChunk& pending = table.pending;
    if (pending.sequence == pending.syncedSequence)
        return;
    if (!pending.releaseFence.IsEmpty())
    {
        // The follow-up job ends the chunk; a newer chunk scheduled meanwhile stays pending.
        const uint32_t sequence = pending.sequence;
        // Waits without holding the mutex: the follow-up job needs it, and waiting inside the lock
        // would deadlock.
        WaitForJobFence(pending.releaseFence);
        Mutex::AutoLock lock(table.mutex);
        if (pending.sequence == sequence)
        {
            pending.fence = JobDoneFence();
            pending.chunk = DynamicVBOChunkHandle();
            pending.syncedSequence = sequence;
        }
        return;
    }
    // Without a follow-up job this thread ends the chunk itself, after the wait, so that no job is
    // still writing into it.
    WaitForJobFence(pending.fence);
    if (pending.vbo != nullptr && pending.vbo->IsHandleValid(pending.chunk))
        pending.vbo->EndChunk(pending.chunk, pending.vertexCount, pending.indexCount);
    pending.chunk = DynamicVBOChunkHandle();
    pending.syncedSequence = pending.sequence;
}

void GfxDevice::SyncFrameJobFences()
{
    // Counts down from the end; an empty list fails the first test and skips the loop.
    for (size_t i = m_FrameJobFences.size(); i-- > 0;)
        WaitForJobFence(m_FrameJobFences[i]);
    m_FrameJobFences.clear_dealloc();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && settings->graphicsJobs)
        OnEndOfFrameCallbacks();
}

void SyncCurrentDeviceFrameJobFences()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SyncFrameJobFences();
}
