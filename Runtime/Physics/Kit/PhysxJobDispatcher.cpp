#include "Runtime/Physics/Kit/PhysxJobDispatcher.h"

#include "Runtime/Core/Jobs/JobSystem.h"

namespace
{
void RunKitTask(void* userData)
{
    physx::PxBaseTask* task = static_cast<physx::PxBaseTask*>(userData);
    task->run();
    task->release();
}
} // namespace

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    // Without a job system (tools, early start-up) the task runs where it was submitted.
    if (GetJobQueue() == nullptr)
    {
        RunKitTask(&task);
        return;
    }
    JobDoneFence fence;
    EnqueueJob(&fence, &RunKitTask, &task, 1);
    ClearFenceWithoutSync(fence);
}

physx::PxU32 PhysxJobDispatcher::getWorkerCount() const
{
    return GetJobWorkerCount() + 1;
}

PhysxJobDispatcher& GetPhysxJobDispatcher()
{
    static PhysxJobDispatcher dispatcher;
    return dispatcher;
}
