/*
 * Exercises the job queues through their public calls: tests schedule small jobs that bump atomic
 * counters or record their order, then complete fences and check what ran. The first part builds
 * private WorkerJobQueue objects with a chosen number of workers, the middle part shares one
 * global queue through JobSystemTest, and the range and block helpers are checked as plain
 * arithmetic. Job data mostly lives on the test's stack, so work has to be completed before the
 * scope that holds its data ends. The Stress tests repeat their scheduling for a number of rounds
 * taken from StressSize.
 */
#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Testing/StressSize.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
void Increment(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

// The user pointer is the first element of a counter array, which must hold at least as many
// counters as the group has jobs.
void IncrementIndexed(void* counters, unsigned index)
{
    static_cast<std::atomic<int>*>(counters)[index].fetch_add(1);
}

// A queue with a given number of workers, with the shared free lists around it.
class WorkerJobQueueTest : public testing::Test
{
protected:
    // Call this once per test at most: the fixture keeps a single pointer, and TearDown deletes
    // just the queue stored last.
    WorkerJobQueue* MakeQueue(unsigned threads)
    {
        m_Queue = new WorkerJobQueue(threads, 64 * 1024, -1, 0, "Test Queue", "Test Worker");
        return m_Queue;
    }
    // Runs after the test body's locals are gone, so a job still pending here would touch dead
    // stack data; tests complete their fences first. A test that made no queue deletes null, which
    // does nothing.
    void TearDown() override { delete m_Queue; }

    WorkerJobQueue* m_Queue = nullptr;
};

// Records what ran in which order, for dependency checks.
struct Order
{
    // Counts the steps run so far. Positions start at 1, so a slot still at 0 means its step never
    // ran.
    std::atomic<int> next{0};
    std::atomic<int> slots[8] = {};
};
struct Step
{
    Order* order;
    int slot;
};
void RecordStep(void* user)
{
    Step* step = static_cast<Step*>(user);
    // The increment is atomic, so two steps running at the same time cannot be given the same
    // position.
    step->order->slots[step->slot] = ++step->order->next;
}
} // namespace

TEST_F(WorkerJobQueueTest, EmptyFenceIsComplete)
{
    WorkerJobQueue* queue = MakeQueue(1);
    EXPECT_TRUE(WorkerJobQueue::IsComplete(JobDoneFence()));
    // Has to return at once: no job stands behind an empty fence that could ever end the wait.
    queue->Complete(JobDoneFence());
    // A group without jobs gives the empty fence.
    JobGroup* empty = queue->CreateGroup(0, nullptr, 0);
    EXPECT_TRUE(queue->ScheduleGroup(empty, 1).IsEmpty());
}

TEST_F(WorkerJobQueueTest, QueuedGroupCompletedBeforeAnyWorkerRunsOnTheCaller)
{
    // No workers: the group waits in the queue until the caller completes it.
    WorkerJobQueue* queue = MakeQueue(0);
    struct Seen
    {
        std::atomic<bool> onCaller{false};
    } seen;
    // The job stores its answer in a local of this test, which is why the fence is completed
    // before the local goes out of scope.
    const JobDoneFence fence = queue->ScheduleSingleJob(
        [](void* user) { static_cast<Seen*>(user)->onCaller = Thread::CurrentThreadIsMainThread(); }, &seen,
        nullptr, 0, 0);
    // Not a race: with zero workers, nothing can have run the job before this thread calls
    // Complete.
    EXPECT_FALSE(WorkerJobQueue::IsComplete(fence));
    queue->Complete(fence);
    EXPECT_TRUE(seen.onCaller.load());
    EXPECT_TRUE(WorkerJobQueue::IsComplete(fence));
    // Dequeuing the holder later finds nothing to run, releases the queue's reference and recycles the
    // group: the next group reuses it, and the old fence still reads as complete.
    EXPECT_TRUE(queue->ExecuteOneJob());
    // The first call returned true although the job had already run, because it still had the
    // leftover entry to clear; now the queue is empty.
    EXPECT_FALSE(queue->ExecuteOneJob());
    std::atomic<int> counter{0};
    const JobDoneFence next = queue->ScheduleSingleJob(&Increment, &counter, nullptr, 0, 1);
    EXPECT_EQ(next.group, fence.group);
    // Both fences now point at the same group, so the version alone tells them apart. Without a
    // newer version the old fence would seem pending again as soon as the group is reused.
    EXPECT_GE(next.version, fence.version + 2);
    EXPECT_TRUE(WorkerJobQueue::IsComplete(fence));
    EXPECT_FALSE(WorkerJobQueue::IsComplete(next));
    queue->Complete(next);
    EXPECT_EQ(counter.load(), 1);
}

TEST_F(WorkerJobQueueTest, ForEachCombineRunsOnceAfterTheLastJob)
{
    WorkerJobQueue* queue = MakeQueue(1);
    struct Data
    {
        std::atomic<int> jobs[4] = {};
        std::atomic<int> combines{0};
        // Starts at -1 so that a combine that never ran cannot be mistaken for one that ran too
        // early and counted 0 jobs.
        std::atomic<int> jobsAtCombine{-1};
    } data;
    auto job = [](void* user, unsigned index) { static_cast<Data*>(user)->jobs[index].fetch_add(1); };
    auto combine = [](void* user)
    {
        Data* d = static_cast<Data*>(user);
        int done = 0;
        for (auto& j : d->jobs)
            done += j.load();
        // Sums the jobs seen as finished at this moment; anything below 4 means the combine
        // started before the last job had ended.
        d->jobsAtCombine = done;
        d->combines.fetch_add(1);
    };
    // The last argument alternates between 0 and 1, so 25 of the 50 rounds go through each way of
    // scheduling.
    for (int round = 0; round < 50; ++round)
    {
        // Resetting is possible here because both waits of the previous round have returned, so no
        // job or combine still writes to the data.
        for (auto& j : data.jobs)
            j = 0;
        data.combines = 0;
        const JobDoneFence fence = queue->ScheduleForEach(job, &data, 4, combine, nullptr, 0, round & 1);
        // Completed from another thread: it returns only after the combine.
        struct Waiter
        {
            WorkerJobQueue* queue;
            JobDoneFence fence;
            std::atomic<int>* combines;
            int seen;
        } waiter = {queue, fence, &data.combines, -1};
        Thread other;
        other.Run(
            [](void* user) -> void*
            {
                Waiter* w = static_cast<Waiter*>(user);
                w->queue->Complete(w->fence);
                // Read straight after Complete returns: a 0 here would mean the waiter was let go
                // between the last job and the combine.
                w->seen = w->combines->load();
                return nullptr;
            },
            &waiter);
        queue->Complete(fence);
        EXPECT_EQ(data.combines.load(), 1);
        EXPECT_EQ(data.jobsAtCombine.load(), 4);
        // The join has to come before waiter.seen is read, since that is a plain int written by
        // the other thread, and before waiter leaves scope at the end of the round.
        other.WaitForExit();
        EXPECT_EQ(waiter.seen, 1);
    }
}

TEST_F(WorkerJobQueueTest, DependentJobsRunAfterTheirDependency)
{
    WorkerJobQueue* queue = MakeQueue(1);
    for (int round = 0; round < 50; ++round)
    {
        // A new Order each round restarts the positions, so A, B and C are expected at 1, 2 and 3
        // every time.
        Order order;
        Step a = {&order, 0}, b = {&order, 1};
        // A waits in the group queue; scheduling B ready at once claims A on the way.
        const JobDoneFence fenceA = queue->ScheduleSingleJob(&RecordStep, &a, nullptr, 0, 0);
        // The dependency is named by group and version together, since a group can be recycled for
        // later work while older fences still point at it.
        const JobDoneFence fenceB =
            queue->ScheduleSingleJob(&RecordStep, &b, fenceA.group, fenceA.version, 1);
        // Just B is waited for; that A is complete as well has to follow from the dependency.
        queue->Complete(fenceB);
        EXPECT_TRUE(WorkerJobQueue::IsComplete(fenceA));
        EXPECT_EQ(order.slots[0].load(), 1);
        EXPECT_EQ(order.slots[1].load(), 2);

        // A dependency already complete: B's jobs are ready at once.
        Step c = {&order, 2};
        const JobDoneFence fenceC =
            queue->ScheduleSingleJob(&RecordStep, &c, fenceA.group, fenceA.version, 1);
        queue->Complete(fenceC);
        EXPECT_EQ(order.slots[2].load(), 3);
    }
}

TEST_F(WorkerJobQueueTest, JobListCallsEachEntryWithItsOwnData)
{
    WorkerJobQueue* queue = MakeQueue(1);
    std::atomic<int> counters[3] = {};
    const JobListEntry entries[3] = {
        {&Increment, &counters[0]}, {&Increment, &counters[1]}, {&Increment, &counters[2]}};
    // The entries and counters are locals, so the returned fence is completed right here, before
    // they can go away.
    queue->Complete(queue->ScheduleJobList(entries, 3, nullptr, 0, 1));
    for (auto& c : counters)
        EXPECT_EQ(c.load(), 1);
}

namespace
{
// A chain of groups, each depending on the previous one, and trees of for-each groups, waited on from
// several threads at once. Every job must run exactly once and in dependency order.
struct ChainStress
{
    static constexpr int kLength = 32;
    WorkerJobQueue* queue;
    // Number of links that have run so far, which is also the index of the link that must run
    // next.
    std::atomic<int> position{0};
    std::atomic<int> violations{0};
    std::atomic<int> ran[kLength] = {};
    // Plain fences, filled by the scheduling thread. Waiters may read them once ready is non-zero
    // and not before.
    JobDoneFence fences[kLength];
    std::atomic<int> ready{0};
};
struct ChainLink
{
    ChainStress* stress;
    int index;
};
void RunLink(void* user)
{
    ChainLink* link = static_cast<ChainLink*>(user);
    // fetch_add returns the count before this link. Link 3 must get 3; if it ran ahead of link 2
    // it would get 2 or less and be counted as a violation.
    if (link->stress->position.fetch_add(1) != link->index)
        link->stress->violations.fetch_add(1);
    link->stress->ran[link->index].fetch_add(1);
}
void* WaitForChain(void* user)
{
    ChainStress* s = static_cast<ChainStress*>(user);
    // The store to ready comes after the last fence is written, so seeing it non-zero also makes
    // the whole fences array visible to this thread.
    while (s->ready.load() == 0)
        Thread::Sleep(0);
    // Walks back through 31, 26, 21, 16, 11, 6 and 1. Waiting for link 31 covers the whole chain,
    // so the later calls test Complete on groups that have finished and may already have been
    // recycled.
    for (int i = ChainStress::kLength - 1; i >= 0; i -= 5)
        s->queue->Complete(s->fences[i]);
    return nullptr;
}
} // namespace

TEST_F(WorkerJobQueueTest, StressDependencyChainsWaitedOnFromSeveralThreads)
{
    WorkerJobQueue* queue = MakeQueue(2);
    for (int round = 0; round < StressSize(30); ++round)
    {
        ChainStress s;
        s.queue = queue;
        ChainLink links[ChainStress::kLength];
        Thread waiters[2];
        // The waiters start before any link is scheduled and spin on ready, so their waits begin
        // while the chain may still be running.
        for (Thread& t : waiters)
            t.Run(&WaitForChain, &s);
        // Empty at first, so link 0 is scheduled with no dependency and the same call serves the
        // whole loop.
        JobDoneFence previous;
        for (int i = 0; i < ChainStress::kLength; ++i)
        {
            // Filled in before the call below, because a worker may run the job before
            // ScheduleSingleJob has even returned. Adding round to the index swaps which links are
            // queued and which are ready at once from one round to the next.
            links[i] = {&s, i};
            // Alternate queued and ready-at-once groups.
            previous = queue->ScheduleSingleJob(&RunLink, &links[i], previous.group, previous.version,
                                                (i + round) & 1);
            s.fences[i] = previous;
        }
        s.ready = 1;
        // Waits for link 16 from this thread while the two waiters are working back from the end,
        // so several threads can be completing the same chain at once.
        queue->Complete(s.fences[ChainStress::kLength / 2]);
        queue->Complete(previous);
        // Both waiters read the fences inside s, so they must have exited before s is destroyed at
        // the end of the round.
        for (Thread& t : waiters)
            t.WaitForExit();
        EXPECT_EQ(s.violations.load(), 0);
        for (auto& r : s.ran)
            EXPECT_EQ(r.load(), 1);
    }
}

TEST_F(WorkerJobQueueTest, StressBurstsAfterWorkersSleep)
{
    WorkerJobQueue* queue = MakeQueue(2);
    std::atomic<int> counters[64] = {};
    constexpr int kBursts = StressSize(40);
    for (int burst = 0; burst < kBursts; ++burst)
    {
        // Let the workers run out of work and go to sleep before the next burst.
        if (burst % 4 == 0)
            Thread::Sleep(0.002);
        JobDoneFence fences[8];
        // Each group depends on the one before it, and group 0 on none. This is why completing the
        // last fence below is enough for all eight to read as complete.
        for (int g = 0; g < 8; ++g)
            fences[g] = queue->ScheduleForEach(&IncrementIndexed, counters, 64, nullptr,
                                               g > 0 ? fences[g - 1].group : nullptr,
                                               g > 0 ? fences[g - 1].version : 0, g & 1);
        queue->Complete(fences[7]);
        for (auto& f : fences)
            EXPECT_TRUE(WorkerJobQueue::IsComplete(f));
    }
    // Each group adds one to every counter and a burst has 8 groups: 40 bursts would leave 320 in
    // each.
    for (auto& c : counters)
        EXPECT_EQ(c.load(), kBursts * 8);
}

// A job that holds its worker until released.
struct HeldJob
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
};
void HoldUntilReleased(void* user)
{
    HeldJob* job = static_cast<HeldJob*>(user);
    // Set before the wait begins, so whoever sees it knows that a worker is now held inside this
    // job.
    job->started.store(true);
    while (!job->release.load())
        Thread::Sleep(0);
}
void MarkStarted(void* user)
{
    static_cast<HeldJob*>(user)->started.store(true);
}
// Polls until the flag is set or a few seconds have passed.
bool StartsSoon(const std::atomic<bool>& flag)
{
    // Up to 5000 polls of a millisecond each, about five seconds. The limit turns a job that never
    // starts into a failed check instead of a hang.
    for (int i = 0; i < 5000 && !flag.load(); ++i)
        Thread::Sleep(0.001);
    return flag.load();
}

// A worker that was spinning when it took a long job must not be counted as free to take the next one:
// the next job wakes a sleeping worker and starts while the first still runs.
TEST_F(WorkerJobQueueTest, AJobQueuedWhileAnotherHoldsItsWorkerStartsOnTheOther)
{
    WorkerJobQueue* queue = MakeQueue(2);
    constexpr int kRounds = StressSize(60);
    for (int round = 0; round < kRounds; ++round)
    {
        // Vary how idle the workers are: spinning right after the last round, or asleep.
        if (round % 3 == 1)
            Thread::Sleep(0.002);
        HeldJob first, second;
        JobDoneFence held = queue->ScheduleSingleJob(&HoldUntilReleased, &first, nullptr, 0, 1);
        ASSERT_TRUE(StartsSoon(first.started)) << "round " << round;
        JobDoneFence next = queue->ScheduleSingleJob(&MarkStarted, &second, nullptr, 0, 1);
        // Taken while the first job still holds its worker and this thread merely polls, so a true
        // result means the other worker ran the second job.
        const bool started = StartsSoon(second.started);
        first.release.store(true);
        queue->Complete(held);
        queue->Complete(next);
        // Checked after both fences are complete: a failing ASSERT leaves the test at once, and
        // the jobs use first and second, which live on this stack frame.
        ASSERT_TRUE(started) << "round " << round;
    }
}

// Jobs waiting on a dependency that another worker runs are pending but cannot be taken: an idle worker
// sleeps instead of polling for them until the dependency ends, however many of them wait.
TEST_F(WorkerJobQueueTest, AnIdleWorkerSleepsWhileThePendingJobsWaitOnARunningDependency)
{
    WorkerJobQueue* queue = MakeQueue(2);
    HeldJob dependency;
    const JobDoneFence held = queue->ScheduleSingleJob(&HoldUntilReleased, &dependency, nullptr, 0, 1);
    ASSERT_TRUE(StartsSoon(dependency.started));
    std::atomic<int> counters[4] = {};
    const JobDoneFence waiting =
        queue->ScheduleForEach(&IncrementIndexed, counters, 4, nullptr, held.group, held.version, 1);
    // A quick job wakes the other worker, which then finds only the waiting jobs.
    HeldJob quick;
    const JobDoneFence woken = queue->ScheduleSingleJob(&MarkStarted, &quick, nullptr, 0, 1);
    ASSERT_TRUE(StartsSoon(quick.started));
    ASSERT_GE(queue->GetPendingJobs(), 2);
    // Only the worker holding the dependency stays awake.
    bool slept = false;
    // Going to sleep takes a moment, so the count is polled for about two seconds rather than read
    // once.
    for (int i = 0; i < 2000 && !slept; ++i)
    {
        // Of the two workers one is held by the dependency, so a count of 1 means the other is
        // asleep.
        slept = queue->GetAwakeWorkers() == 1;
        Thread::Sleep(0.001);
    }
    // Must come before Complete(waiting): those four jobs cannot start until the dependency ends,
    // and it ends when this flag is set.
    dependency.release.store(true);
    queue->Complete(woken);
    queue->Complete(waiting);
    EXPECT_TRUE(slept) << "awake workers: " << queue->GetAwakeWorkers();
    for (auto& c : counters)
        EXPECT_EQ(c.load(), 1);
}

TEST(WorkerJobQueue, ShutdownModes)
{
    // Mode 2 runs what was queued; mode 1 abandons it, yet every fence reads complete.
    for (int mode : {WorkerJobQueue::kQuitWhenIdle, WorkerJobQueue::kQuitAtOnce})
    {
        std::atomic<int> counter{0};
        std::atomic<bool> release{false};
        auto* queue = new WorkerJobQueue(1, 64 * 1024, -1, 0, "Test Queue", "Test Worker");
        // Keep the worker busy so that the rest stays queued when shutdown starts.
        struct Blocker
        {
            std::atomic<bool>* release;
            std::atomic<bool> started{false};
        } blocker = {&release};
        queue->ScheduleSingleJob(
            [](void* user)
            {
                Blocker* b = static_cast<Blocker*>(user);
                b->started = true;
                while (!b->release->load())
                    Thread::Sleep(0.0002);
            },
            &blocker, nullptr, 0, 1);
        // Wait until the single worker is inside the blocker; otherwise it could take some of the
        // jobs below before the shutdown under test begins.
        while (!blocker.started.load())
            Thread::Sleep(0.0002);
        std::vector<JobDoneFence> fences;
        for (int i = 0; i < 20; ++i)
        {
            const JobDoneFence dependency = fences.empty() ? JobDoneFence() : fences.back();
            // A null group means no dependency, whatever version is passed. Jobs 3, 6, 9, 12, 15
            // and 18 each wait on the job before them, while job 0 gets the empty fence, so the
            // queue holds both free and dependent work.
            fences.push_back(queue->ScheduleSingleJob(
                &Increment, &counter, i % 3 == 0 ? dependency.group : nullptr, dependency.version, i & 1));
        }
        // A thread waiting on the last fence must be released either way.
        struct Waiter
        {
            WorkerJobQueue* queue;
            JobDoneFence fence;
        } waiter = {queue, fences.back()};
        Thread other;
        other.Run(
            [](void* user) -> void*
            {
                Waiter* w = static_cast<Waiter*>(user);
                w->queue->Complete(w->fence);
                return nullptr;
            },
            &waiter);
        Thread releaser;
        // This thread will be inside Shutdown while the worker sits in the blocker, so another
        // thread has to release it. The 10 ms delay gives Shutdown time to start first.
        releaser.Run(
            [](void* user) -> void*
            {
                Thread::Sleep(0.01);
                *static_cast<std::atomic<bool>*>(user) = true;
                return nullptr;
            },
            &release);
        queue->Shutdown(static_cast<WorkerJobQueue::QuitMode>(mode));
        other.WaitForExit();
        releaser.WaitForExit();
        for (const JobDoneFence& fence : fences)
            EXPECT_TRUE(WorkerJobQueue::IsComplete(fence)) << mode;
        // The count is checked for this mode alone. When quitting at once it is not fixed, as the
        // thread waiting on the last fence may run queued jobs itself inside Complete.
        if (mode == WorkerJobQueue::kQuitWhenIdle)
        {
            EXPECT_EQ(counter.load(), 20);
        }
        // Deleted after both helper threads have exited, because the waiter calls into the queue.
        delete queue;
    }

    // Without workers nothing runs the queued work before shutdown: mode 1 drops it, mode 2 runs it.
    for (int mode : {WorkerJobQueue::kQuitAtOnce, WorkerJobQueue::kQuitWhenIdle})
    {
        std::atomic<int> counter{0};
        WorkerJobQueue queue(0, 64 * 1024, -1, 0, "Test Queue", "Test Worker");
        JobDoneFence fences[5];
        // A chain of five, each job waiting on the one before. With no worker and no Complete call
        // the outcome is exact: 0 jobs run or all 5.
        for (int i = 0; i < 5; ++i)
            fences[i] = queue.ScheduleSingleJob(&Increment, &counter, i > 0 ? fences[i - 1].group : nullptr,
                                                i > 0 ? fences[i - 1].version : 0, i & 1);
        queue.Shutdown(static_cast<WorkerJobQueue::QuitMode>(mode));
        EXPECT_EQ(counter.load(), mode == WorkerJobQueue::kQuitAtOnce ? 0 : 5);
        for (const JobDoneFence& fence : fences)
            EXPECT_TRUE(WorkerJobQueue::IsComplete(fence)) << mode;
    }
}

namespace
{
// One global queue serves the whole suite, created before its first test and destroyed after its
// last. Work left behind by one test would still be there for the next.
class JobSystemTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};
} // namespace

TEST_F(JobSystemTest, WorkerCountFollowsTheProcessorCount)
{
    const struct
    {
        int processors;
        // One worker fewer than processors, held between 1 and 128: 6 gives 5, 500 gives 128, and
        // 0 still gives 1.
        unsigned workers;
    } cases[] = {{1, 1}, {2, 1}, {6, 5}, {8, 7}, {129, 128}, {500, 128}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ComputeJobWorkerCount(c.processors), c.workers) << c.processors;
    EXPECT_GE(GetJobWorkerCount(), 1u);
}

TEST_F(JobSystemTest, SchedulingIntoABusySlotWaitsForItsJobFirst)
{
    struct Data
    {
        std::atomic<int> first{0};
        std::atomic<int> firstWhenSecondRan{-1};
    } data;
    JobDoneFence fence;
    EnqueueJob(
        &fence,
        [](void* user)
        {
            // Keeps the slot busy long enough for the second EnqueueJob to find the first job
            // unfinished.
            Thread::Sleep(0.002);
            static_cast<Data*>(user)->first = 1;
        },
        &data);
    EnqueueJob(
        &fence,
        [](void* user)
        { static_cast<Data*>(user)->firstWhenSecondRan = static_cast<Data*>(user)->first.load(); },
        &data, 1);
    WaitForJobFence(fence);
    // Waiting also clears the slot, so it can be filled again without waiting on old work.
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_TRUE(IsJobFenceDone(fence));
    EXPECT_EQ(data.firstWhenSecondRan.load(), 1);

    // An empty job list leaves the slot alone.
    std::atomic<int> counter{0};
    EnqueueJob(&fence, &Increment, &counter);
    const JobDoneFence before = fence;
    EnqueueJobList(&fence, nullptr, 0);
    // Group and version are both compared, since a recycled group could show the same pointer with
    // a newer version.
    EXPECT_EQ(fence.group, before.group);
    EXPECT_EQ(fence.version, before.version);
    WaitForJobFence(fence);
    EXPECT_EQ(counter.load(), 1);
}

TEST_F(JobSystemTest, BatchHandsOverAtItsLimitOrWhenKicked)
{
    std::atomic<int> counters[64] = {};
    {
        JobBatchSubmitter batch(0, 64);
        JobDoneFence fences[2];
        // 63 jobs stay one below the limit of 64, so the batch keeps them; the single job added
        // below reaches the limit and hands everything over.
        batch.ScheduleJobForEachDepends(&fences[0], &IncrementIndexed, counters, 63, nullptr);
        EXPECT_EQ(batch.GetPendingJobs(), 63);
        // Gives the workers time to run the jobs if they could reach them, so that the zero read
        // next means something.
        Thread::Sleep(0.005);
        // Nobody can see the batch yet.
        EXPECT_EQ(counters[0].load(), 0);
        EXPECT_FALSE(IsJobFenceDone(fences[0]));
        batch.ScheduleJobDepends(&fences[1], &Increment, &counters[63], fences[0]);
        EXPECT_EQ(batch.GetPendingJobs(), 0);
        // The second job depends on the first group, so waiting for it alone must leave fences[0]
        // done too.
        WaitForJobFence(fences[1]);
        EXPECT_TRUE(IsJobFenceDone(fences[0]));
    }
    for (auto& c : counters)
        EXPECT_EQ(c.load(), 1);

    JobDoneFence fence;
    {
        JobBatchSubmitter batch(0, JobBatchSubmitter::kNoLimit);
        for (int i = 0; i < 100; ++i)
        {
            // Each job gets its own empty slot, and fence ends up with just the last of the
            // hundred.
            JobDoneFence own;
            batch.ScheduleJobDepends(&own, &Increment, &counters[0]);
            fence = own;
        }
        EXPECT_EQ(batch.GetPendingJobs(), 100);
    }
    // Destruction kicked the rest.
    WaitForJobFence(fence);
    // The hundred jobs do not depend on each other, so the last one's fence says nothing about the
    // rest. This thread helps run them until the counter reaches 101: 1 from the first part plus
    // 100.
    while (counters[0].load() < 101)
        ExecuteOneJobQueueJob();
    EXPECT_EQ(counters[0].load(), 101);
}

TEST_F(JobSystemTest, FenceListCompletesWhenAllItsWorkHas)
{
    std::atomic<int> counters[30] = {};
    JobDoneFence slot;
    // The list is opened for the three groups added below, and the slot can be waited on once
    // Schedule has been called.
    JobFenceList::Init(&slot, 3);
    for (int i = 0; i < 3; ++i)
        JobFenceList::AddForEach(&slot, &IncrementIndexed, counters + i * 10, 10, JobDoneFence(), nullptr,
                                 i & 1);
    JobFenceList::Schedule(&slot);
    WaitForJobFence(slot);
    for (auto& c : counters)
        EXPECT_EQ(c.load(), 1);
}

TEST_F(JobSystemTest, ParallelForSizing)
{
    // Rows cover the bounds: 100 items at 64 or more per job round up to 2 jobs, 5 items give no
    // more than 5 jobs, no workers still gives 1 job, and no items give none.
    const struct
    {
        uint64_t items, minimum;
        unsigned workers, jobs;
    } cases[] = {{100, 1, 5, 12}, {100, 64, 5, 2}, {1000, 1, 128, 16},
                 {5, 1, 5, 5},    {100, 1, 0, 1},  {0, 1, 5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ComputeParallelForJobCountForWorkers(c.items, c.minimum, c.workers), c.jobs) << c.items;

    JobRange ranges[kMaxParallelForRanges];
    // 100 / 12 rounds up to 9 items per range, so eleven ranges take 99 items and the last starts
    // at 99 with the one left over.
    ASSERT_EQ(FillParallelForRanges(ranges, 100, 12), 12u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ranges[i].count, 9u);
    EXPECT_EQ(ranges[11].start, 99u);
    EXPECT_EQ(ranges[11].count, 1u);
    ASSERT_EQ(FillParallelForRanges(ranges, 100, 2), 2u);
    EXPECT_EQ(ranges[0].count, 50u);
    EXPECT_EQ(ranges[1].count, 50u);
    // Fewer ranges than jobs when the split rounds up.
    EXPECT_EQ(FillParallelForRanges(ranges, 10, 4), 4u);
    // Rounding up gives 3 items per range in both cases: 10 items split as 3, 3, 3, 1, but 9 are
    // used up after three ranges.
    EXPECT_EQ(FillParallelForRanges(ranges, 9, 4), 3u);
    EXPECT_EQ(FillParallelForRanges(ranges, 0, 4), 0u);

    // The worker count depends on the machine, so these results are compared with the explicit
    // calls instead of fixed numbers.
    const unsigned jobs = ComputeParallelForJobCount(100, 1);
    EXPECT_EQ(jobs, ComputeParallelForJobCountForWorkers(100, 1, GetJobWorkerCount()));
    EXPECT_EQ(PrepareParallelForRanges(ranges, 100, 1), FillParallelForRanges(ranges, 100, jobs));
}

TEST_F(JobSystemTest, RangeCompaction)
{
    JobRange ranges[3] = {{0, 3, 3}, {10, 2, 3}, {20, 0, 3}};
    // The used count is where the last range with items ends: range 2 is empty and range 1 covers
    // 10 and 11, so it is 12.
    EXPECT_EQ(JobRangesUsedCount(ranges, 3), 12u);
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, 0), 11);
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, 0), 10);
    // Items 11 and 10 are gone, and what remains is in range 0, the range named in the call, so
    // there is nothing left to take from behind it.
    EXPECT_EQ(JobRangesTakeLast(ranges, 3, 0), -1);
    EXPECT_EQ(JobRangesUsedCount(ranges, 3), 3u);
    ranges[0].count = 0;
    EXPECT_EQ(JobRangesUsedCount(ranges, 3), 0u);
}

TEST_F(JobSystemTest, PackItemsIntoBlocks)
{
    JobBlock blocks[4];
    JobBlockPiece pieces[8];
    uint64_t sources[8];
    uint64_t pieceCount = 0;
    JobBlockPackingState state;
    state.blocks = blocks;
    state.blockCapacity = 10;
    const JobPackResult first = PackItemsIntoJobBlocks(state, 7, pieces, pieceCount, sources);
    // Carries on in the partly filled block: block 0 has room for 3 of the 8 items and the other 5
    // go to block 1, so this call yields two pieces.
    const JobPackResult second = PackItemsIntoJobBlocks(state, 8, pieces, pieceCount, sources);
    EXPECT_EQ(first.firstPiece, 0u);
    EXPECT_EQ(first.pieceCount, 1u);
    EXPECT_EQ(second.firstPiece, 1u);
    EXPECT_EQ(second.pieceCount, 2u);
    // A piece's offset counts from the start of its own call's items, not from the start of the
    // block: the second call's pieces begin at 0 and 3.
    const JobBlockPiece expected[3] = {{0, 7}, {0, 3}, {3, 5}};
    // Index of the call each piece came from; the split second call appears twice.
    const uint64_t expectedSources[3] = {0, 1, 1};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pieces[i].offset, expected[i].offset) << i;
        EXPECT_EQ(pieces[i].size, expected[i].size) << i;
        EXPECT_EQ(sources[i], expectedSources[i]) << i;
    }
    EXPECT_EQ(state.currentBlock, 1u);
    EXPECT_EQ(blocks[0].firstPiece, 0u);
    EXPECT_EQ(blocks[0].pieceCount, 2u);
    EXPECT_EQ(blocks[1].firstPiece, 2u);
    EXPECT_EQ(blocks[1].pieceCount, 1u);
}

TEST_F(JobSystemTest, BackgroundJobQueuesAMainThreadCallback)
{
    BackgroundTaskQueue& background = GetBackgroundTaskQueue();
    struct Data
    {
        BackgroundTaskQueue* queue;
        std::atomic<int> callbacks{0};
        bool onMain = false;
    } data = {&background};
    JobDoneFence fence = background.ScheduleJob(
        [](void* user)
        {
            Data* d = static_cast<Data*>(user);
            // The job merely queues the callback. It runs when ExecuteMainThreadCallbacks is
            // called, whichever thread ran the job.
            d->queue->QueueMainThreadCallback(
                [](void* user)
                {
                    Data* d = static_cast<Data*>(user);
                    d->onMain = Thread::CurrentThreadIsMainThread();
                    d->callbacks.fetch_add(1);
                    // Queued while the pass runs: runs in the same pass.
                    if (d->callbacks.load() == 1)
                        d->queue->QueueMainThreadCallback(
                            [](void* u) { static_cast<Data*>(u)->callbacks.fetch_add(1); }, d);
                },
                d);
        },
        &data);
    background.GetQueue()->Complete(fence);
    // The job has finished by now, so a callback is waiting, yet none may have run before the pass
    // below.
    EXPECT_EQ(data.callbacks.load(), 0);
    background.ExecuteMainThreadCallbacks();
    // One from the callback itself and one from the callback it queued during the pass.
    EXPECT_EQ(data.callbacks.load(), 2);
    EXPECT_TRUE(data.onMain);
    background.ExecuteMainThreadCallbacks();
    EXPECT_EQ(data.callbacks.load(), 2);
}

TEST(JobSystem, EmptyFencesAreWaitedForWithoutAQueue)
{
    // Holds because this test is outside the JobSystemTest suite, which creates the global queue
    // for its own tests and destroys it afterwards.
    ASSERT_EQ(GetJobQueue(), nullptr);
    JobDoneFence fence;
    WaitForJobFence(fence);
    CompleteJobFence(fence);
    EXPECT_TRUE(IsJobFenceDone(fence));
    EXPECT_EQ(fence.group, nullptr);
}

TEST(BackgroundTaskQueue, CallbacksStillQueuedAtShutdownAreDropped)
{
    // This test builds its queue without the job system, so it takes the shared free lists itself
    // and gives them back after the queue is deleted.
    AcquireJobFreeLists();
    std::atomic<int> counter{0};
    auto* background = new BackgroundTaskQueue();
    for (int i = 0; i < 5; ++i)
        background->QueueMainThreadCallback(&Increment, &counter);
    background->ExecuteMainThreadCallbacks();
    background->QueueMainThreadCallback(&Increment, &counter);
    // The sixth callback was queued after the pass, so it is still waiting here; the count staying
    // at 5 shows that deletion does not run it.
    delete background;
    EXPECT_EQ(counter.load(), 5);
    ReleaseJobFreeLists();
}

TEST_F(JobSystemTest, StressJobTreesFromSeveralThreads)
{
    // Several threads each build for-each trees with dependencies on the global queue and wait.
    constexpr int kRounds = StressSize(20);
    struct Shared
    {
        std::atomic<long> total{0};
    } shared;
    auto body = [](void* user) -> void*
    {
        Shared* s = static_cast<Shared*>(user);
        for (int round = 0; round < kRounds; ++round)
        {
            JobDoneFence root, children[3];
            EnqueueJobForEach(
                &root, [](void* u, unsigned) { static_cast<Shared*>(u)->total.fetch_add(1); }, s, 16, nullptr,
                round & 1);
            for (int c = 0; c < 3; ++c)
                ScheduleJobForEachDepends(
                    &children[c], [](void* u, unsigned) { static_cast<Shared*>(u)->total.fetch_add(1); }, s,
                    8, root, nullptr, (round + c) & 1);
            // Waits from the last child to the first, so the order of waiting differs from the
            // order of scheduling.
            for (int c = 2; c >= 0; --c)
                WaitForJobFence(children[c]);
            // Each child depends on the root, so it must be done before anything has waited for it
            // directly.
            EXPECT_TRUE(IsJobFenceDone(root));
            WaitForJobFence(root);
        }
        return nullptr;
    };
    Thread threads[3];
    for (Thread& t : threads)
        t.Run(body, &shared);
    body(&shared);
    for (Thread& t : threads)
        t.WaitForExit();
    // Three threads and the caller run the body. A round adds 16 for the root and 3 * 8 for the
    // children, 40 in all, so 20 rounds would give 4 * 20 * 40 = 3200.
    EXPECT_EQ(shared.total.load(), 4L * kRounds * (16 + 3 * 8));
}
