/*
 * Runs a GfxDeviceWorker on its own thread and checks what it does with commands sent through a
 * small ring. The test thread writes commands with GfxCommandWrite, submits them, then blocks on a
 * signal, a present, a fence or a request's own semaphore before it looks at any result. The
 * fixture shares one stream, writer, logging device and worker per test. Work counts as visible to
 * the render thread once Submit has been called, so a wait without a Submit before it could hang.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/Tests/CommandLogDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// A worker on its render thread reading a ring smaller than some blocks sent through it, on a device that
// logs what it is asked. The device's log is read only after a signal from the render thread.
class GfxDeviceWorkerThreaded : public ::testing::Test
{
protected:
    static constexpr int kRingSize = 16 * 1024;

    // The worker takes over the device here: deleting the worker destroys it, so the fixture never
    // deletes the device itself. The destroyed flag lives in the fixture because it has to be
    // readable after the device is gone.
    void SetUp() override
    {
        device = PLIMO_NEW(CommandLogDevice, kMemGfxDevice)();
        device->destroyed = &deviceDestroyed;
        worker = PLIMO_NEW(GfxDeviceWorker, kMemGfxDevice)(4, &stream);
        worker->Startup(device, true);
    }
    void TearDown() override
    {
        // A test may already have called Stop, which leaves worker null; a second Quit would have
        // no thread to answer it.
        if (worker != nullptr)
            Stop();
    }

    // Waits for everything written so far to have run.
    void Sync()
    {
        GfxCommandWrite::Simple(out, kGfxCmd_FinishRendering);
        out.Submit();
        worker->WaitForSignal();
    }
    void Stop()
    {
        // Quit has to be submitted and answered before the delete, and the null afterwards is what
        // TearDown checks.
        GfxCommandWrite::Simple(out, kGfxCmd_Quit);
        out.Submit();
        worker->WaitForSignal();
        PLIMO_DELETE(worker, kMemGfxDevice);
        worker = nullptr;
    }
    // The device's calls since the last look, without the synchronising ones.
    std::vector<std::string> TakeCalls()
    {
        // Dropping FinishRendering() lets tests call Sync freely without listing it in their
        // expectations. Clearing the log makes each look start where the last one ended.
        std::vector<std::string> calls;
        for (const std::string& call : device->calls)
            if (call != "FinishRendering()")
                calls.push_back(call);
        device->calls.clear();
        return calls;
    }

    // The stream must stay declared before the writer built on it, as members are initialised in
    // declaration order.
    ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, kRingSize, kMemGfxThread};
    GfxCommandWriter out{stream, false};
    CommandLogDevice* device = nullptr;
    GfxDeviceWorker* worker = nullptr;
    bool deviceDestroyed = false;
};
} // namespace

TEST_F(GfxDeviceWorkerThreaded, TheRenderThreadTakesTheDeviceAndDestructionJoinsItAndDestroysTheDevice)
{
    ASSERT_NE(worker->GetThread(), nullptr);
    EXPECT_STREQ(worker->GetThread()->GetName(), "PlimoGfxDeviceWorker");
    // Startup's own calls are sure to be in the log once a later command has been answered.
    Sync();
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ReleaseThreadOwnership()", "AcquireThreadOwnership()",
                                                     "OnRenderThreadAttached()"}));
    Stop();
    // The device pointer dangles after Stop, so the check reads the fixture's flag.
    EXPECT_TRUE(deviceDestroyed);
}

TEST_F(GfxDeviceWorkerThreaded, OwnershipMovesBetweenTheThreadsWithADoneSignalEachWay)
{
    Sync();
    TakeCalls();
    EXPECT_TRUE(worker->OwnsDevice());
    // Commands are named from the writing thread's side: when it acquires, the render thread has
    // to let go, so the device logs a release. The command further down mirrors this, and leaves
    // the worker owning the device again before TearDown.
    GfxCommandWrite::Simple(out, kGfxCmd_AcquireThreadOwnership);
    out.Submit();
    worker->WaitForSignal();
    EXPECT_FALSE(worker->OwnsDevice());
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ReleaseThreadOwnership()"});
    GfxCommandWrite::Simple(out, kGfxCmd_ReleaseThreadOwnership);
    out.Submit();
    worker->WaitForSignal();
    EXPECT_TRUE(worker->OwnsDevice());
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"AcquireThreadOwnership()"});
}

TEST_F(GfxDeviceWorkerThreaded, PresentsSignalWhenAskedAndRecordTheirCount)
{
    GfxCommandWrite::PresentFrame(out, true, -1, 7);
    out.Submit();
    worker->WaitForPresent();
    // This present asks for no signal, so WaitForPresent would have nothing to wait for; Sync
    // shows that it has run. An interval of -1 gives the plain PresentFrame(), while 1 reaches the
    // device as PresentFrameWithSync(1).
    GfxCommandWrite::PresentFrame(out, false, 1, 8);
    Sync();
    EXPECT_EQ(worker->GetLastPresentedCount(), 8u);
    std::vector<std::string> calls = TakeCalls();
    // The startup calls were not taken out beforehand and still lead the log, so just the last two
    // entries are compared.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"PresentFrame()", "PresentFrameWithSync(1)"}));
}

TEST_F(GfxDeviceWorkerThreaded, CPUFencesAreReachedInOrder)
{
    for (int i = 0; i < 3; ++i)
        GfxCommandWrite::Simple(out, kGfxCmd_InsertCPUFence);
    out.Submit();
    worker->WaitOnCPUFence(3);
    EXPECT_EQ(worker->GetFenceCounter(), 3u);
    // Fence 2 is already behind the counter of 3, so this must return at once; a wait for an exact
    // match would hang here.
    worker->WaitOnCPUFence(2);
}

TEST_F(GfxDeviceWorkerThreaded, ProgramRequestsFromAnyThreadAreMadeByTheNextCreateCommand)
{
    struct Request
    {
        GfxGpuProgramRequest request;
        CreateGpuProgramOutput output;
        GpuProgram* program = nullptr;
    };
    // Each request holds pointers into its own element, so the vector gets its full size up front
    // and must not grow afterwards.
    std::vector<Request> requests(6);
    for (size_t i = 0; i < requests.size(); ++i)
    {
        requests[i].request.programType = static_cast<int>(i);
        requests[i].request.source = "program";
        requests[i].request.output = &requests[i].output;
        requests[i].request.result = &requests[i].program;
    }
    // Two threads queue while the render thread drains: each request is made by that drain or by the next.
    GfxCommandWrite::Simple(out, kGfxCmd_CreateGpuProgram);
    out.Submit();
    std::thread first(
        [&]
        {
            for (size_t i = 0; i < 3; ++i)
                worker->EnqueueGpuProgramRequest(&requests[i].request);
        });
    std::thread second(
        [&]
        {
            for (size_t i = 3; i < 6; ++i)
                worker->EnqueueGpuProgramRequest(&requests[i].request);
        });
    // Both joins come before the second create command, so all six requests are queued by the time
    // it runs. Without them, one queued after that drain would never be signalled and the loop
    // below would hang.
    first.join();
    second.join();
    GfxCommandWrite::Simple(out, kGfxCmd_CreateGpuProgram);
    out.Submit();
    for (Request& r : requests)
    {
        r.request.done.WaitForSignal();
        EXPECT_NE(r.program, nullptr);
    }

    // A request queued after the last drain waits for the next command.
    Sync();
    // The Sync above has let the second drain finish, so it cannot pick this request up by chance.
    Request late;
    late.request.source = "late";
    late.request.output = &late.output;
    late.request.result = &late.program;
    worker->EnqueueGpuProgramRequest(&late.request);
    // Once this returns, the render thread has run a command queued after the request, so the
    // failed try below means it was left alone, not that it was checked too early.
    Sync();
    EXPECT_FALSE(late.request.done.TryWaitForSignal());
    GfxCommandWrite::Simple(out, kGfxCmd_CreateGpuProgram);
    out.Submit();
    late.request.done.WaitForSignal();
    EXPECT_NE(late.program, nullptr);
}

TEST_F(GfxDeviceWorkerThreaded, FrameTimeLeavesOutTheWaitsForCommands)
{
    // Submitted on its own so that the render thread starts the frame, then runs out of commands
    // during the sleep. SynchronizeStats must follow EndFrameStats for the copy read below to hold
    // this frame.
    GfxCommandWrite::Simple(out, kGfxCmd_BeginFrameStats);
    out.Submit();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    GfxCommandWrite::Simple(out, kGfxCmd_EndFrameStats);
    GfxCommandWrite::Simple(out, kGfxCmd_SynchronizeStats);
    Sync();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    GfxDeviceStats stats;
    worker->GetLastFrameStats(stats);
    ASSERT_GE(wall, 0.2);
    // The render thread slept on the stream for nearly all of it.
    EXPECT_LT(stats.GetAccumulatedTime(), 0.1f);
    // Leaves room for a slight rounding error below zero.
    EXPECT_GE(stats.GetAccumulatedTime(), -0.001f);
}

TEST_F(GfxDeviceWorkerThreaded, TheStatisticsCopyIsReadWhileTheRenderThreadWritesIt)
{
    // Nothing waits between the submit and the read, so the read may fall before, during or after
    // the write. No value can be expected; overlapping accesses are the point, for a thread
    // sanitizer to judge.
    for (int i = 0; i < 200; ++i)
    {
        GfxCommandWrite::Simple(out, kGfxCmd_SynchronizeStats);
        out.Submit();
        GfxDeviceStats stats;
        worker->GetLastFrameStats(stats);
    }
    Sync();
}

TEST_F(GfxDeviceWorkerThreaded, ReadingComputeDataBlocksUntilTheCopyIsDone)
{
    // Starts at zero so that the 0x5A bytes can only come from the copy. The vector must outlive
    // the command, as the render thread writes through its pointer until the signal.
    std::vector<uint8_t> destination(64, 0);
    GfxCommandWrite::GetComputeBufferData(out, 3, destination.data(), destination.size(), 0);
    out.Submit();
    worker->WaitForSignal();
    EXPECT_EQ(destination, std::vector<uint8_t>(64, 0x5A));
}

TEST_F(GfxDeviceWorkerThreaded, BlocksLargerThanTheRingPassInChunks)
{
    // 5 * 16384 + 3 = 81923 bytes, so the last chunk is an odd-sized remainder. The write cannot
    // complete until the render thread has read part of the block.
    std::vector<uint8_t> data(5 * kRingSize + 3);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    Sync();
    TakeCalls();
    GfxCommandWrite::SetComputeBufferData(out, 9, data.data(), data.size(), 0);
    GfxUploadTexture2DPayload upload{12, 2, static_cast<uint32_t>(data.size()), 1, 1, 8, 1, 0, 0, 0};
    GfxCommandWrite::UploadTexture2D(out, upload, data.data());
    Sync();
    // The log shows a block's last byte: index 81922 gives 81922 * 13, which is 26 in its low
    // eight bits. A lost or shifted tail would most likely show another value.
    const std::string last = std::to_string(static_cast<int>(data.back()));
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{
                  "SetComputeBufferData(9," + last + "," + std::to_string(data.size()) + ",0)",
                  "UploadTexture2D(12,2," + last + "," + std::to_string(data.size()) + ",1,1,8,1,0,0,0)"}));
}

// Handles deleted right behind their creation while commands naming them are still queued: the render
// thread frees each only when it reaches its delete command, so the sanitizers see no use after free.
TEST_F(GfxDeviceWorkerThreaded, HandlesDeletedRightAfterCreationAreFreedByTheRenderThread)
{
    std::vector<uint8_t> bytes(3000, 7);
    for (int i = 0; i < 100; ++i)
    {
        GfxBufferDesc desc;
        // Create and update are passed a bare pointer, so this size must not exceed what bytes
        // holds.
        desc.size = bytes.size();
        ThreadedBuffer* buffer = new (kMemGfxThread, 16, __FILE__, __LINE__) ThreadedBuffer(desc);
        GfxCommandWrite::CreateBuffer(out, buffer, bytes.data(), 0);
        GfxCommandWrite::UpdateBuffer(out, buffer, bytes.data(), 0);
        GfxCommandWrite::SetBufferName(out, buffer, "transient");
        // From here on the buffer belongs to the render thread, and the test must not touch the
        // pointer again. The same goes for the other handles once their delete command is written.
        GfxCommandWrite::DeleteBuffer(out, buffer);

        ThreadedRenderSurface* surface = PLIMO_NEW(ThreadedRenderSurface, kMemGfxThread)();
        GfxCommandWrite::AllocRenderSurface(out, surface, true);
        GfxCommandWrite::CreateRenderSurfacePlatform(out, kGfxCmd_CreateColorRenderSurfacePlatform, surface,
                                                     8);
        GfxCommandWrite::SurfaceCommand(out, kGfxCmd_DeallocRenderSurface, surface);

        ThreadedComputeProgram* program = PLIMO_NEW(ThreadedComputeProgram, kMemGfxThread)();
        GfxCommandWrite::CreateComputeProgram(out, program, bytes.data(), 100);
        GfxCommandWrite::ComputeProgramCommand(out, kGfxCmd_BeginComputePass, program);
        GfxCommandWrite::ComputeProgramCommand(out, kGfxCmd_DestroyComputeProgram, program);

        ThreadedGPUSkinPoseBuffer* pose = PLIMO_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
        GfxCommandWrite::GPUSkinPoseBufferCommand(out, kGfxCmd_CreateGPUSkinPoseBuffer, pose);
        GfxCommandWrite::GPUSkinPoseBufferCommand(out, kGfxCmd_DeleteGPUSkinPoseBuffer, pose);

        ThreadedComputeConstantBuffer* constants = PLIMO_NEW(ThreadedComputeConstantBuffer, kMemGfxThread)();
        constants->size = 64;
        // The pointer array is a local that ends with this round, so the test relies on its
        // contents being copied into the stream during the call.
        GfxCommandWrite::CreateComputeConstantBuffers(out, 1, &constants);
        GfxCommandWrite::DestroyComputeConstantBuffers(out, 1, &constants);
        out.Submit();
    }
    Sync();
    int deleted = 0;
    // rfind with position 0 matches a prefix, so the call counts whatever its argument; one per
    // round makes 100.
    for (const std::string& call : TakeCalls())
        deleted += call.rfind("DeleteBuffer(", 0) == 0 ? 1 : 0;
    EXPECT_EQ(deleted, 100);
}

TEST_F(GfxDeviceWorkerThreaded, ListPlaysFillingTheRingManyTimesOverStillHandItsSpaceBack)
{
    // 126 commands and the end: with the call, 128 commands a play, so every periodic hand-back of
    // read space falls inside the list.
    ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    GfxCommandWriter record(recording, true);
    for (int i = 0; i < 126; ++i)
        GfxCommandWrite::SetViewport(record, RectInt{0, 0, i, 1});
    GfxCommandWrite::Simple(record, kGfxCmd_DisplayListEnd);
    ThreadedDisplayList* list =
        PLIMO_NEW(ThreadedDisplayList, kMemGfxDevice)(recording.GetReadBuffer(), recording.GetWritePosition());
    // 32768 / 12 rounds down to 2730 plays, which makes 2730 * 126 = 343980 viewport calls in the
    // log.
    const int plays = 2 * kRingSize / 12;
    Sync();
    TakeCalls();
    for (int i = 0; i < plays; ++i)
    {
        // Each play uses up one reference on the render thread. Without this, the first play would
        // free the list while later calls still name it.
        list->AddRef();
        out.Command(kGfxCmd_CallDisplayList);
        out.Ptr(list);
        out.Submit();
    }
    // If playing a list kept its ring space, the loop above would block on a full ring and hang
    // before reaching this point. The reference count is also settled only after this wait.
    Sync();
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(calls.size(), static_cast<size_t>(plays) * 126u);
    EXPECT_EQ(list->GetReferenceCount(), 1);
    list->Release();
}
