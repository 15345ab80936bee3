#include "Runtime/Core/Jobs/WorkerJobQueue.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sched.h>

namespace
{
// Polls (each after a growing pause) before an idle worker sleeps: some 10 to 20 microseconds, about
// the cost of the wake-up it saves. A longer spin took a third of an idle worker's time between bursts.
constexpr int kIdleSpinsBeforeSleep = 40;
constexpr int kIdleMaxPauses = 16;
// A worker that idled and then sees ready work first lets the thread that made it ready take it: that
// thread usually waits for it next, and a job run where it was made never crosses a cache.
constexpr int kWakeGracePauses = 8;
// Pauses a waiting thread spins, watching its group, before the main thread blocks.
constexpr int kWaitSpinsBeforeBlocking = 4000;
// Longest run of one group's ready jobs a thread takes in one step.
constexpr unsigned kMaxRunLength = 32;

AtomicStack* s_FreeGroups = nullptr;
AtomicStack* s_FreeJobs = nullptr;
// Record arrays a group outgrew. A thread that lost a race may still read a link in one, so they stay
// until the free lists go.
AtomicStack* s_RetiredRecords = nullptr;
int s_FreeListUsers = 0;

Mutex& FreeListMutex()
{
    static Mutex mutex;
    return mutex;
}

// The function of a waiter record: the completing thread wakes the blocked thread with it.
void SignalWaiter(void* semaphore)
{
    static_cast<Semaphore*>(semaphore)->Signal();
}

void DestroyThreadSemaphore(void* semaphore)
{
    PLIMO_DELETE(static_cast<Semaphore*>(semaphore), kMemThread);
}

const pthread_key_t s_ThreadSemaphoreKey = []
{
    pthread_key_t key;
    pthread_key_create(&key, &DestroyThreadSemaphore);
    return key;
}();

Semaphore* GetThreadSemaphore()
{
    Semaphore* semaphore = static_cast<Semaphore*>(pthread_getspecific(s_ThreadSemaphoreKey));
    if (semaphore == nullptr)
    {
        semaphore = PLIMO_NEW(Semaphore, kMemThread)();
        pthread_setspecific(s_ThreadSemaphoreKey, semaphore);
    }
    return semaphore;
}

JobInfo* AllocateJobInfo()
{
    JobInfo* job = static_cast<JobInfo*>(s_FreeJobs->Pop());
    if (job != nullptr)
        return job;
    void* memory = AllocateWithLabel(sizeof(JobInfo), 16, kMemThread);
    std::memset(memory, 0, sizeof(JobInfo));
    return static_cast<JobInfo*>(memory);
}

void FreeJobInfo(JobInfo* job)
{
    s_FreeJobs->Push(job);
}

uint32_t JobCountOf(JobGroup* group)
{
    const uint32_t jobs = group->remaining.load(std::memory_order_relaxed) & ~JobGroup::kQueueReference;
    return group->combineFunction != nullptr ? jobs - 1 : jobs;
}

void FreeGroupMemory(JobGroup* group)
{
    AtomicQueueNode* holder = group->holder;
    if (group->records != nullptr)
        FreeWithLabel(group->records, kMemThread);
    FreeWithLabel(group, kMemThread);
    FreeWithLabel(holder, kMemThread);
}

// The last group a thread recycled, kept for the next group it creates: a thread that schedules and
// waits for its own work then never touches the shared free list. Given back when the thread ends.
struct RecycledGroupSlot
{
    JobGroup* group = nullptr;

    ~RecycledGroupSlot()
    {
        if (group == nullptr)
            return;
        Mutex::AutoLock lock(FreeListMutex());
        if (s_FreeGroups != nullptr)
            s_FreeGroups->Push(group->holder);
        else
            FreeGroupMemory(group);
        group = nullptr;
    }
};
thread_local RecycledGroupSlot t_RecycledGroup;

void RecycleGroup(JobGroup* group)
{
    RecycledGroupSlot& slot = t_RecycledGroup;
    if (slot.group == nullptr)
        slot.group = group;
    else
        s_FreeGroups->Push(group->holder);
}

// Appends first ... last to a running group's waiters; fails once the group left that version.
bool AppendWaiters(JobGroup* group, JobInfo* first, JobInfo* last, uint32_t expectedVersion)
{
    for (;;)
    {
        const AtomicTaggedPointer state = group->state.Load();
        if (static_cast<uint32_t>(state.tag) != expectedVersion)
            return false;
        last->SetNext(static_cast<AtomicNode*>(state.pointer));
        if (group->state.CompareAndSwap(state, first, state.tag))
            return true;
    }
}

void CallJob(JobInfo* job)
{
    if (job->flags & JobInfo::kForEachFlag)
        reinterpret_cast<JobForEachFunc>(job->function)(job->userData, job->flags & JobInfo::kIndexMask);
    else
        reinterpret_cast<JobFunc>(job->function)(job->userData);
}
} // namespace

void AcquireJobFreeLists()
{
    Mutex::AutoLock lock(FreeListMutex());
    if (s_FreeListUsers++ == 0)
    {
        s_FreeGroups = CreateAtomicStack();
        s_FreeJobs = CreateAtomicStack();
        s_RetiredRecords = CreateAtomicStack();
    }
}

void ReleaseJobFreeLists()
{
    Mutex::AutoLock lock(FreeListMutex());
    if (s_FreeListUsers == 0 || --s_FreeListUsers != 0)
        return;
    if (t_RecycledGroup.group != nullptr)
    {
        s_FreeGroups->Push(t_RecycledGroup.group->holder);
        t_RecycledGroup.group = nullptr;
    }
    for (AtomicNode* node = s_FreeGroups->PopAll(); node != nullptr;)
    {
        AtomicQueueNode* holder = static_cast<AtomicQueueNode*>(node);
        node = node->Next();
        FreeGroupMemory(static_cast<JobGroup*>(holder->GetData(0)));
    }
    for (AtomicNode* node = s_RetiredRecords->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->Next();
        FreeWithLabel(node, kMemThread);
        node = next;
    }
    DestroyAtomicStack(s_RetiredRecords);
    for (AtomicNode* node = s_FreeJobs->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->Next();
        FreeWithLabel(node, kMemThread);
        node = next;
    }
    DestroyAtomicStack(s_FreeGroups);
    DestroyAtomicStack(s_FreeJobs);
    s_FreeGroups = s_FreeJobs = s_RetiredRecords = nullptr;
}

WorkerJobQueue::WorkerJobQueue(unsigned threadCount, size_t tempBlockSize, int processorBase, int flags,
                               const char* queueName, const char* threadName)
    : m_ThreadCount(threadCount), m_Threads(nullptr), m_WakeSemaphore(0, threadCount), m_Flags(flags)
{
    AcquireJobFreeLists();
    m_GroupQueue = CreateAtomicQueue(kMemThread);
    std::snprintf(m_QueueName, sizeof(m_QueueName), "%s", queueName != nullptr ? queueName : "");
    std::snprintf(m_ThreadName, sizeof(m_ThreadName), "%s", threadName != nullptr ? threadName : "");

    if (threadCount == 0)
        return;
    m_Threads =
        static_cast<Thread*>(AllocateWithLabel(sizeof(Thread) * threadCount, alignof(Thread), kMemThread));
    for (unsigned i = 0; i < threadCount; ++i)
        new (m_Threads + i) Thread();
    for (unsigned i = 0; i < threadCount; ++i)
    {
        Thread& thread = m_Threads[i];
        thread.SetName(m_ThreadName);
        thread.SetTempBlockSize(tempBlockSize);
        const int mask = processorBase < 0 ? -1 : 1 << (processorBase + static_cast<int>(i));
        thread.Run(&WorkerJobQueue::WorkerMain, this, 0, mask);
    }
}

WorkerJobQueue::~WorkerJobQueue()
{
    if (m_QuitMode.load(std::memory_order_acquire) == kRunning)
        Shutdown(kQuitAtOnce);
    DestroyAtomicQueue(m_GroupQueue, kMemThread);
    ReleaseJobFreeLists();
}

void WorkerJobQueue::Shutdown(QuitMode mode)
{
    int expected = kRunning;
    if (!m_QuitMode.compare_exchange_strong(expected, mode, std::memory_order_acq_rel))
        return;
    if (m_ThreadCount != 0)
        m_WakeSemaphore.Release(static_cast<int>(m_ThreadCount));
    for (unsigned i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].WaitForExit(true);
    for (unsigned i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].~Thread();
    FreeWithLabel(m_Threads, kMemThread);
    m_Threads = nullptr;

    if (mode == kQuitWhenIdle)
    {
        // Work a queue without threads never got to still runs.
        while (ExecuteOneJob())
        {
        }
    }
    AbandonRemainingWork();
}

void WorkerJobQueue::SetThreadPriority(int priority)
{
    for (unsigned i = 0; m_Threads != nullptr && i < m_ThreadCount; ++i)
        m_Threads[i].SetPriority(priority);
}

JobGroup* WorkerJobQueue::CreateGroup(unsigned jobCount, JobGroup* dependency, uint32_t dependencyVersion)
{
    JobGroup* group = t_RecycledGroup.group;
    t_RecycledGroup.group = nullptr;
    AtomicQueueNode* holder =
        group != nullptr ? group->holder : static_cast<AtomicQueueNode*>(s_FreeGroups->Pop());
    if (holder != nullptr)
    {
        group = static_cast<JobGroup*>(holder->GetData(0));
        holder->SetData(1, nullptr);
        holder->SetData(2, nullptr);
    }
    else
    {
        holder = static_cast<AtomicQueueNode*>(AllocateWithLabel(sizeof(AtomicQueueNode), 16, kMemThread));
        std::memset(static_cast<void*>(holder), 0, sizeof(AtomicQueueNode));
        group = static_cast<JobGroup*>(AllocateWithLabel(sizeof(JobGroup), alignof(JobGroup), kMemThread));
        std::memset(static_cast<void*>(group), 0, sizeof(JobGroup));
        holder->SetData(0, group);
    }
    group->holder = holder;
    holder->SetNext(nullptr);

    if (jobCount > group->recordCapacity)
    {
        if (group->records != nullptr)
            s_RetiredRecords->Push(group->records);
        group->records =
            static_cast<JobInfo*>(AllocateWithLabel(sizeof(JobInfo) * jobCount, 16, kMemThread));
        std::memset(static_cast<void*>(group->records), 0, sizeof(JobInfo) * jobCount);
        group->recordCapacity = jobCount;
    }
    JobInfo* first = jobCount != 0 ? group->records : nullptr;
    JobInfo* last = jobCount != 0 ? group->records + jobCount - 1 : nullptr;
    for (unsigned i = 0; i < jobCount; ++i)
    {
        JobInfo* job = group->records + i;
        // Atomic: a thread that lost a race for the ready stack may still compare it.
        __atomic_store_n(&job->group, group, __ATOMIC_RELAXED);
        job->flags = 0;
        job->SetNext(job != last ? job + 1 : nullptr);
    }
    group->lastJob = last;
    group->remaining.store(jobCount, std::memory_order_relaxed);
    group->combineFunction = nullptr;
    group->combineUserData = nullptr;
    group->dependency = jobCount != 0 ? dependency : nullptr;
    group->dependencyVersion = jobCount != 0 ? dependencyVersion : 0;
    // Others may still read the version of a recycled group, never change it: the version stays and
    // only the list is set.
    group->state.StorePointer(first);
    return group;
}

void WorkerJobQueue::SetSingleJob(JobGroup* group, JobFunc function, void* userData)
{
    JobInfo* job = static_cast<JobInfo*>(group->state.LoadPointer());
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    job->flags = 0;
}

void WorkerJobQueue::SetForEachJobs(JobGroup* group, JobForEachFunc function, void* userData, JobFunc combine)
{
    unsigned index = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->state.LoadPointer()); job != nullptr;
         job = static_cast<JobInfo*>(job->Next()), ++index)
    {
        job->function = reinterpret_cast<void*>(function);
        job->userData = userData;
        job->flags = index | JobInfo::kForEachFlag | JobInfo::kMultiJobFlag;
    }
    if (combine != nullptr)
    {
        group->combineFunction = combine;
        group->combineUserData = userData;
        group->remaining.fetch_add(1, std::memory_order_relaxed);
    }
}

void WorkerJobQueue::SetJobList(JobGroup* group, const JobListEntry* entries)
{
    unsigned index = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->state.LoadPointer()); job != nullptr;
         job = static_cast<JobInfo*>(job->Next()), ++index)
    {
        job->function = reinterpret_cast<void*>(entries[index].function);
        job->userData = entries[index].userData;
        job->flags = JobInfo::kMultiJobFlag;
    }
}

JobDoneFence WorkerJobQueue::ScheduleGroup(JobGroup* group, int flags)
{
    const AtomicTaggedPointer state = group->state.Load();
    if (state.pointer == nullptr)
    {
        // A group without jobs is never waited on: it goes straight back to the free list.
        RecycleGroup(group);
        return JobDoneFence();
    }
    const JobDoneFence fence = {group, static_cast<uint32_t>(state.tag) + 2};
    const uint32_t jobs = JobCountOf(group);
    m_PendingJobs.fetch_add(static_cast<int>(jobs), std::memory_order_relaxed);
    if (flags & 1)
    {
        // Not yet visible to other threads: no swap needed.
        group->state.StoreUnshared(nullptr, state.tag + 1);
        Dispatch(static_cast<JobInfo*>(state.pointer), group->lastJob, group);
    }
    else
    {
        group->remaining.fetch_or(JobGroup::kQueueReference, std::memory_order_relaxed);
        m_GroupQueue->Enqueue(group->holder);
    }
    Wake(jobs);
    return fence;
}

JobDoneFence WorkerJobQueue::ScheduleSingleJob(JobFunc function, void* userData, JobGroup* dependency,
                                               uint32_t dependencyVersion, int flags)
{
    JobGroup* group = CreateGroup(1, dependency, dependencyVersion);
    SetSingleJob(group, function, userData);
    return ScheduleGroup(group, flags);
}

JobDoneFence WorkerJobQueue::ScheduleForEach(JobForEachFunc function, void* userData, unsigned count,
                                             JobFunc combine, JobGroup* dependency,
                                             uint32_t dependencyVersion, int flags)
{
    JobGroup* group = CreateGroup(count, dependency, dependencyVersion);
    if (count != 0)
        SetForEachJobs(group, function, userData, combine);
    return ScheduleGroup(group, flags);
}

JobDoneFence WorkerJobQueue::ScheduleJobList(const JobListEntry* entries, unsigned count,
                                             JobGroup* dependency, uint32_t dependencyVersion, int flags)
{
    JobGroup* group = CreateGroup(count, dependency, dependencyVersion);
    SetJobList(group, entries);
    return ScheduleGroup(group, flags);
}

unsigned WorkerJobQueue::ScheduleGroupChain(JobGroup* first, JobGroup* last)
{
    unsigned jobs = 0;
    for (AtomicQueueNode* holder = first->holder;; holder = static_cast<AtomicQueueNode*>(holder->Next()))
    {
        jobs += JobCountOf(static_cast<JobGroup*>(holder->GetData(0)));
        if (holder == last->holder)
            break;
    }
    m_PendingJobs.fetch_add(static_cast<int>(jobs), std::memory_order_relaxed);
    m_GroupQueue->EnqueueAll(first->holder, last->holder);
    Wake(jobs);
    return jobs;
}

bool WorkerJobQueue::HasWork() const
{
    return !m_ReadyJobs.IsEmpty() || !m_GroupQueue->IsEmpty();
}

void WorkerJobQueue::Wake(unsigned jobs)
{
    // The work is published (a locked swap) before this reads the spinning count, and a spinning
    // worker leaves the count before it looks for work a last time: either it finds the work or the
    // wake-up happens.
    if (m_SpinningWorkers.load(std::memory_order_seq_cst) >= m_PendingJobs.load(std::memory_order_relaxed))
        return;
    const unsigned count = jobs < m_ThreadCount ? jobs : m_ThreadCount;
    if (count != 0)
        m_WakeSemaphore.Release(static_cast<int>(count));
}

void WorkerJobQueue::PushReady(JobInfo* first, JobInfo* last, unsigned count)
{
    m_ReadyJobs.PushAll(first, last);
    Wake(count);
}

// Jobs whose dependency has not finished never occupy a thread: they hang on the dependency as waiters
// and are released when it completes. A pending dependency met on the way is claimed, so its jobs
// become ready first.
void WorkerJobQueue::Dispatch(JobInfo* first, JobInfo* last, JobGroup* group)
{
    JobGroup* dependency = group->dependency;
    uint32_t dependencyVersion = group->dependencyVersion;
    while (dependency != nullptr)
    {
        const AtomicTaggedPointer state = dependency->state.Load();
        const uint32_t version = static_cast<uint32_t>(state.tag);
        if (version == dependencyVersion - 2 && state.pointer != nullptr)
        {
            if (dependency->state.CompareAndSwap(state, nullptr, state.tag + 1))
            {
                // Claimed: the dependency cannot complete before its jobs, dispatched next, have run.
                AppendWaiters(dependency, first, last, dependencyVersion - 1);
                first = static_cast<JobInfo*>(state.pointer);
                last = dependency->lastJob;
                const uint32_t nextVersion = dependency->dependencyVersion;
                dependency = dependency->dependency;
                dependencyVersion = nextVersion;
                continue;
            }
            if (!AppendWaiters(dependency, first, last, dependencyVersion - 1))
                m_ReadyJobs.PushAll(first, last);
            return;
        }
        if (version == dependencyVersion - 1)
        {
            if (!AppendWaiters(dependency, first, last, dependencyVersion - 1))
                m_ReadyJobs.PushAll(first, last);
            return;
        }
        break;
    }
    m_ReadyJobs.PushAll(first, last);
}

void WorkerJobQueue::WaitForDependency(JobGroup* dependency, uint32_t dependencyVersion)
{
    while (!IsComplete(dependency, dependencyVersion))
    {
        const AtomicTaggedPointer state = dependency->state.Load();
        if (static_cast<uint32_t>(state.tag) == dependencyVersion - 2 && state.pointer != nullptr)
        {
            ClaimAndRun(dependency, static_cast<JobInfo*>(state.pointer), static_cast<uint32_t>(state.tag),
                        1);
            continue;
        }
        JobInfo* job = static_cast<JobInfo*>(m_ReadyJobs.Pop());
        if (job != nullptr)
            ExecuteJob(job, 0, 1);
        else
            sched_yield();
    }
}

bool WorkerJobQueue::ExecuteJob(JobInfo* job, uint32_t, uint32_t decrement)
{
    JobGroup* group = job->group;
    m_PendingJobs.fetch_sub(1, std::memory_order_relaxed);
    if (group->dependency != nullptr)
        WaitForDependency(group->dependency, group->dependencyVersion);
    CallJob(job);
    return FinishJobs(group, decrement, true);
}

unsigned WorkerJobQueue::RunLength() const
{
    // About two runs for every thread that may take part, so the work still spreads.
    const int pending = m_PendingJobs.load(std::memory_order_relaxed);
    const unsigned length = pending > 0 ? static_cast<unsigned>(pending) / (2 * (m_ThreadCount + 1)) : 1;
    return length < 1 ? 1 : length > kMaxRunLength ? kMaxRunLength : length;
}

bool WorkerJobQueue::ExecuteReadyRun(JobGroup*& completed)
{
    unsigned count = 0;
    JobInfo* job = static_cast<JobInfo*>(m_ReadyJobs.PopRun(
        RunLength(),
        [](const AtomicNode* first, const AtomicNode* node)
        {
            return __atomic_load_n(&static_cast<const JobInfo*>(node)->group, __ATOMIC_RELAXED) ==
                   __atomic_load_n(&static_cast<const JobInfo*>(first)->group, __ATOMIC_RELAXED);
        },
        count));
    completed = nullptr;
    if (job == nullptr)
        return false;
    JobGroup* group = job->group;
    m_PendingJobs.fetch_sub(static_cast<int>(count), std::memory_order_relaxed);
    if (group->dependency != nullptr)
        WaitForDependency(group->dependency, group->dependencyVersion);
    for (unsigned i = 0; i < count; ++i)
    {
        JobInfo* next = static_cast<JobInfo*>(job->Next());
        CallJob(job);
        job = next;
    }
    if (FinishJobs(group, count, true))
        completed = group;
    return true;
}

bool WorkerJobQueue::FinishJobs(JobGroup* group, uint32_t decrement, bool runCombine)
{
    // Read before the decrement: once other jobs see it, the group may complete and be reused.
    const JobFunc combine = group->combineFunction;
    uint32_t remaining = group->remaining.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if (combine != nullptr && (remaining & ~JobGroup::kQueueReference) == 1)
    {
        if (runCombine)
            combine(group->combineUserData);
        remaining = group->remaining.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    else if ((remaining & ~JobGroup::kQueueReference) != 0)
    {
        return false;
    }

    // The last job: complete the group and release what waited for it.
    AtomicTaggedPointer state;
    do
        state = group->state.Load();
    while (!group->state.CompareAndSwap(state, nullptr, state.tag + 1));

    JobInfo* readyFirst = nullptr;
    JobInfo* readyLast = nullptr;
    unsigned readyCount = 0;
    JobInfo* freeFirst = nullptr;
    JobInfo* freeLast = nullptr;
    for (JobInfo* waiter = static_cast<JobInfo*>(state.pointer); waiter != nullptr;)
    {
        JobInfo* next = static_cast<JobInfo*>(waiter->Next());
        if (waiter->function == reinterpret_cast<void*>(&SignalWaiter))
        {
            SignalWaiter(waiter->userData);
            waiter->SetNext(freeFirst);
            freeFirst = waiter;
            if (freeLast == nullptr)
                freeLast = waiter;
        }
        else
        {
            waiter->SetNext(readyFirst);
            readyFirst = waiter;
            if (readyLast == nullptr)
                readyLast = waiter;
            ++readyCount;
        }
        waiter = next;
    }
    if (readyFirst != nullptr)
        PushReady(readyFirst, readyLast, readyCount);
    if (freeFirst != nullptr)
        s_FreeJobs->PushAll(freeFirst, freeLast);
    if (remaining == 0)
        RecycleGroup(group);
    return true;
}

int WorkerJobQueue::ClaimAndRun(JobGroup* group, JobInfo* first, uint32_t version, uint32_t decrement)
{
    const AtomicTaggedPointer expected = {first, group->state.LoadTag()};
    if (static_cast<uint32_t>(expected.tag) != version ||
        !group->state.CompareAndSwap(expected, nullptr, expected.tag + 1))
    {
        if (decrement & JobGroup::kQueueReference)
            ReleaseQueueReference(group);
        return 0;
    }
    if (group->dependency != nullptr)
    {
        Dispatch(first, group->lastJob, group);
        if (decrement & JobGroup::kQueueReference)
            ReleaseQueueReference(group);
        return 0;
    }
    JobInfo* last = group->lastJob;
    if (first == last)
    {
        ExecuteJob(first, version + 2, decrement);
        return 1;
    }
    m_ReadyJobs.PushAll(static_cast<JobInfo*>(first->Next()), last);
    ExecuteJob(first, version + 2, decrement);
    return -1;
}

void WorkerJobQueue::ReleaseQueueReference(JobGroup* group)
{
    const uint32_t remaining =
        group->remaining.fetch_add(JobGroup::kQueueReference, std::memory_order_acq_rel) +
        JobGroup::kQueueReference;
    if (remaining != 0)
        return;
    // The thread that ran the last job may still be completing the group.
    while (group->GetVersion() & 1)
        sched_yield();
    RecycleGroup(group);
}

bool WorkerJobQueue::TakeQueuedGroup()
{
    AtomicQueueNode* holder = m_GroupQueue->Dequeue();
    if (holder == nullptr)
        return false;
    // The queue hands back a different node with the same payload: it becomes the group's holder.
    JobGroup* group = static_cast<JobGroup*>(holder->GetData(0));
    group->holder = holder;
    const AtomicTaggedPointer state = group->state.Load();
    if (state.pointer != nullptr && (state.tag & 1) == 0)
        ClaimAndRun(group, static_cast<JobInfo*>(state.pointer), static_cast<uint32_t>(state.tag),
                    1 | JobGroup::kQueueReference);
    else
        ReleaseQueueReference(group);
    return true;
}

bool WorkerJobQueue::ExecuteOneJob()
{
    JobInfo* job = static_cast<JobInfo*>(m_ReadyJobs.Pop());
    if (job != nullptr)
    {
        ExecuteJob(job, 0, 1);
        return true;
    }
    return TakeQueuedGroup();
}

void* WorkerJobQueue::WorkerMain(void* argument)
{
    WorkerJobQueue* queue = static_cast<WorkerJobQueue*>(argument);
    queue->m_AwakeWorkers.fetch_add(1, std::memory_order_relaxed);
    int idleSpins = 0;
    for (;;)
    {
        const int quitMode = queue->m_QuitMode.load(std::memory_order_acquire);
        if (quitMode == kQuitAtOnce)
            break;
        // An idle worker watches the pending count alone, so that the lines of the ready stack and the
        // group queue stay with the threads at work. The count is a hint: before sleeping the worker
        // looks at the containers themselves.
        bool look = true;
        if (idleSpins != 0)
        {
            look = queue->m_PendingJobs.load(std::memory_order_relaxed) > 0;
            if (look)
            {
                for (int i = 0; i < kWakeGracePauses; ++i)
                    __builtin_ia32_pause();
                look = queue->m_PendingJobs.load(std::memory_order_relaxed) > 0;
            }
        }
        JobGroup* completed;
        if (look)
        {
            // A spinning worker leaves the spinning count before it looks: the job it takes may run for
            // long, and while it is counted, Wake takes it for a thread free to take the next job and
            // wakes nobody. Back to spinning, it counts again.
            if (idleSpins != 0)
                queue->m_SpinningWorkers.fetch_sub(1, std::memory_order_seq_cst);
            if (queue->ExecuteReadyRun(completed) || queue->TakeQueuedGroup())
            {
                idleSpins = 0;
                continue;
            }
            if (idleSpins != 0)
                queue->m_SpinningWorkers.fetch_add(1, std::memory_order_seq_cst);
        }
        if (quitMode == kQuitWhenIdle)
            break;
        // Frame work comes in bursts: stay awake briefly, so that the next burst neither pays for a
        // system wake-up nor waits for one, then sleep until work is published, also while pending jobs
        // wait on dependencies that other threads are running. The polls thin out, so that idle
        // workers leave the shared lines to the threads at work.
        if (idleSpins == 0)
            queue->m_SpinningWorkers.fetch_add(1, std::memory_order_seq_cst);
        if (idleSpins++ < kIdleSpinsBeforeSleep)
        {
            const int pauses = idleSpins < kIdleMaxPauses ? idleSpins : kIdleMaxPauses;
            for (int i = 0; i < pauses; ++i)
                __builtin_ia32_pause();
            continue;
        }
        idleSpins = 0;
        queue->m_SpinningWorkers.fetch_sub(1, std::memory_order_seq_cst);
        queue->m_AwakeWorkers.fetch_sub(1, std::memory_order_seq_cst);
        if (!queue->HasWork())
            queue->m_WakeSemaphore.Wait();
        queue->m_AwakeWorkers.fetch_add(1, std::memory_order_relaxed);
    }
    if (idleSpins != 0)
        queue->m_SpinningWorkers.fetch_sub(1, std::memory_order_seq_cst);
    queue->m_AwakeWorkers.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
}

void WorkerJobQueue::Complete(JobGroup* group, uint32_t fenceVersion)
{
    if (group == nullptr)
        return;
    const AtomicTaggedPointer state = group->state.Load();
    if (static_cast<uint32_t>(state.tag) == fenceVersion - 2 && state.pointer != nullptr)
    {
        if (ClaimAndRun(group, static_cast<JobInfo*>(state.pointer), fenceVersion - 2, 1) > 0)
            return;
    }
    int spins = 0;
    while (group->GetVersion() == fenceVersion - 1)
    {
        JobGroup* completed;
        if (ExecuteReadyRun(completed))
        {
            if (completed == group)
                return;
            spins = 0;
            continue;
        }
        // The last jobs usually finish on other threads within moments: watch before sleeping.
        if (spins < kWaitSpinsBeforeBlocking)
        {
            ++spins;
            __builtin_ia32_pause();
            continue;
        }
        if (Thread::CurrentThreadIsMainThread())
        {
            // Only the main thread sleeps; the thread completing the group signals it.
            Semaphore* semaphore = GetThreadSemaphore();
            JobInfo* waiter = AllocateJobInfo();
            waiter->function = reinterpret_cast<void*>(&SignalWaiter);
            waiter->userData = semaphore;
            waiter->flags = 0;
            waiter->group = nullptr;
            if (AppendWaiters(group, waiter, waiter, fenceVersion - 1))
                semaphore->WaitForSignal();
            else
                FreeJobInfo(waiter);
        }
        else
        {
            sched_yield();
        }
    }
}

bool WorkerJobQueue::IsComplete(JobGroup* group, uint32_t fenceVersion)
{
    if (group == nullptr)
        return true;
    const uint32_t version = group->GetVersion();
    return version != fenceVersion - 2 && version != fenceVersion - 1;
}

// After a fast shutdown nothing runs the jobs left behind: complete their groups without running them,
// so that every fence reads as complete and every blocked waiter is woken.
void WorkerJobQueue::AbandonRemainingWork()
{
    for (;;)
    {
        JobInfo* job = static_cast<JobInfo*>(m_ReadyJobs.Pop());
        if (job != nullptr)
        {
            m_PendingJobs.fetch_sub(1, std::memory_order_relaxed);
            FinishJobs(job->group, 1, false);
            continue;
        }
        AtomicQueueNode* holder = m_GroupQueue->Dequeue();
        if (holder == nullptr)
            break;
        JobGroup* group = static_cast<JobGroup*>(holder->GetData(0));
        group->holder = holder;
        const AtomicTaggedPointer state = group->state.Load();
        if (state.pointer != nullptr && (state.tag & 1) == 0 &&
            group->state.CompareAndSwap(state, nullptr, state.tag + 1))
            m_ReadyJobs.PushAll(static_cast<JobInfo*>(state.pointer), group->lastJob);
        ReleaseQueueReference(group);
    }
}
