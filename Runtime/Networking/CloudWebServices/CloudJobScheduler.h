#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Threads/Mutex.h"

class WorkerJobQueue;

namespace PlimoEngine
{
namespace CloudWebService
{
class ICloudJobScheduler
{
public:
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool ScheduleJob(JobFunc function, void* userData) = 0;
    virtual ~ICloudJobScheduler() = default;
};

// A cloud service's private worker: one thread, so its jobs run one at a time in the order scheduled.
class CloudJobScheduler : public ICloudJobScheduler
{
public:
    CloudJobScheduler() = default;
    ~CloudJobScheduler() override;
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    bool Start() override;
    // Runs the jobs already scheduled, then joins the worker.
    bool Stop() override;
    bool ScheduleJob(JobFunc function, void* userData) override;

    bool IsStarted() const { return m_Started; }
    WorkerJobQueue* GetQueue() const { return m_Queue; }

private:
    bool m_Started = false;
    // Jobs are scheduled from other services' threads (a finished download schedules its answer):
    // the lock keeps a schedule in progress from meeting the queue's deletion.
    Mutex m_QueueMutex;
    WorkerJobQueue* m_Queue = nullptr;
};
} // namespace CloudWebService
} // namespace PlimoEngine
