#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"

class AtomicQueue;
class AtomicStack;
class WorkerJobQueue;

// Low-priority background work on its own queue of 16 threads, and callbacks that any thread queues
// for the main thread to run once per frame.
class BackgroundTaskQueue
{
public:
    static constexpr unsigned kThreadCount = 16;
    static constexpr unsigned kTempBlockSize = 32 * 1024;

    BackgroundTaskQueue();
    // Queued background jobs still run; callbacks still queued are dropped.
    ~BackgroundTaskQueue();

    BackgroundTaskQueue(const BackgroundTaskQueue&) = delete;
    BackgroundTaskQueue& operator=(const BackgroundTaskQueue&) = delete;

    JobDoneFence ScheduleJob(JobFunc function, void* userData,
                             const JobDoneFence& dependency = JobDoneFence());
    void QueueMainThreadCallback(JobFunc function, void* userData);
    void ExecuteMainThreadCallbacks();

    WorkerJobQueue* GetQueue() const { return m_Queue; }

private:
    struct Callback
    {
        JobFunc function;
        void* userData;
    };

    WorkerJobQueue* m_Queue;
    AtomicQueue* m_Callbacks;
    AtomicStack* m_FreeNodes;
};

void CreateBackgroundTaskQueue();
void DestroyBackgroundTaskQueue();
BackgroundTaskQueue& GetBackgroundTaskQueue();
