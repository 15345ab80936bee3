/*
 * Checks geometry jobs that write vertex and index data on job threads, using a device that
 * records chunks, draws and buffer writes. Two paths are covered: jobs that share one dynamic-VBO
 * chunk, and jobs that write into mapped buffer ranges tracked by ids. A case describes its jobs
 * on its own stack, schedules them, then syncs or waits on a fence before it reads the counters,
 * because the jobs hold pointers into that stack. The last two cases go through a client device
 * and check the frame fences.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/GfxDevice/Tests/GameManagerScope.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// A dynamic-VBO job block: each job fills its vertex bytes with its number + 1 and its indices with
// 100 x (number + 1), after an optional pause.
struct FillBlock
{
    // Borrowed from the caller and left unset here, so a test must assign it before scheduling and
    // keep the array alive until the jobs are done.
    GeometryJobData* jobs;
    std::atomic<int> ran{0};
    std::atomic<int> cleanups{0};
    // Stays -1 until the cleanup runs, which tells "never ran" from "ran before any job", where it
    // would be 0.
    std::atomic<int> ranBeforeCleanup{-1};
    std::atomic<int> nullDestinations{0};
    int pauseMs = 0;
};

// The block is shared by all jobs of one schedule and index picks the job's own entry, so jobs
// write to separate destinations and change shared state through atomics alone.
void FillJob(void* block, unsigned index)
{
    FillBlock& fill = *static_cast<FillBlock*>(block);
    if (fill.pauseMs != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fill.pauseMs));
    GeometryJobData& job = fill.jobs[index];
    if (job.vertexData == nullptr && job.indexData == nullptr)
        fill.nullDestinations++;
    if (job.vertexData != nullptr)
        std::memset(job.vertexData, int(index + 1), size_t(job.vertexCount) * job.vertexStride);
    for (uint32_t i = 0; job.indexData != nullptr && i < job.indexCount; ++i)
        job.indexData[i] = uint16_t(100 * (index + 1));
    // Counted last, so a count seen by the cleanup or by a test stands for a job whose writes are
    // finished.
    fill.ran++;
}

// Takes a snapshot of ran before counting itself; a snapshot equal to the job count proves that no
// job was still running when the cleanup began.
void CountCleanup(void* block)
{
    FillBlock& fill = *static_cast<FillBlock*>(block);
    fill.ranBeforeCleanup = fill.ran.load();
    fill.cleanups++;
}

int s_ScheduledCalls = 0;
JobDoneFence s_LastFence;
// Keeps the fence for the cases where no chunk is pending and the device's sync has nothing to
// wait for.
void CountScheduled(const JobDoneFence& fence)
{
    EXPECT_FALSE(fence.IsEmpty());
    ++s_ScheduledCalls;
    s_LastFence = fence;
}

// The job system is created once for the suite, while the device and the saved caps are new for
// each test, so recorded chunks and draws never carry over.
class GeometryJobs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
    void SetUp() override
    {
        // The caps are shared state and are changed on the next line, so the copy has to be taken
        // first for TearDown to restore the real values.
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().hasNativeQuad = false;
        DynamicVBO::AdvanceFrame();
    }
    void TearDown() override { GetGraphicsCaps() = m_Caps; }

    DynamicVBOChunkHandle Schedule(FillBlock& block, uint32_t count,
                                   GfxPrimitiveType topology = kPrimitiveTriangles)
    {
        DynamicVBOChunkHandle chunk;
        m_Device.ScheduleDynamicVBOGeometryJobs(FillJob, CountCleanup, CountScheduled, &block, count,
                                                topology, &chunk);
        return chunk;
    }

    DrawRecordingDevice m_Device;
    GraphicsCaps m_Caps;
};

// Covers three shapes of job: vertices alone, vertices with indices, and indices alone.
// Destinations are checked right after scheduling, contents after the sync.
TEST_F(GeometryJobs, DynamicVBOJobsShareOneChunkAtMultiplesOfTheirStrides)
{
    GeometryJobData jobs[3] = {};
    jobs[0].vertexCount = 3;
    jobs[0].vertexStride = 12;
    jobs[1].vertexCount = 2;
    jobs[1].indexCount = 6;
    jobs[1].vertexStride = 16;
    jobs[2].indexCount = 3;
    FillBlock block;
    block.jobs = jobs;
    s_ScheduledCalls = 0;
    const DynamicVBOChunkHandle chunk = Schedule(block, 3);
    EXPECT_EQ(1, s_ScheduledCalls);

    // Stride lcm(12, 16) = 48; the second job starts at 48, the first multiple of 16 after byte 36, and
    // ends at 80: two chunk vertices.
    ASSERT_NE(nullptr, jobs[0].vertexData);
    EXPECT_EQ(chunk.vertexData, jobs[0].vertexData);
    EXPECT_EQ(static_cast<uint8_t*>(chunk.vertexData) + 48, jobs[1].vertexData);
    EXPECT_EQ(nullptr, jobs[0].indexData);
    EXPECT_EQ(static_cast<uint16_t*>(chunk.indexData), jobs[1].indexData);
    EXPECT_EQ(nullptr, jobs[2].vertexData);
    // Index ranges are packed back to back in job order: the second job takes 6, so the third
    // starts at element 6 and the total is 9.
    EXPECT_EQ(static_cast<uint16_t*>(chunk.indexData) + 6, jobs[2].indexData);

    m_Device.SyncPendingDynamicVBOJob();
    EXPECT_EQ(3, block.ran.load());
    // The cleanup ran once, after every job.
    EXPECT_EQ(1, block.cleanups.load());
    EXPECT_EQ(3, block.ranBeforeCleanup.load());
    const RecordingDynamicVBO::Chunk recorded = m_Device.Vbo().ChunkCopy(chunk.id);
    EXPECT_EQ(48u, recorded.record.stride);
    EXPECT_EQ(1, recorded.ends);
    EXPECT_EQ(2u, recorded.endedVertices);
    EXPECT_EQ(9u, recorded.endedIndices);
    ASSERT_EQ(96u, recorded.vertices.size());
    // The first job covers bytes 0 to 35 and the second 48 to 79. Bytes 36 to 47 are alignment
    // padding that no job writes, so 0xCD there is what the chunk held before.
    EXPECT_EQ(1, recorded.vertices[35]);
    EXPECT_EQ(0xCD, recorded.vertices[36]);
    EXPECT_EQ(2, recorded.vertices[48]);
    EXPECT_EQ(2, recorded.vertices[79]);
    EXPECT_EQ((std::vector<uint16_t>{200, 200, 200, 200, 200, 200, 300, 300, 300}), recorded.indices);

    // Syncing again, or drawing the chunk, ends nothing more.
    m_Device.SyncPendingDynamicVBOJob();
    m_Device.Vbo().SubmitChunk(chunk, 1, 1, nullptr, nullptr, 0);
    EXPECT_EQ(1, m_Device.Vbo().ChunkCopy(chunk.id).ends);
    EXPECT_EQ(1u, m_Device.Vbo().Draws().size());
}

TEST_F(GeometryJobs, ASecondScheduleFirstWaitsForAndEndsThePendingChunk)
{
    GeometryJobData first[1] = {};
    first[0].vertexCount = 4;
    first[0].vertexStride = 8;
    FillBlock slow;
    slow.jobs = first;
    // The pause makes it likely that this job is still running when the second schedule starts, so
    // a schedule that failed to wait would show in ran.
    slow.pauseMs = 20;
    const DynamicVBOChunkHandle firstChunk = Schedule(slow, 1);
    EXPECT_EQ(0, m_Device.Vbo().Ends(firstChunk.id));

    GeometryJobData second[1] = {};
    second[0].vertexCount = 1;
    second[0].vertexStride = 4;
    FillBlock quick;
    quick.jobs = second;
    const DynamicVBOChunkHandle secondChunk = Schedule(quick, 1);
    // The test has called no sync itself, so the finished job and the ended chunk are the work of
    // the second schedule.
    EXPECT_EQ(1, slow.ran.load());
    const RecordingDynamicVBO::Chunk ended = m_Device.Vbo().ChunkCopy(firstChunk.id);
    EXPECT_EQ(1, ended.ends);
    EXPECT_EQ(4u, ended.endedVertices);
    EXPECT_EQ(std::vector<unsigned char>(32, 1), ended.vertices);

    // The dynamic VBO ends the pending chunk before it hands out another.
    DynamicVBOChunkHandle other;
    m_Device.Vbo().BeginChunk(4, 1, 0, kPrimitivePoints, &other);
    EXPECT_EQ(1, m_Device.Vbo().ChunkCopy(secondChunk.id).ends);
    m_Device.Vbo().EndChunk(other, 0, 0);
}

TEST_F(GeometryJobs, WithoutChunkMemoryJobsGetNoDestinations)
{
    GeometryJobData jobs[2] = {};
    jobs[0].vertexCount = 3;
    jobs[0].vertexStride = 12;
    jobs[0].indexCount = 3;
    jobs[1].vertexCount = 3;
    jobs[1].vertexStride = 12;
    FillBlock block;
    block.jobs = jobs;
    m_Device.Vbo().refuseMemory = true;
    Schedule(block, 2);
    // Nothing is pending, so only the fence tells when the jobs are done.
    WaitForJobFence(s_LastFence);
    // The jobs still run (and the cleanup) but find nothing to write to, and no chunk is left pending.
    EXPECT_EQ(2, block.nullDestinations.load());
    EXPECT_EQ(1, block.cleanups.load());
    // Memory is granted again before the next part, so a missing chunk there comes from the zero
    // sizes and not from the refusal.
    m_Device.Vbo().refuseMemory = false;

    // Nothing to write at all asks for no chunk.
    GeometryJobData empty[1] = {};
    FillBlock none;
    none.jobs = empty;
    const size_t chunks = m_Device.Vbo().ChunkCount();
    Schedule(none, 1);
    WaitForJobFence(s_LastFence);
    EXPECT_EQ(chunks, m_Device.Vbo().ChunkCount());
    EXPECT_EQ(1, none.cleanups.load());
}

TEST_F(GeometryJobs, WithGraphicsJobsAFollowUpJobEndsTheChunk)
{
    m_Device.graphicsJobs = true;
    for (int round = 0; round < 3; ++round)
    {
        // Jobs and block live inside the loop body, so the sync in each round must outlast
        // everything that points at them, the cleanup included.
        GeometryJobData jobs[2] = {};
        jobs[0].vertexCount = 5;
        jobs[0].vertexStride = 4;
        jobs[1].indexCount = 4;
        FillBlock block;
        block.jobs = jobs;
        const DynamicVBOChunkHandle chunk = Schedule(block, 2);
        m_Device.SyncPendingDynamicVBOJob();
        const RecordingDynamicVBO::Chunk ended = m_Device.Vbo().ChunkCopy(chunk.id);
        EXPECT_EQ(1, ended.ends);
        EXPECT_EQ(5u, ended.endedVertices);
        EXPECT_EQ(4u, ended.endedIndices);
        EXPECT_EQ(std::vector<unsigned char>(20, 1), ended.vertices);
    }
}

// A buffer-writing job: fills what was mapped with 0xAB and counts null maps.
std::atomic<int> s_NullMaps{0};
// Unlike FillJob, this gets its own output record rather than a shared block and an index. A null
// vertex pointer counts as a failed map; a null index pointer is not counted.
void WriteBuffers(void* output)
{
    GeometryJobOutput& out = *static_cast<GeometryJobOutput*>(output);
    if (out.vertexData != nullptr)
        std::memset(out.vertexData, 0xAB, out.vertexBytes);
    else
        s_NullMaps++;
    if (out.indexData != nullptr)
        std::memset(out.indexData, 0xAB, out.indexBytes);
}

TEST_F(GeometryJobs, BufferJobsWriteIntoMappedRangesUntilSynced)
{
    GfxBufferDesc desc;
    desc.size = 64;
    GfxBuffer* vertices = m_Device.CreateBuffer(desc, nullptr);
    GfxBuffer* indices = m_Device.CreateBuffer(desc, nullptr);
    VersionedSlotAllocator& ids = m_Device.GetGeometryJobIds();
    const uint32_t a = ids.AllocateHandle();
    const uint32_t b = ids.AllocateHandle();
    GeometryJobOutput outputs[2];
    GeometryJobInstruction jobs[2];
    jobs[0].jobId = a;
    jobs[0].output = &outputs[0];
    jobs[0].vertexBuffer = vertices;
    jobs[0].vertexOffset = 16;
    jobs[0].vertexBytes = 32;
    jobs[0].indexBuffer = indices;
    jobs[0].indexOffset = 0;
    jobs[0].indexBytes = 8;
    // Out of range: the map fails, so the job gets a null pointer and there is nothing to end.
    jobs[1].jobId = b;
    jobs[1].output = &outputs[1];
    jobs[1].vertexBuffer = vertices;
    // 60 + 32 = 92 passes the 64 bytes of the buffer.
    jobs[1].vertexOffset = 60;
    jobs[1].vertexBytes = 32;
    s_NullMaps = 0;
    m_Device.ScheduleGeometryJobs(WriteBuffers, jobs, 2);
    // The begins are logged during the schedule call, in job order and vertex before index, and
    // the failed request is logged too.
    EXPECT_EQ((std::vector<std::string>{"begin:16:32", "begin:0:8", "begin:60:32"}), m_Device.bufferWrites);
    EXPECT_EQ(32u, outputs[0].vertexBytes);
    EXPECT_EQ(nullptr, outputs[1].vertexData);
    EXPECT_EQ(0u, outputs[1].vertexBytes);

    m_Device.bufferWrites.clear();
    // The first sync waits, ends both ranges and frees the id; the second meets a stale id and
    // must add no further end.
    m_Device.SyncGeometryJob(a);
    m_Device.SyncGeometryJob(a);
    EXPECT_EQ((std::vector<std::string>{"end:32", "end:8"}), m_Device.bufferWrites);
    const auto& bytes = static_cast<DrawRecordingDevice::Buffer*>(vertices)->bytes;
    EXPECT_EQ(0, bytes[15]);
    EXPECT_EQ(0xAB, bytes[16]);
    EXPECT_EQ(0xAB, bytes[47]);
    EXPECT_EQ(0, bytes[48]);
    EXPECT_FALSE(ids.IsValid(a));

    // Nothing was mapped for this job, yet the sync is needed before s_NullMaps can be read,
    // because the job runs on its own time.
    m_Device.SyncGeometryJob(b);
    EXPECT_EQ(2u, m_Device.bufferWrites.size());
    EXPECT_EQ(1, s_NullMaps.load());

    // Sync-all ends every mapped entry in table order and frees every id.
    const uint32_t c = ids.AllocateHandle();
    const uint32_t d = ids.AllocateHandle();
    jobs[0].jobId = d;
    jobs[1].jobId = c;
    // Now 0 + 4 fits in the buffer, clear of bytes 16 to 47 of the other job, which keeps its
    // earlier ranges.
    jobs[1].vertexOffset = 0;
    jobs[1].vertexBytes = 4;
    m_Device.bufferWrites.clear();
    m_Device.ScheduleGeometryJobs(WriteBuffers, jobs, 2);
    m_Device.bufferWrites.clear();
    m_Device.SyncAllGeometryJobs();
    // Masks off the rest of the handle to compare table slots. The order in which freed slots come
    // back is up to the allocator, so both outcomes are allowed for.
    const bool cFirst = (c & VersionedSlotAllocator::kIndexMask) < (d & VersionedSlotAllocator::kIndexMask);
    const std::vector<std::string> expected = cFirst ? std::vector<std::string>{"end:4", "end:32", "end:8"}
                                                     : std::vector<std::string>{"end:32", "end:8", "end:4"};
    EXPECT_EQ(expected, m_Device.bufferWrites);
    EXPECT_FALSE(ids.IsValid(c));
    EXPECT_FALSE(ids.IsValid(d));
    m_Device.bufferWrites.clear();
    m_Device.SyncAllGeometryJobs();
    EXPECT_TRUE(m_Device.bufferWrites.empty());

    m_Device.DeleteBuffer(vertices);
    m_Device.DeleteBuffer(indices);
}

namespace
{
DrawRecordingDevice* s_ClientRealDevice = nullptr;
GfxDevice* MakeClientRealRecordingDevice(int)
{
    s_ClientRealDevice = PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)();
    return s_ClientRealDevice;
}
} // namespace

// The ids come from the client's pool, the table that holds the jobs is the real device's: a sync made
// through the client, at once or on the render thread, still ends the writes the schedule began, once.
TEST_F(GeometryJobs, JobsScheduledThroughAClientWriteTheRealBuffersAndTheirSyncEndsThem)
{
    // Runs with no flags, threaded without a render thread, and threaded with one; the outcome
    // must be the same in all three.
    for (uint32_t flags : {0u, kGfxCreateThreaded | kGfxClientNoRenderThread, uint32_t(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        SetGfxDeviceFactory(&MakeClientRealRecordingDevice);
        GfxDevice* client = CreateGfxDeviceClient(kGfxRendererOpenGLES3x, flags);
        ASSERT_NE(client, nullptr);
        GfxBufferDesc desc;
        desc.size = 64;
        GfxBuffer* vertices = client->CreateBuffer(desc, nullptr);
        const uint32_t id = client->GetGeometryJobIds().AllocateHandle();
        GeometryJobOutput output;
        GeometryJobInstruction job;
        job.jobId = id;
        job.output = &output;
        job.vertexBuffer = vertices;
        job.vertexOffset = 8;
        job.vertexBytes = 16;
        client->ScheduleGeometryJobs(WriteBuffers, &job, 1);
        client->SyncGeometryJob(id);
        client->SyncGeometryJob(id);
        // Commands may still be queued for the render thread, so the real device's log and buffers
        // are read after this returns.
        client->FinishRendering();
        EXPECT_EQ((std::vector<std::string>{"begin:8:16", "end:16"}), s_ClientRealDevice->bufferWrites);
        GfxBuffer* real = static_cast<ThreadedBuffer*>(vertices)->real;
        ASSERT_NE(real, nullptr);
        const auto& bytes = static_cast<DrawRecordingDevice::Buffer*>(real)->bytes;
        EXPECT_EQ(0, bytes[7]);
        EXPECT_EQ(0xAB, bytes[8]);
        EXPECT_EQ(0xAB, bytes[23]);
        EXPECT_EQ(0, bytes[24]);

        // Jobs filling a dynamic-VBO chunk write the real device's chunk, which the caller's handle draws.
        GeometryJobData jobs[1] = {};
        jobs[0].vertexCount = 2;
        jobs[0].vertexStride = 8;
        jobs[0].indexCount = 3;
        FillBlock block;
        block.jobs = jobs;
        DynamicVBOChunkHandle chunk;
        client->ScheduleDynamicVBOGeometryJobs(FillJob, CountCleanup, nullptr, &block, 1, kPrimitiveTriangles,
                                               &chunk);
        const DynamicVBODrawRange range = {8, 0, 2, 0, 3};
        client->GetDynamicVBO().SubmitChunk(chunk, 1, 1, nullptr, &range, 1);
        client->FinishRendering();
        EXPECT_EQ(1, block.ran.load());
        EXPECT_EQ(1, block.cleanups.load());
        RecordingDynamicVBO& vbo = s_ClientRealDevice->Vbo();
        ASSERT_EQ(1u, vbo.Draws().size());
        // Looked up by the id in the recorded draw, which shows that the chunk drawn is the one
        // the job filled.
        const RecordingDynamicVBO::Chunk drawn = vbo.ChunkCopy(vbo.Draws()[0].chunkId);
        EXPECT_EQ(1, drawn.ends);
        ASSERT_EQ(16u, drawn.vertices.size());
        EXPECT_EQ(1, drawn.vertices[15]);
        EXPECT_EQ((std::vector<uint16_t>{100, 100, 100}), drawn.indices);

        client->DeleteBuffer(vertices);
        PLIMO_DELETE(client, kMemGfxDevice);
        SetGfxDeviceFactory(nullptr);
    }
}

void SlowFlag(void* flag)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    static_cast<std::atomic<int>*>(flag)->fetch_add(1);
}

TEST_F(GeometryJobs, FrameFencesAreAllWaitedForAndTheSettingRunsTheEndOfFrameCallbacks)
{
    // No settings object at all, settings with the option off, then with it on; the callback is
    // expected in the last case alone.
    const struct
    {
        bool settings;
        bool graphicsJobs;
        int callbacks;
    } cases[] = {{false, false, 0}, {true, false, 0}, {true, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "settings " << c.settings << " graphics jobs " << c.graphicsJobs);
        // Destroyed at the end of each round, which empties the slot before the next case begins.
        // Declared before the device, so it outlives it.
        std::unique_ptr<GameManagerScope<PlayerSettings>> settings;
        if (c.settings)
        {
            settings = std::make_unique<GameManagerScope<PlayerSettings>>(kPlayerSettings);
            (*settings)->graphicsJobs = c.graphicsJobs;
        }
        DrawRecordingDevice device;
        std::atomic<int> done{0};
        for (int i = 0; i < 3; ++i)
        {
            JobDoneFence fence;
            ScheduleJobDepends(&fence, SlowFlag, &done, JobDoneFence());
            device.AddFrameJobFence(fence);
        }
        device.SyncFrameJobFences();
        EXPECT_EQ(3, done.load());
        EXPECT_EQ(c.callbacks, device.endOfFrameCallbacks);
        // The fences were taken: a second sync waits for nothing.
        device.SyncFrameJobFences();
    }
}
} // namespace
