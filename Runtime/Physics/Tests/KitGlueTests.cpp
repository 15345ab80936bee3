/*
 * Exercises the adapters that let the kit use the engine's log, memory and job workers, and the
 * task a thread waits on for a simulation step. The adapters are reached through global getters,
 * so a test that installs a manager or creates the job system takes it down again. The step tests
 * keep one order: Prepare, simulate with the task, removeReference, WaitUntilDone and then
 * fetchResults.
 */
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Physics/Kit/CompletionTask.h"
#include "Runtime/Physics/Kit/ErrorStream.h"
#include "Runtime/Physics/Kit/NovodexAllocator.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Kit/PhysxJobDispatcher.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

using namespace physx;

TEST(PhysicsKitGlue, KitMessagesReachTheLogByTheirCode)
{
    struct Case
    {
        PxErrorCode::Enum code;
        // The log modes expected, in order. An empty list means the message is dropped, as for the
        // two warning codes.
        std::vector<int> modes;
    } cases[] = {
        {PxErrorCode::ePERF_WARNING, {}},
        {PxErrorCode::eDEBUG_WARNING, {}},
        {PxErrorCode::eINVALID_PARAMETER, {kLogModeError}},
        {PxErrorCode::eINTERNAL_ERROR, {kLogModeError}},
        {PxErrorCode::eDEBUG_INFO, {kLogModeLog, kLogModeError}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        LogCapture log;
        GetErrorStream().reportError(c.code, "shape is odd", "kit/PxShape.cpp", 42);
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), c.modes.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i].message, "[Physics.PhysX] shape is odd");
            EXPECT_EQ(entries[i].mode, c.modes[i]);
        }
        // The kit's file and line travel with the last entry only; when a debug message gives two
        // entries, the first has an empty file name.
        if (!entries.empty())
        {
            EXPECT_EQ(entries.back().file, "kit/PxShape.cpp");
            EXPECT_EQ(entries.back().line, 42);
        }
        if (entries.size() == 2)
        {
            EXPECT_EQ(entries[0].file, "");
        }
    }
}

TEST(PhysicsKitGlue, LongKitMessagesAreCutAndAManagerCanSilenceThem)
{
    LogCapture log;
    const std::string longMessage(20000, 'x');
    GetErrorStream().reportError(PxErrorCode::eINVALID_OPERATION, longMessage.c_str(), "f", 1);
    ASSERT_EQ(log.Entries().size(), 1u);
    // The limit covers prefix and text together: 16 characters of "[Physics.PhysX] " leave room
    // for 10223 of the 20000 x's.
    EXPECT_EQ(log.Entries()[0].message.size(), 10239u);
    EXPECT_EQ(log.Entries()[0].message.rfind("[Physics.PhysX] xxx", 0), 0u);

    log.Clear();
    PhysicsManager& manager = InstallPhysicsManager();
    // The switch belongs to the manager, so it takes effect only after the install above.
    manager.SetReportKitErrors(false);
    GetErrorStream().reportError(PxErrorCode::eINVALID_OPERATION, "quiet", "f", 1);
    EXPECT_TRUE(log.Entries().empty());
    UninstallPhysicsManager(manager);
}

TEST(PhysicsKitGlue, AllocatorAndDispatcherServeTheKit)
{
    void* block = GetNovodexAllocator().allocate(40, "PxShape", __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    // The kit needs 16-byte alignment; 40 is no multiple of 16, so the size alone does not suggest
    // it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    GetNovodexAllocator().deallocate(block);
    // No job workers: the waiting thread is the one worker.
    ASSERT_EQ(GetJobWorkerCount(), 0u);
    EXPECT_EQ(GetPhysxJobDispatcher().getWorkerCount(), 1u);
}

namespace
{
// Holds every job worker until released.
struct BusyWorkers
{
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    static void Hold(void* user)
    {
        BusyWorkers* self = static_cast<BusyWorkers*>(user);
        self->started.fetch_add(1);
        // Spins instead of waiting on a job, so the worker stays occupied and cannot pick up the
        // step.
        while (!self->release.load())
        {
        }
    }
};
} // namespace

TEST(PhysicsCompletion, AStepAlreadyDoneReturnsAtOnce)
{
    PxScene* scene = GetPhysicsScene();
    ASSERT_NE(scene, nullptr);
    CompletionTask& task = GetCompletionTask();
    // Prepare leaves one reference, held by the caller. It keeps the task from completing until
    // removeReference is called after simulate.
    task.Prepare(*scene);
    EXPECT_EQ(task.getReference(), 1);
    EXPECT_STREQ(task.getName(), "Completion Task");
    ASSERT_TRUE(scene->simulate(0.02f, &task));
    // Without a job system the step ran where it was submitted.
    task.removeReference();
    EXPECT_TRUE(task.IsDone());
    EXPECT_TRUE(task.WaitUntilDone());
    // Results have to be fetched before the same scene can simulate again.
    EXPECT_TRUE(scene->fetchResults(true));
}

TEST(PhysicsCompletion, TheWaitingThreadRunsTheStepWhileEveryWorkerIsBusy)
{
    CreateJobSystemQueue();
    const unsigned workers = GetJobWorkerCount();
    ASSERT_GT(workers, 0u);
    EXPECT_EQ(GetPhysxJobDispatcher().getWorkerCount(), workers + 1);
    BusyWorkers busy;
    JobDoneFence fences[128];
    for (unsigned i = 0; i < workers; ++i)
        EnqueueJob(&fences[i], &BusyWorkers::Hold, &busy, 1);
    // Every worker must be inside Hold before the step is submitted. A free one could run the
    // step, and the IsDone check below would then depend on timing.
    while (busy.started.load() < static_cast<int>(workers))
    {
    }
    PxScene* scene = GetPhysicsScene();
    CompletionTask& task = GetCompletionTask();
    task.Prepare(*scene);
    ASSERT_TRUE(scene->simulate(0.02f, &task));
    task.removeReference();
    EXPECT_FALSE(task.IsDone());
    // The workers are still held here, so this returns only if the calling thread runs the step
    // itself.
    EXPECT_TRUE(task.WaitUntilDone());
    EXPECT_TRUE(scene->fetchResults(true));
    // Release comes before the fences, or the waits would never end. The fences come before the
    // end of the scope, because Hold reads busy until it returns.
    busy.release.store(true);
    for (unsigned i = 0; i < workers; ++i)
        WaitForJobFence(fences[i]);
    DestroyJobSystemQueue();
}
