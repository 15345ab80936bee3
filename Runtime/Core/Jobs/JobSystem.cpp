/*
 * Owns the global WorkerJobQueue and wraps it in free functions that work on the caller's fence
 * slots. Scheduling first finishes the work the slot still names, then stores the new fence there.
 * JobBatchSubmitter links groups privately and publishes them as one chain, while JobFenceList
 * borrows a slot to gather several fences and ends by replacing itself with one.
 * CreateJobSystemQueue must come before any scheduling, since those paths use the queue pointer
 * unchecked.
 */
#include "Runtime/Core/Jobs/JobSystem.h"

#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ProcessorCount.h"

#include <cstddef>

namespace
{
WorkerJobQueue* s_JobQueue = nullptr;

constexpr size_t kWorkerTempBlockSize = 256 * 1024;
constexpr unsigned kMaxWorkers = 128;
// A slot holding a fence list instead of a group carries this version; real fence versions are even.
constexpr uint32_t kFenceListVersion = 1;

// Waits for the slot's work and empties the slot. It must not be given a slot that holds a fence
// list, whose pointer would be taken for a group.
void ReplaceFence(JobDoneFence* fence)
{
    if (fence->group != nullptr)
    {
        s_JobQueue->Complete(*fence);
        *fence = JobDoneFence();
    }
}
} // namespace

// One processor is left for the thread that is not a worker: 8 processors give 7 workers, 200 are
// capped at 128, and 1 or fewer still give 1.
unsigned ComputeJobWorkerCount(int processorCount)
{
    int count = processorCount - 1;
    if (count > static_cast<int>(kMaxWorkers))
        count = kMaxWorkers;
    return count < 1 ? 1u : static_cast<unsigned>(count);
}

void CreateJobSystemQueue()
{
    if (s_JobQueue != nullptr)
        return;
    // The free lists count their users, and each queue is one as well. This extra use keeps them
    // alive until both queues are gone.
    AcquireJobFreeLists();
    s_JobQueue = PLIMO_NEW(WorkerJobQueue, kMemThread)(ComputeJobWorkerCount(GetProcessorCount()),
                                                       kWorkerTempBlockSize, -1, 3, "Plimo Job System",
                                                       "Worker Thread");
    CreateBackgroundTaskQueue();
}

void DestroyJobSystemQueue()
{
    if (s_JobQueue == nullptr)
        return;
    // The background queue goes first: it still runs its waiting jobs while shutting down, and
    // those may schedule on the global queue.
    DestroyBackgroundTaskQueue();
    PLIMO_DELETE(s_JobQueue, kMemThread);
    s_JobQueue = nullptr;
    ReleaseJobFreeLists();
}

WorkerJobQueue* GetJobQueue()
{
    return s_JobQueue;
}

unsigned GetJobWorkerCount()
{
    return s_JobQueue != nullptr ? s_JobQueue->GetThreadCount() : 0;
}

bool ExecuteOneJobQueueJob()
{
    return s_JobQueue != nullptr && s_JobQueue->ExecuteOneJob();
}

// An empty fence needs no queue: results and other fence owners may go after the queue has (at shutdown).
void WaitForJobFence(JobDoneFence& fence)
{
    if (fence.group == nullptr)
        return;
    s_JobQueue->Complete(fence);
    fence = JobDoneFence();
}

// Leaves the fence as it is, so several holders can wait on the same one. A repeated wait returns
// at once because the group's version has moved on.
void CompleteJobFence(const JobDoneFence& fence)
{
    if (fence.group != nullptr)
        s_JobQueue->Complete(fence);
}

bool IsJobFenceDone(const JobDoneFence& fence)
{
    // A fence of version 12 is pending while its group is at 10 (waiting) or 11 (running). Any
    // other version counts as done, including a later one after the group was reused.
    return fence.group == nullptr || WorkerJobQueue::IsComplete(fence);
}

void EnqueueJob(JobDoneFence* fence, JobFunc function, void* userData, int flags)
{
    ScheduleJobDepends(fence, function, userData, JobDoneFence(), flags);
}

void ScheduleJobDepends(JobDoneFence* fence, JobFunc function, void* userData, const JobDoneFence& dependency,
                        int flags)
{
    // If the dependency refers to this same slot, it reads as empty afterwards, which is right
    // because that work has finished by then.
    ReplaceFence(fence);
    *fence =
        s_JobQueue->ScheduleSingleJob(function, userData, dependency.group, dependency.version, flags & 1);
}

void EnqueueJobForEach(JobDoneFence* fence, JobForEachFunc function, void* userData, unsigned count,
                       JobFunc combine, int flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobDoneFence(), combine, flags);
}

void ScheduleJobForEachDepends(JobDoneFence* fence, JobForEachFunc function, void* userData, unsigned count,
                               const JobDoneFence& dependency, JobFunc combine, int flags)
{
    // With a count of 0 the slot ends up empty and the combine function does not run.
    ReplaceFence(fence);
    *fence = s_JobQueue->ScheduleForEach(function, userData, count, combine, dependency.group,
                                         dependency.version, flags & 1);
}

void EnqueueJobList(JobDoneFence* fence, const JobListEntry* entries, unsigned count, int flags)
{
    ScheduleJobListDepends(fence, entries, count, JobDoneFence(), flags);
}

void ScheduleJobListDepends(JobDoneFence* fence, const JobListEntry* entries, unsigned count,
                            const JobDoneFence& dependency, int flags)
{
    // An empty list leaves the slot untouched, without waiting for the work it already names.
    if (count == 0)
        return;
    ReplaceFence(fence);
    *fence = s_JobQueue->ScheduleJobList(entries, count, dependency.group, dependency.version, flags & 1);
}

JobBatchSubmitter::JobBatchSubmitter(int, int limit) : m_Limit(limit)
{
    // The limit counts jobs, not groups. Without a queue the worker count is 0 and the limit
    // becomes 1, never 0.
    if (m_Limit == kLimitWorkerCount)
    {
        const unsigned workers = GetJobWorkerCount();
        m_Limit = workers < 1 ? 1 : static_cast<int>(workers);
    }
}

JobBatchSubmitter::~JobBatchSubmitter()
{
    // Groups not yet handed over are invisible to the workers, though their fences are already
    // with the callers.
    if (m_FirstGroup != nullptr)
        KickJobs();
}

void JobBatchSubmitter::AddGroup(JobDoneFence* fence, JobGroup* group, unsigned jobs)
{
    if (jobs == 0)
    {
        // Nothing to wait for: the group goes back to the free list at once.
        s_JobQueue->ScheduleGroup(group, 0);
        *fence = JobDoneFence();
        return;
    }
    // Marks the group as still held by the chain. A caller may complete the fence before the queue
    // reaches the group, and without this mark the group would be recycled while still linked.
    group->remaining.fetch_or(JobGroup::kQueueReference, std::memory_order_relaxed);
    if (m_LastGroup != nullptr)
        m_LastGroup->holder->SetNext(group->holder);
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    // The fence names the version the group will have once complete: a group now at 6 runs at 7
    // and is done at 8.
    m_LastGroup = group;
    *fence = JobDoneFence{group, group->GetVersion() + 2};
    m_PendingJobs += static_cast<int>(jobs);
    // With a limit of 7, a for-each of 5 jobs stays pending and a following one of 3 makes 8,
    // which kicks both groups.
    if (m_Limit != kNoLimit && m_PendingJobs >= m_Limit)
        KickJobs();
}

void JobBatchSubmitter::ScheduleJobDepends(JobDoneFence* fence, JobFunc function, void* userData,
                                           const JobDoneFence& dependency)
{
    ReplaceFence(fence);
    // A dependency passed in the call replaces the batch's own; the two are not combined.
    const JobDoneFence& actual = dependency.group != nullptr ? dependency : m_Dependency;
    JobGroup* group = s_JobQueue->CreateGroup(1, actual.group, actual.version);
    WorkerJobQueue::SetSingleJob(group, function, userData);
    AddGroup(fence, group, 1);
}

void JobBatchSubmitter::ScheduleJobForEachDepends(JobDoneFence* fence, JobForEachFunc function,
                                                  void* userData, unsigned count, JobFunc combine,
                                                  const JobDoneFence& dependency)
{
    ReplaceFence(fence);
    const JobDoneFence& actual = dependency.group != nullptr ? dependency : m_Dependency;
    JobGroup* group = s_JobQueue->CreateGroup(count, actual.group, actual.version);
    if (count != 0)
        WorkerJobQueue::SetForEachJobs(group, function, userData, combine);
    AddGroup(fence, group, count);
}

void JobBatchSubmitter::KickJobs()
{
    if (m_FirstGroup == nullptr)
        return;
    s_JobQueue->ScheduleGroupChain(m_FirstGroup, m_LastGroup);
    // Once published, the groups may run and be recycled at any moment, so nothing may be linked
    // to them any more.
    m_FirstGroup = m_LastGroup = nullptr;
    m_PendingJobs = 0;
}

JobFenceList* JobFenceList::FromSlot(const JobDoneFence* slot)
{
    return slot->version == kFenceListVersion ? reinterpret_cast<JobFenceList*>(slot->group) : nullptr;
}

void JobFenceList::Init(JobDoneFence* slot, int capacity)
{
    ReplaceFence(slot);
    // The slot stays empty here, so AddForEach schedules straight into it and Schedule has nothing
    // to do.
    if (capacity <= 0)
        return;
    // The struct declares one fence, but the array runs on past it: the size is the offset of the
    // array plus one fence per unit of capacity.
    const size_t size = offsetof(JobFenceList, fences) + sizeof(JobDoneFence) * static_cast<size_t>(capacity);
    JobFenceList* list =
        static_cast<JobFenceList*>(AllocateWithLabel(size, alignof(JobFenceList), kMemTempJobAlloc));
    list->capacity = capacity;
    list->count = 0;
    list->scheduled = 0;
    // The slot now owns the list. Schedule has to follow, since the job it queues is what frees
    // the memory.
    slot->group = reinterpret_cast<JobGroup*>(list);
    slot->version = kFenceListVersion;
}

void JobFenceList::AddForEach(JobDoneFence* slot, JobForEachFunc function, void* userData, unsigned count,
                              const JobDoneFence& dependency, JobFunc combine, int flags)
{
    JobFenceList* list = FromSlot(slot);
    if (list == nullptr)
    {
        // No list in the slot: the work takes the slot itself.
        ScheduleJobForEachDepends(slot, function, userData, count, dependency, combine, flags);
        return;
    }
    if (list->count >= list->capacity)
    {
        // A full list would be written past its end: report, and finish this work before going on.
        LogReport(kLogModeError, 0, "JobFenceList is full; the added work is completed at once");
        JobDoneFence fence;
        ScheduleJobForEachDepends(&fence, function, userData, count, dependency, combine, flags);
        WaitForJobFence(fence);
        return;
    }
    JobDoneFence& fence = list->fences[list->count++];
    // The list's memory is raw, and scheduling first waits on whatever fence it finds in the slot,
    // so the entry must be emptied beforehand.
    fence = JobDoneFence();
    ScheduleJobForEachDepends(&fence, function, userData, count, dependency, combine, flags);
}

namespace
{
// Runs as a job and helps with other ready work while it waits. It is the last user of the list
// and frees it.
void CompleteFenceList(void* userData)
{
    JobFenceList* list = static_cast<JobFenceList*>(userData);
    for (int i = 0; i < list->count; ++i)
        CompleteJobFence(list->fences[i]);
    FreeWithLabel(list, kMemTempJobAlloc);
}
} // namespace

void JobFenceList::Schedule(JobDoneFence* slot, int flags)
{
    JobFenceList* list = FromSlot(slot);
    if (list == nullptr)
        return;
    // The slot is emptied next, before scheduling, which would otherwise wait on the list pointer
    // as if it were a group.
    list->scheduled = 1;
    *slot = JobDoneFence();
    // A job takes a single dependency, so the first fence serves as that. With three fences the
    // job starts after the first and waits for the other two itself.
    const JobDoneFence dependency = list->count > 0 ? list->fences[0] : JobDoneFence();
    ScheduleJobDepends(slot, &CompleteFenceList, list, dependency, flags);
}
