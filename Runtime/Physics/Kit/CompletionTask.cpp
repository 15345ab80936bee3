/*
 * Signals the end of a simulation step through one atomic flag: Prepare arms the task, the
 * caller's removeReference lets the kit run it, and WaitUntilDone polls the flag.
 */
#include "Runtime/Physics/Kit/CompletionTask.h"

#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Jobs/JobSystem.h"

CompletionTask::~CompletionTask()
{
    mTm = nullptr;
}

void CompletionTask::Prepare(physx::PxScene& scene)
{
    setContinuation(*scene.getTaskManager(), nullptr);
    m_Scene = &scene;
    // Relaxed order is enough: the task cannot run before the caller drops its reference.
    m_Done.store(0, std::memory_order_relaxed);
}

bool CompletionTask::WaitUntilDone()
{
    while (!IsDone())
        ExecuteOneJobQueueJob();
    return true;
}

void CompletionTask::run()
{
    m_Done.store(1, std::memory_order_release);
}

void CompletionTask::addReference()
{
    mTm->addReference(*this);
}

void CompletionTask::removeReference()
{
    mTm->decrReference(*this);
}

physx::PxI32 CompletionTask::getReference() const
{
    return PxLightCpuTask::getReference();
}

void CompletionTask::release()
{
    if (mCont != nullptr)
        mCont->removeReference();
}

CompletionTask& GetCompletionTask()
{
    static CompletionTask task;
    return task;
}
