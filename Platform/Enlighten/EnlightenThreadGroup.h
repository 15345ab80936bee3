#pragma once

#include "Platform/Enlighten/GeoGuid.h"

#include <cstdint>

// The threads the kit's worker runs its tasks on belong to whoever makes the update manager: the kit
// only hands them tasks, one per thread, and waits for all of them.
namespace Enlighten
{
class TaskProcessor
{
public:
    // True when the call did work and the thread should call again.
    virtual bool ProcessTask(int32_t threadIndex) = 0;

protected:
    ~TaskProcessor() = default;
};

class TaskLimiter
{
public:
    virtual bool ShouldStop() = 0;

protected:
    ~TaskLimiter() = default;
};

struct ThreadTask
{
    TaskProcessor* processor;
    TaskLimiter* limiter;
    int32_t threadIndex;
};
static_assert(sizeof(ThreadTask) == 24);

// Calls the task's processor while it does work and its limiter, if any, lets it go on.
inline void RunThreadTask(const ThreadTask& task)
{
    while (task.processor->ProcessTask(task.threadIndex))
        if (task.limiter != nullptr && task.limiter->ShouldStop())
            break;
}

class IThreadGroup : public Geo::IGeoReleasable
{
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int32_t GetNumThreads() const = 0;
    // Runs tasks[i] on thread i; returns once every task has finished.
    virtual void RunTasks(const ThreadTask* tasks) = 0;
};
} // namespace Enlighten
