#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Threads/AtomicNode.h"
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// A job, or a waiter standing for a blocked thread. Records are recycled through a process-wide free
// list, never returned to the system while queues run.
struct JobInfo : AtomicNode
{
    // Bit 30: call with (user data, index in bits 0-29). Bit 31 marks jobs of multi-job groups.
    static constexpr uint32_t kForEachFlag = 1u << 30;
    static constexpr uint32_t kMultiJobFlag = 1u << 31;
    static constexpr uint32_t kIndexMask = kForEachFlag - 1;

    void* function;
    void* userData;
    uint32_t flags;
    JobGroup* group;
};

// Jobs that may run in parallel, an optional combine step after them and an optional dependency.
// The state pairs a job list with a version, swapped together: the pending jobs while the group waits
// to be claimed (version v), its waiters while it runs (v + 1), null once complete (v + 2).
struct alignas(16) JobGroup
{
    // Bit 31 of remaining: the group queue still refers to the group.
    static constexpr uint32_t kQueueReference = 0x80000000u;

    AtomicTaggedPointer state;
    std::atomic<uint32_t> remaining;
    JobInfo* lastJob;
    JobFunc combineFunction;
    void* combineUserData;
    AtomicQueueNode* holder;
    JobGroup* dependency;
    uint32_t dependencyVersion;
    // The group's own job records, kept with it from use to use: filling a group touches no shared
    // free list, and its records go back with it in one step.
    uint32_t recordCapacity;
    JobInfo* records;

    uint32_t GetVersion() const { return static_cast<uint32_t>(state.LoadTag()); }
};

// A set of worker threads sharing one stack of ready jobs and one queue of scheduled groups. Any
// thread may schedule and complete fences; a thread waiting for a fence runs jobs meanwhile.
class WorkerJobQueue
{
public:
    enum QuitMode : int
    {
        kRunning = 0,
        kQuitAtOnce = 1,
        kQuitWhenIdle = 2,
    };

    // A negative processor base means no affinity.
    WorkerJobQueue(unsigned threadCount, size_t tempBlockSize, int processorBase, int flags,
                   const char* queueName, const char* threadName);
    ~WorkerJobQueue();

    WorkerJobQueue(const WorkerJobQueue&) = delete;
    WorkerJobQueue& operator=(const WorkerJobQueue&) = delete;

    // Stops the workers: at once (jobs still waiting are abandoned, their fences read as complete) or
    // once no work is left.
    void Shutdown(QuitMode mode);
    void SetThreadPriority(int priority);

    JobGroup* CreateGroup(unsigned jobCount, JobGroup* dependency, uint32_t dependencyVersion);
    // Flags bit 0: the jobs are ready at once; otherwise the group waits in the group queue.
    JobDoneFence ScheduleGroup(JobGroup* group, int flags);
    JobDoneFence ScheduleSingleJob(JobFunc function, void* userData, JobGroup* dependency,
                                   uint32_t dependencyVersion, int flags);
    JobDoneFence ScheduleForEach(JobForEachFunc function, void* userData, unsigned count, JobFunc combine,
                                 JobGroup* dependency, uint32_t dependencyVersion, int flags);
    JobDoneFence ScheduleJobList(const JobListEntry* entries, unsigned count, JobGroup* dependency,
                                 uint32_t dependencyVersion, int flags);
    // Appends groups already linked through their holders; returns the number of jobs.
    unsigned ScheduleGroupChain(JobGroup* first, JobGroup* last);

    // Fills a group's jobs; the group comes from CreateGroup with that many jobs.
    static void SetSingleJob(JobGroup* group, JobFunc function, void* userData);
    static void SetForEachJobs(JobGroup* group, JobForEachFunc function, void* userData, JobFunc combine);
    static void SetJobList(JobGroup* group, const JobListEntry* entries);

    void Complete(JobGroup* group, uint32_t fenceVersion);
    void Complete(const JobDoneFence& fence) { Complete(fence.group, fence.version); }
    static bool IsComplete(JobGroup* group, uint32_t fenceVersion);
    static bool IsComplete(const JobDoneFence& fence) { return IsComplete(fence.group, fence.version); }

    // Runs one ready job, or starts one queued group, on the calling thread; false without work.
    bool ExecuteOneJob();

    unsigned GetThreadCount() const { return m_ThreadCount; }
    const char* GetQueueName() const { return m_QueueName; }
    int GetPendingJobs() const { return m_PendingJobs.load(std::memory_order_relaxed); }
    int GetAwakeWorkers() const { return m_AwakeWorkers.load(std::memory_order_relaxed); }
    int GetQuitMode() const { return m_QuitMode.load(std::memory_order_acquire); }
    int GetFlags() const { return m_Flags; }
    Thread* GetThread(unsigned index) const { return m_Threads + index; }

private:
    static void* WorkerMain(void* queue);
    bool ExecuteJob(JobInfo* job, uint32_t completionVersion, uint32_t decrement);
    // Pops ready jobs of one group in a run and runs them; false without any. completed is set to the
    // group when the run finished it, else null.
    bool ExecuteReadyRun(JobGroup*& completed);
    bool FinishJobs(JobGroup* group, uint32_t decrement, bool runCombine);
    unsigned RunLength() const;
    int ClaimAndRun(JobGroup* group, JobInfo* first, uint32_t version, uint32_t decrement);
    void Dispatch(JobInfo* first, JobInfo* last, JobGroup* group);
    void ReleaseQueueReference(JobGroup* group);
    bool TakeQueuedGroup();
    void WaitForDependency(JobGroup* dependency, uint32_t dependencyVersion);
    void PushReady(JobInfo* first, JobInfo* last, unsigned count);
    void Wake(unsigned jobs);
    bool HasWork() const;
    void AbandonRemainingWork();

    AtomicStack m_ReadyJobs;
    AtomicQueue* m_GroupQueue;
    unsigned m_ThreadCount;
    Thread* m_Threads;
    CountingSemaphore m_WakeSemaphore;
    alignas(64) std::atomic<int> m_PendingJobs{0};
    alignas(64) std::atomic<int> m_AwakeWorkers{0};
    // Workers awake without work, polling for it: a scheduler wakes nobody while they can take it all.
    std::atomic<int> m_SpinningWorkers{0};
    std::atomic<int> m_QuitMode{kRunning};
    int m_Flags;
    char m_QueueName[64];
    char m_ThreadName[64];
};

// The process-wide free lists of groups and job records, shared by every queue. They exist from the
// first queue (or CreateJobSystemQueue) to the last; records are freed only when the last goes, so a
// queue shut down while others run never frees a record another queue is reading.
void AcquireJobFreeLists();
void ReleaseJobFreeLists();
