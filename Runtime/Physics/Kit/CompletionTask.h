#pragma once

#include "Platform/PhysicsKit/PxTask.h"

#include <atomic>

namespace physx
{
class PxScene;
}

// The continuation of a simulation step: the kit runs it once the step's work is done, and the main thread
// waits for it, running queued jobs meanwhile, before it fetches the results.
class CompletionTask : public physx::PxLightCpuTask
{
public:
    ~CompletionTask() override;

    // Before each step: one reference, held by the caller until removeReference.
    void Prepare(physx::PxScene& scene);
    // Returns once the task has run; always true.
    bool WaitUntilDone();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire) != 0; }

    void run() override;
    const char* getName() const override { return "Completion Task"; }
    void addReference() override;
    void removeReference() override;
    physx::PxI32 getReference() const override;
    void release() override;

private:
    // Written by the worker that finishes the step, read by the waiting main thread.
    std::atomic<int32_t> m_Done{0};
    physx::PxScene* m_Scene = nullptr;
};

CompletionTask& GetCompletionTask();
