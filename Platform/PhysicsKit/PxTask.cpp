/*
 * Counts references to tasks and submits a task when its count falls to zero. setContinuation must
 * come first, since it sets the manager that both reference calls go through. release drops the
 * reference on the continuation, which may submit that one in turn.
 */
#include "Platform/PhysicsKit/PxTask.h"

#include <atomic>

namespace physx
{
namespace
{
// The count is touched by the thread that finishes a task and by the one that submitted it.
std::atomic_ref<PxI32> Count(PxI32& value)
{
    return std::atomic_ref<PxI32>(value);
}

} // namespace

void PxLightCpuTask::setContinuation(PxTaskManager& tm, PxBaseTask* continuation)
{
    mTm = &tm;
    Count(mRefCount).store(1, std::memory_order_relaxed);
    mCont = continuation;
    if (mCont != nullptr)
        mCont->addReference();
}

void PxLightCpuTask::addReference()
{
    mTm->addReference(*this);
}

void PxLightCpuTask::removeReference()
{
    mTm->decrReference(*this);
}

PxI32 PxLightCpuTask::getReference() const
{
    return Count(const_cast<PxI32&>(mRefCount)).load(std::memory_order_acquire);
}

void PxLightCpuTask::release()
{
    if (mCont != nullptr)
        mCont->removeReference();
}

void PxTaskManager::addReference(PxLightCpuTask& task)
{
    Count(task.mRefCount).fetch_add(1, std::memory_order_relaxed);
}

void PxTaskManager::decrReference(PxLightCpuTask& task)
{
    // fetch_sub returns the earlier value, so just the caller that takes the count from 1 to 0
    // submits the task.
    if (Count(task.mRefCount).fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_Dispatcher->submitTask(task);
}
} // namespace physx
