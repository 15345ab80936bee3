/*
 * Gives each test a foundation, a physics object and, on request, a scene, and fails the test if
 * any allocation is still outstanding at the end. SetUp builds them in that order and TearDown
 * releases them in reverse. The allocator, error recorder and event recorder collect what
 * happened, so that a test can compare it afterwards. The test switches are state shared between
 * tests, so they are reset both before and after each one.
 */
#pragma once

#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The kit tests' fixture: a foundation over a counting allocator, the physics object and a scene on
// dispatcher threads.
using namespace physx;

namespace
{
// Counts what the kit takes, so that every test can see it all given back.
class CountingAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++outstanding;
        // Rounded up to a multiple of 16, which aligned_alloc expects of the size.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* ptr) override
    {
        --outstanding;
        std::free(ptr);
    }
    // Atomic because tasks on the dispatcher's threads may allocate and free as well.
    std::atomic<int> outstanding{0};
};

// Both vectors grow together, so entry i of one belongs to entry i of the other.
class RecordingErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        messages.push_back(message);
    }
    std::vector<PxErrorCode::Enum> codes;
    std::vector<std::string> messages;
};

// Runs each task on a thread of its own, as a job system's worker would.
class ThreadDispatcher : public PxCpuDispatcher
{
public:
    // Destroying a std::thread that is still joinable ends the process, so each one is joined
    // first.
    ~ThreadDispatcher() override { Join(); }
    void submitTask(PxBaseTask& task) override
    {
        // A running task may submit another from its own thread while the test does the same.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Threads.emplace_back(
            [&task]
            {
                task.run();
                // Comes after the work, because tasks waiting for this one may start from here.
                task.release();
            });
    }
    PxU32 getWorkerCount() const override { return 2; }
    void Join()
    {
        for (;;)
        {
            std::vector<std::thread> threads;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // The threads are taken out under the lock and joined without it. A running task
                // that submits another needs the lock, so joining while holding it could deadlock.
                // The outer loop goes round again for threads added in the meantime.
                threads.swap(m_Threads);
            }
            if (threads.empty())
                return;
            for (std::thread& thread : threads)
                thread.join();
        }
    }

private:
    std::mutex m_Mutex;
    std::vector<std::thread> m_Threads;
};

// Treats every pair alike, whatever its filter data: contacts are solved and no notification is
// asked for.
PxFilterFlags PassAll(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                      PxPairFlags& pairFlags, const void*, PxU32)
{
    pairFlags = PxPairFlags(PxPairFlag::eSOLVE_CONTACT);
    return PxFilterFlags();
}

class KitFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PxResetKitTestSwitches();
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
        // The assertion leaves SetUp here, before the next call would dereference a null
        // foundation.
        ASSERT_NE(foundation, nullptr);
        physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        ASSERT_NE(physics, nullptr);
    }
    void TearDown() override
    {
        // A living scene keeps the physics object from being released, which in turn keeps the
        // foundation, so the order is fixed. Tests that made no scene have null here.
        if (scene != nullptr)
            scene->release();
        physics->release();
        foundation->release();
        // Checked after the last release, since the foundation itself may hold memory until then.
        // Anything above 0 was left behind by the test or the kit.
        EXPECT_EQ(allocator.outstanding.load(), 0);
        PxResetKitTestSwitches();
    }
    // The member is what TearDown releases, and a second call would overwrite it, so a test calls
    // this once.
    PxScene* MakeScene(PxCpuDispatcher& dispatcher)
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.filterShader = &PassAll;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        return scene;
    }
    // A box 2 a side at the origin. The pointer to the shape is dropped here because the shape is
    // freed along with its actor.
    PxRigidStatic* MakeBoxActor(PxMaterial& material)
    {
        PxRigidStatic* actor = physics->createRigidStatic(PxTransform());
        PxBoxGeometry box;
        box.halfExtents = PxVec3(1, 1, 1);
        PxMaterial* materials[] = {&material};
        PxShape* shape = physics->createShape(PxGeometryHolder::of(box), materials, 1);
        EXPECT_TRUE(actor->attachShape(*shape));
        return actor;
    }

    // The foundation is created over these two, so they are members and last until TearDown has
    // released it.
    CountingAllocator allocator;
    RecordingErrors errors;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxScene* scene = nullptr;
};

class CompletionRecorder : public PxLightCpuTask
{
public:
    // The release store pairs with the test's acquire load: once the test sees true, it also sees
    // what this thread wrote before.
    void run() override { ran.store(true, std::memory_order_release); }
    const char* getName() const override { return "recorder"; }
    std::atomic<bool> ran{false};
};

// Turns each contact or trigger pair into a short string in the order of the calls, such as
// contact3 for three contacts or trigger4 for a status of 4, so a test can compare the whole
// sequence at once.
class RecordingEvents : public PxSimulationEventCallback
{
public:
    void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
    void onWake(PxRigidStatic**, PxU32) override {}
    void onSleep(PxRigidStatic**, PxU32) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
            log.push_back("contact" + std::to_string(pairs[i].contactCount));
    }
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
            log.push_back("trigger" + std::to_string(pairs[i].status));
    }
    std::vector<std::string> log;
};
} // namespace
