#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"

class WorkerJobQueue;

// The global job queue for frame work and the free functions engine code schedules through. Each
// scheduling call takes the caller's fence slot: a job still in that slot finishes before the new work
// is scheduled, and the slot then holds the new work's fence.

// Creates the shared free lists, the global queue ("Plimo Job System", threads "Worker Thread") and
// the background queue. Called once at engine start.
void CreateJobSystemQueue();
void DestroyJobSystemQueue();
WorkerJobQueue* GetJobQueue();
// max(1, min(processors - 1, 128)).
unsigned ComputeJobWorkerCount(int processorCount);
unsigned GetJobWorkerCount();
// Runs one job of the global queue on the calling thread; false without work or without a queue.
bool ExecuteOneJobQueueJob();

void WaitForJobFence(JobDoneFence& fence);
void CompleteJobFence(const JobDoneFence& fence);
bool IsJobFenceDone(const JobDoneFence& fence);
inline void ClearFenceWithoutSync(JobDoneFence& fence)
{
    fence = JobDoneFence();
}

// Flags bit 0: the jobs are ready at once; otherwise they wait in the group queue.
void EnqueueJob(JobDoneFence* fence, JobFunc function, void* userData, int flags = 0);
void ScheduleJobDepends(JobDoneFence* fence, JobFunc function, void* userData, const JobDoneFence& dependency,
                        int flags = 0);
void EnqueueJobForEach(JobDoneFence* fence, JobForEachFunc function, void* userData, unsigned count,
                       JobFunc combine, int flags = 0);
void ScheduleJobForEachDepends(JobDoneFence* fence, JobForEachFunc function, void* userData, unsigned count,
                               const JobDoneFence& dependency, JobFunc combine, int flags = 0);
void EnqueueJobList(JobDoneFence* fence, const JobListEntry* entries, unsigned count, int flags = 0);
void ScheduleJobListDepends(JobDoneFence* fence, const JobListEntry* entries, unsigned count,
                            const JobDoneFence& dependency, int flags = 0);

// Collects groups on one thread and hands them to the global queue in one step.
class JobBatchSubmitter
{
public:
    static constexpr int kLimitWorkerCount = -2;
    static constexpr int kNoLimit = -1;

    explicit JobBatchSubmitter(int flags = 0, int limit = kLimitWorkerCount);
    ~JobBatchSubmitter();

    JobBatchSubmitter(const JobBatchSubmitter&) = delete;
    JobBatchSubmitter& operator=(const JobBatchSubmitter&) = delete;

    void ScheduleJobDepends(JobDoneFence* fence, JobFunc function, void* userData,
                            const JobDoneFence& dependency = JobDoneFence());
    void ScheduleJobForEachDepends(JobDoneFence* fence, JobForEachFunc function, void* userData,
                                   unsigned count, JobFunc combine,
                                   const JobDoneFence& dependency = JobDoneFence());
    void KickJobs();

    void SetDependency(const JobDoneFence& dependency) { m_Dependency = dependency; }
    int GetPendingJobs() const { return m_PendingJobs; }
    int GetLimit() const { return m_Limit; }

private:
    void AddGroup(JobDoneFence* fence, JobGroup* group, unsigned jobs);

    JobGroup* m_FirstGroup = nullptr;
    JobGroup* m_LastGroup = nullptr;
    JobDoneFence m_Dependency;
    int m_Limit;
    int m_PendingJobs = 0;
};

// Turns many fences into one, in a caller's fence slot: between Init and Schedule the slot holds the
// list and must not be waited on; after Schedule it completes once every recorded fence has.
struct JobFenceList
{
    int capacity;
    int count;
    int scheduled;
    JobDoneFence fences[1];

    static void Init(JobDoneFence* slot, int capacity);
    static void AddForEach(JobDoneFence* slot, JobForEachFunc function, void* userData, unsigned count,
                           const JobDoneFence& dependency, JobFunc combine, int flags = 0);
    static void Schedule(JobDoneFence* slot, int flags = 0);
    static JobFenceList* FromSlot(const JobDoneFence* slot);
};
