/*
 * Tests the thread wrapper and the locks and semaphores built around it. Thread bodies are plain
 * functions that receive one pointer, so a test packs what it shares into a local context and
 * joins its threads before that goes out of scope. Where an order between threads matters, the
 * test polls a visible state such as a reader count and then asserts it. Priorities are checked
 * against a fake scheduler, and the stress tests compare final totals to show that no update or
 * wake-up was lost.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Testing/StressSize.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ReaderWriterLock.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Polls until the condition holds or five seconds have passed, and does not say which. Callers
// therefore check the condition or its result afterwards, and a broken wake-up fails the test
// instead of hanging here.
void WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        Thread::Sleep(0.0005);
}

void* ReturnUserData(void* userData)
{
    return userData;
}

// A scheduler with a real-time-like range, so that priorities map to different values.
struct FakeScheduler
{
    // The scheduler table holds plain functions without a context pointer, so the state has to be
    // static. One value stands for the priority of whichever thread is asked about.
    static std::atomic<int> s_Priority;
    static std::atomic<int> s_SetCalls;

    static bool Get(pthread_t, int* policy, int* priority)
    {
        *policy = 1;
        *priority = s_Priority.load();
        return true;
    }
    static bool Set(pthread_t, int, int priority)
    {
        // Counted so that a test can tell a skipped call from one that set the same value again.
        ++s_SetCalls;
        s_Priority = priority;
        return true;
    }
    static void Range(int, int* minimum, int* maximum)
    {
        *minimum = 1;
        *maximum = 99;
    }
};
std::atomic<int> FakeScheduler::s_Priority{50};
std::atomic<int> FakeScheduler::s_SetCalls{0};
const ThreadScheduler kFakeScheduler = {FakeScheduler::Get, FakeScheduler::Set, FakeScheduler::Range};

class ThreadPriorityTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The static state survives from test to test, so it is put back before the fake is
        // installed.
        FakeScheduler::s_Priority = 50;
        FakeScheduler::s_SetCalls = 0;
        Thread::SetSchedulerForTests(&kFakeScheduler);
    }
    // Without this, later tests would keep running on the fake scheduler.
    void TearDown() override { Thread::SetSchedulerForTests(nullptr); }
};

// Runs until told to quit. It expects its own Thread as user data, and ends only if someone
// signals the quit.
void* WaitForQuit(void* userData)
{
    Thread* thread = static_cast<Thread*>(userData);
    while (!thread->IsQuitSignaled())
        Thread::Sleep(0.0005);
    return nullptr;
}
} // namespace

TEST(Thread, RunsEntryAndClearsRunningWhenItReturns)
{
    Thread thread;
    std::atomic<int> calls{0};
    ASSERT_TRUE(thread.Run(
        [](void* user) -> void*
        {
            ++*static_cast<std::atomic<int>*>(user);
            return nullptr;
        },
        &calls));
    // The running flag drops when the entry returns, before anyone has joined the thread.
    WaitUntil([&] { return !thread.IsRunning(); });
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForExit();
    EXPECT_EQ(calls.load(), 1);

    // A joined thread may run again; Run clears an earlier quit request.
    thread.SignalQuit();
    ASSERT_TRUE(thread.Run(&WaitForQuit, &thread, 256 * 1024));
    EXPECT_FALSE(thread.IsQuitSignaled());
    // true asks the thread to quit before joining; WaitForQuit would otherwise never return.
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsQuitSignaled());
}

TEST(Thread, CopiesItsNameAndGivesTheKernelATruncatedOne)
{
    Thread thread;
    {
        std::string temporary = "BatchDeleteObjects";
        thread.SetName(temporary.c_str());
        // Overwrites the caller's buffer, and the block's end then destroys it, so a thread that
        // had only kept the pointer would show it.
        temporary.assign(temporary.size(), 'x');
    }
    EXPECT_STREQ(thread.GetName(), "BatchDeleteObjects");

    struct Seen
    {
        char name[32];
    } seen = {};
    ASSERT_TRUE(thread.Run(
        [](void* user) -> void*
        {
            pthread_getname_np(pthread_self(), static_cast<Seen*>(user)->name, sizeof(Seen::name));
            return nullptr;
        },
        &seen));
    thread.WaitForExit();
    // The kernel on Linux keeps 15 characters and a terminator, so the last three letters are lost
    // there, while GetName still has them all.
    EXPECT_STREQ(seen.name, "BatchDeleteObje");

    char truncated[Thread::kMaxSystemNameLength + 1];
    Thread::MakeSystemName("Worker Thread", truncated);
    EXPECT_STREQ(truncated, "Worker Thread");
}

TEST(Thread, RefusedCreationIsReportedAndLeavesTheThreadStopped)
{
    LogCapture log;
    Thread thread;
    thread.SetName("Huge");
    // No system gives a thread a stack this large.
    EXPECT_FALSE(thread.Run(&ReturnUserData, nullptr, size_t(1) << 62));
    EXPECT_FALSE(thread.IsRunning());
    // Exactly one report, and it names the thread. Waiting for the thread that never started must
    // not add another.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("Failed to create thread 'Huge'"), std::string::npos);
    thread.WaitForExit();
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST(Thread, JoiningItselfIsReportedAndDoesNotBlock)
{
    LogCapture log;
    Thread thread;
    thread.SetName("SelfJoiner");
    // Holds the thread back until Run has returned here, so the Thread object is fully set up
    // before it tries to join itself.
    std::atomic<bool> started{false};
    struct Context
    {
        Thread* thread;
        std::atomic<bool>* started;
    } context = {&thread, &started};
    ASSERT_TRUE(thread.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            while (!c->started->load())
                Thread::Sleep(0.0005);
            // false leaves out the quit request, so only the join is tried.
            c->thread->WaitForExit(false);
            return nullptr;
        },
        &context));
    started = true;
    // The thread has cleared its own handle: wait for it through its running flag, which it clears
    // after its reports.
    WaitUntil([&] { return !thread.IsRunning(); });
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "***Thread 'SelfJoiner' tried to join itself!***");
    // The second report carries the error code for a join that would deadlock.
    EXPECT_EQ(log.Entries()[1].message, "Error joining threads: " + std::to_string(EDEADLK));
}

// The seconds go through a float first. 2.0000001 is closer to 2 than to the next float, so its
// nanoseconds are 0. Whole seconds round down, which keeps the nanoseconds positive: -0.5 becomes
// -1 second and 500000000 nanoseconds.
TEST(Thread, SleepDurationFollowsTheSinglePrecisionRule)
{
    const struct
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    } cases[] = {
        {0.25, 0, 250000000}, {1.5, 1, 500000000}, {0.0, 0, 0}, {2.0000001, 2, 0}, {-0.5, -1, 500000000},
    };
    for (const auto& c : cases)
    {
        const timespec duration = Thread::GetSleepDuration(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(duration.tv_nsec, c.nanoseconds) << c.seconds;
    }
    // A negative duration returns at once.
    const auto before = std::chrono::steady_clock::now();
    Thread::Sleep(-3.0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST(Thread, MainThreadIdentity)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    Thread thread;
    // Starts as true, so the test also fails if the thread never writes its answer.
    bool onMain = true;
    thread.Run(
        [](void* user) -> void*
        {
            *static_cast<bool*>(user) = Thread::CurrentThreadIsMainThread();
            return nullptr;
        },
        &onMain);
    thread.WaitForExit();
    EXPECT_FALSE(onMain);
}

// High gives the maximum, normal the default and low the minimum, and the 3 falls to the minimum
// too. Below normal gives 25 for a default of 50 and 2 for a default of 4. A range of 0 to 0,
// where priorities cannot be told apart, always gives 0.
TEST(ThreadPriority, MappingRule)
{
    const struct
    {
        int priority, minimum, maximum, defaultPriority, expected;
    } cases[] = {
        {kHighPriority, 1, 99, 50, 99},        {kNormalPriority, 1, 99, 50, 50},
        {kBelowNormalPriority, 1, 99, 50, 25}, {kBelowNormalPriority, 1, 99, 4, 2},
        {kLowPriority, 1, 99, 50, 1},          {3, 1, 99, 50, 1},
        {kHighPriority, 0, 0, 0, 0},           {kBelowNormalPriority, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Thread::MapPriority(c.priority, c.minimum, c.maximum, c.defaultPriority), c.expected)
            << c.priority << " in " << c.minimum << ".." << c.maximum << " default " << c.defaultPriority;
}

TEST_F(ThreadPriorityTest, AppliedAtStartAndOnChange)
{
    Thread thread;
    // Normal keeps the priority the thread was created with and touches nothing.
    ASSERT_TRUE(thread.Run(&WaitForQuit, &thread));
    EXPECT_EQ(thread.GetDefaultPriority(), 50);
    // The default is read from the scheduler, but nothing is set.
    EXPECT_EQ(FakeScheduler::s_SetCalls.load(), 0);

    thread.SetPriority(kBelowNormalPriority);
    EXPECT_EQ(FakeScheduler::s_Priority.load(), 25);
    thread.SetPriority(kLowPriority);
    EXPECT_EQ(FakeScheduler::s_Priority.load(), 1);
    const int calls = FakeScheduler::s_SetCalls.load();
    thread.SetPriority(kLowPriority);
    // Asking for the priority the thread already has must not reach the scheduler again.
    EXPECT_EQ(FakeScheduler::s_SetCalls.load(), calls);
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(FakeScheduler::s_Priority.load(), 99);
    // WaitForExit asks for the quit by default, and that is what ends WaitForQuit here.
    thread.WaitForExit();

    // A priority set before Run is applied right after creation.
    FakeScheduler::s_Priority = 50;
    Thread low;
    // No thread exists yet, so the value is only remembered until Run.
    low.SetPriority(kLowPriority);
    ASSERT_TRUE(low.Run(&WaitForQuit, &low));
    EXPECT_EQ(FakeScheduler::s_Priority.load(), 1);
    low.WaitForExit();
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    // The owner may lock again, and each successful lock, this one included, needs an Unlock of
    // its own.
    EXPECT_TRUE(mutex.TryLock());
    // -1 tells a thread that never ran from one that was refused.
    std::atomic<int> otherResult{-1};
    std::pair<Mutex*, std::atomic<int>*> args(&mutex, &otherResult);
    Thread other;
    other.Run(
        [](void* user) -> void*
        {
            auto* args = static_cast<std::pair<Mutex*, std::atomic<int>*>*>(user);
            *args->second = args->first->TryLock() ? 1 : 0;
            return nullptr;
        },
        &args);
    // Both locks are still held here, so the other thread must have been turned away.
    other.WaitForExit();
    EXPECT_EQ(otherResult.load(), 0);
    mutex.Unlock();
    mutex.Unlock();
    mutex.WaitUntilFree();
}

// The counter is a plain long, so increments that overlapped would be lost. Three threads with
// 20000 rounds have to give exactly 60000.
TEST(Mutex, AutoLockGuardsACounter)
{
    struct Shared
    {
        Mutex mutex;
        long counter = 0;
    } shared;
    auto body = [](void* user) -> void*
    {
        Shared* s = static_cast<Shared*>(user);
        for (int i = 0; i < 20000; ++i)
        {
            Mutex::AutoLock lock(s->mutex);
            ++s->counter;
        }
        return nullptr;
    };
    Thread threads[3];
    for (Thread& t : threads)
        t.Run(body, &shared);
    for (Thread& t : threads)
        t.WaitForExit();
    EXPECT_EQ(shared.counter, 60000);
}

// Of the first three signals two are taken, one by each kind of wait. Two more make three pending,
// and Reset has to drop them all, so the last try finds nothing.
TEST(Semaphore, SignalsAreCountedAndResetDropsThem)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    for (int i = 0; i < 3; ++i)
        semaphore.Signal();
    semaphore.WaitForSignal();
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();
    EXPECT_FALSE(semaphore.TryWaitForSignal());
}

TEST(CountingSemaphore, ReleaseSaturatesAtTheMaximum)
{
    CountingSemaphore semaphore(0, 4);
    // Asks for more than the maximum of 4; the surplus is dropped, not kept for later.
    semaphore.Release(10);
    EXPECT_EQ(semaphore.GetCount(), 4);
    semaphore.Release(1);
    EXPECT_EQ(semaphore.GetCount(), 4);
    // Four waits pass without blocking, and no stray signal lets a fifth through.
    for (int i = 0; i < 4; ++i)
        semaphore.Wait();
    EXPECT_EQ(semaphore.GetCount(), 0);
}

// A negative count is the number of waiting threads. From -2, releasing 1 gives -1 and wakes one
// thread. Releasing 3 then gives 2: one signal wakes the second thread, and two are left for later
// waits.
TEST(CountingSemaphore, ReleaseWakesOneWaiterPerSignal)
{
    CountingSemaphore semaphore(0, 4);
    std::atomic<int> woken{0};
    struct Context
    {
        CountingSemaphore* semaphore;
        std::atomic<int>* woken;
    } context = {&semaphore, &woken};
    auto body = [](void* user) -> void*
    {
        Context* c = static_cast<Context*>(user);
        c->semaphore->Wait();
        ++*c->woken;
        return nullptr;
    };
    Thread waiters[2];
    for (Thread& t : waiters)
        t.Run(body, &context);
    // Both threads must be waiting before the first release, or the counts below would not hold.
    WaitUntil([&] { return semaphore.GetCount() == -2; });
    ASSERT_EQ(semaphore.GetCount(), -2);
    semaphore.Release(1);
    EXPECT_EQ(semaphore.GetCount(), -1);
    WaitUntil([&] { return woken.load() == 1; });
    // Leaves time for a second thread that was wrongly woken to show itself.
    Thread::Sleep(0.01);
    EXPECT_EQ(woken.load(), 1);
    semaphore.Release(3);
    EXPECT_EQ(semaphore.GetCount(), 2);
    for (Thread& t : waiters)
        t.WaitForExit();
    EXPECT_EQ(woken.load(), 2);
}

TEST(CountingSemaphore, StressNoWakeUpIsLost)
{
    // Producers release one signal per item; consumers wait once per item. Every consumer ends.
    constexpr int kItems = StressSize(4000);
    CountingSemaphore semaphore(0, 2);
    std::atomic<int> produced{0};
    std::atomic<int> consumed{0};
    struct Context
    {
        CountingSemaphore* semaphore;
        std::atomic<int>* produced;
        std::atomic<int>* consumed;
    } context = {&semaphore, &produced, &consumed};
    Thread consumers[2];
    for (Thread& t : consumers)
        t.Run(
            [](void* user) -> void*
            {
                Context* c = static_cast<Context*>(user);
                // Each consumer takes half, so kItems has to be even for the two halves to cover
                // all the signals.
                for (int i = 0; i < kItems / 2; ++i)
                {
                    c->semaphore->Wait();
                    // Counted only after the wait has passed, so the producer never takes a signal
                    // for used too early.
                    ++*c->consumed;
                }
                return nullptr;
            },
            &context);
    // The count saturates at the number of consumers, so release only once each is accounted for.
    for (int i = 0; i < kItems; ++i)
    {
        // Lets at most one released item be unaccounted for before the next release. That makes
        // two at most, which is the maximum, so no signal is dropped by saturation. A dropped one
        // would leave a consumer waiting forever.
        while (i - consumed.load() >= 2)
            Thread::Sleep(0);
        semaphore.Release(1);
    }
    for (Thread& t : consumers)
        t.WaitForExit();
    EXPECT_EQ(consumed.load(), kItems);
}

namespace
{
// order hands out tickets: whoever gets the lock first draws 0 and the next draws 1. A value still
// at -1 means that thread never got in.
struct RwContext
{
    ReaderWriterLock lock;
    std::atomic<int> order{0};
    int writerSaw = -1;
    int readerSaw = -1;
};
} // namespace

// Two read locks are held while a writer and then a reader line up. The writer has to draw ticket
// 0 and the later reader ticket 1, although that reader could have shared the lock with the active
// ones.
TEST(ReaderWriterLock, WriterWaitsForReadersAndNewReadersQueueBehindIt)
{
    RwContext c;
    c.lock.LockRead();
    c.lock.LockRead();
    Thread writer, reader;
    writer.Run(
        [](void* user) -> void*
        {
            RwContext* c = static_cast<RwContext*>(user);
            c->lock.LockWrite();
            c->writerSaw = c->order.fetch_add(1);
            c->lock.UnlockWrite();
            return nullptr;
        },
        &c);
    // The writer must be in the queue before the reader starts, or the reader would simply join
    // the two active ones.
    WaitUntil([&] { return c.lock.GetWriters() == 1; });
    reader.Run(
        [](void* user) -> void*
        {
            RwContext* c = static_cast<RwContext*>(user);
            c->lock.LockRead();
            c->readerSaw = c->order.fetch_add(1);
            c->lock.UnlockRead();
            return nullptr;
        },
        &c);
    WaitUntil([&] { return c.lock.GetWaitingReaders() == 1; });
    // The waiting reader is not counted among the active ones.
    EXPECT_EQ(c.lock.GetActiveReaders(), 2);
    EXPECT_EQ(c.order.load(), 0);
    // One of the two readers remains, so the writer must go on waiting, and the pause gives a
    // mistake time to show.
    c.lock.UnlockRead();
    Thread::Sleep(0.005);
    EXPECT_EQ(c.order.load(), 0);
    c.lock.UnlockRead();
    writer.WaitForExit();
    reader.WaitForExit();
    EXPECT_EQ(c.writerSaw, 0);
    EXPECT_EQ(c.readerSaw, 1);
    EXPECT_EQ(c.lock.GetState(), 0);
}

// A signal sent with nobody waiting would stay in its semaphore and later let a thread through too
// early, so both must be empty at the end.
TEST(ReaderWriterLock, LastReaderWithoutWritersSignalsNothing)
{
    ReaderWriterLock lock;
    lock.LockRead();
    lock.LockRead();
    lock.UnlockRead();
    lock.UnlockRead();
    EXPECT_EQ(lock.GetState(), 0);
    EXPECT_FALSE(lock.GetWritersSemaphore().TryWaitForSignal());
    EXPECT_FALSE(lock.GetReadersSemaphore().TryWaitForSignal());
}

TEST(ReaderWriterLock, WriterHandsOverToEveryQueuedReader)
{
    struct Context
    {
        ReaderWriterLock lock;
        std::atomic<int> inside{0};
    } c;
    c.lock.LockWrite();
    // The readers end without unlocking, so the main thread can still count them as active after
    // the joins. It then gives back both read locks in their place.
    auto body = [](void* user) -> void*
    {
        Context* c = static_cast<Context*>(user);
        c->lock.LockRead();
        ++c->inside;
        return nullptr;
    };
    Thread readers[2];
    for (Thread& t : readers)
        t.Run(body, &c);
    WaitUntil([&] { return c.lock.GetWaitingReaders() == 2; });
    c.lock.UnlockWrite();
    for (Thread& t : readers)
        t.WaitForExit();
    EXPECT_EQ(c.inside.load(), 2);
    EXPECT_EQ(c.lock.GetActiveReaders(), 2);
    // Exactly two signals: none is left over.
    EXPECT_FALSE(c.lock.GetReadersSemaphore().TryWaitForSignal());
    c.lock.UnlockRead();
    c.lock.UnlockRead();

    // A writer unlocking with only another writer waiting signals the writers once.
    c.lock.LockWrite();
    Thread writer;
    writer.Run(
        [](void* user) -> void*
        {
            Context* c = static_cast<Context*>(user);
            c->lock.LockWrite();
            c->lock.UnlockWrite();
            return nullptr;
        },
        &c);
    // The count includes the writer that holds the lock, so 2 means that the other one is queued
    // behind it.
    WaitUntil([&] { return c.lock.GetWriters() == 2; });
    c.lock.UnlockWrite();
    writer.WaitForExit();
    EXPECT_EQ(c.lock.GetState(), 0);
    // The one signal was used by the waiting writer, and its own unlock with an empty queue sent
    // no more.
    EXPECT_FALSE(c.lock.GetWritersSemaphore().TryWaitForSignal());
}

// Writers raise a and b under one lock, so they are equal whenever a reader is inside. A reader
// that got in between the two increments would see a one ahead of b and count it as torn.
TEST(ReaderWriterLock, StressWritersExcludeEveryone)
{
    constexpr int kRounds = StressSize(3000);
    struct Context
    {
        ReaderWriterLock lock;
        long a = 0, b = 0;
        std::atomic<int> torn{0};
    } c;
    auto writerBody = [](void* user) -> void*
    {
        Context* c = static_cast<Context*>(user);
        for (int i = 0; i < kRounds; ++i)
        {
            ReaderWriterLock::AutoWriteLock lock(c->lock);
            ++c->a;
            ++c->b;
        }
        return nullptr;
    };
    auto readerBody = [](void* user) -> void*
    {
        Context* c = static_cast<Context*>(user);
        for (int i = 0; i < kRounds; ++i)
        {
            ReaderWriterLock::AutoReadLock lock(c->lock);
            if (c->a != c->b)
                ++c->torn;
        }
        return nullptr;
    };
    Thread threads[4];
    threads[0].Run(writerBody, &c);
    threads[1].Run(readerBody, &c);
    threads[2].Run(writerBody, &c);
    threads[3].Run(readerBody, &c);
    for (Thread& t : threads)
        t.WaitForExit();
    // Two writers with kRounds each; a smaller total would mean that they overlapped.
    EXPECT_EQ(c.a, 2 * kRounds);
    EXPECT_EQ(c.torn.load(), 0);
    EXPECT_EQ(c.lock.GetState(), 0);
}
