/*
 * Drives PreloadManager with stub operations that log when they are performed on the loading
 * thread and when they are integrated, on a clock that the tests move themselves. A test queues
 * operations, steps the manager by frames, by single updates or by waiting for all, and compares
 * the log with the expected order, budgets, times, callbacks and reference counts. The fixture
 * installs the fake clock before a test and puts the default clock and procedural hooks back
 * afterwards. Because the loading thread runs in real time, tests wait for an operation to leave
 * the queued state before they check what the next frame does.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Preload/PreloadManagerOperation.h"
#include "Runtime/Serialization/Tests/LoadingTestClasses.h"
#include "Runtime/Serialization/Tests/ProceduralLoadRecorder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace
{
// A clock the test moves: sleeping advances it (and yields for real so the loading thread runs).
std::atomic<uint64_t> s_Ticks{0};
uint64_t FakeTicks()
{
    return s_Ticks.load();
}
void FakeSleep(double seconds)
{
    // A tick is a nanosecond here: sleeping 0.001 seconds adds 1,000,000 ticks, as much as
    // AdvanceMs(1).
    s_Ticks += static_cast<uint64_t>(seconds * 1e9);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}
void AdvanceMs(int ms)
{
    // Widened before the multiplication, so that 5000 ms gives 5,000,000,000 ticks, which would
    // not fit in 32 bits.
    s_Ticks += static_cast<uint64_t>(ms) * 1000000u;
}

struct OperationLog
{
    // Guards performed, which the loading thread appends to while a test may read it. The
    // integrated and budgets lists are used without the lock, so they belong to the thread that
    // updates the manager.
    std::mutex mutex;
    std::vector<int> performed;
    std::vector<int> integrated;
    std::vector<int> budgets;
    std::atomic<int> destroyed{0};
    std::vector<int> Performed()
    {
        // Returns a copy made under the lock, so the caller can compare it while the loading
        // thread goes on.
        std::lock_guard<std::mutex> lock(mutex);
        return performed;
    }
};

class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(OperationLog& log, int name) : PreloadManagerOperation(kMemFile), m_Log(log), m_Name(name)
    {
    }
    ~TestOperation() override { ++m_Log.destroyed; }

    void Perform() override
    {
        // Moving the clock inside the call makes the manager measure exactly performMs for this
        // step, whatever the real time was.
        AdvanceMs(performMs);
        std::lock_guard<std::mutex> lock(m_Log.mutex);
        m_Log.performed.push_back(m_Name);
    }
    // Finishes at once and uses no clock time, so integrateMs is the whole integration cost of an
    // operation. The logged value is the budget the manager offered.
    bool IntegrateTimeSliced(int budgetMs) override
    {
        m_Log.budgets.push_back(budgetMs);
        return true;
    }
    void IntegrateMainThread() override
    {
        AdvanceMs(integrateMs);
        m_Log.integrated.push_back(m_Name);
    }
    bool GetAllowSceneActivation() const override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override { allowActivation = allow; }
    bool MustCompleteNextFrame() override { return mustComplete; }
    bool ContinuesWithoutIntegration() override { return continues; }
    void ReportTimes(double threadMs, double integrateMs_, double slicedMs, double totalMs) override
    {
        times[0] = threadMs;
        times[1] = integrateMs_;
        times[2] = slicedMs;
        times[3] = totalMs;
    }

    std::atomic<bool> allowActivation{true};
    bool mustComplete = false;
    bool continues = true;
    int performMs = 0;
    int integrateMs = 0;
    // -1 marks a time that was never reported, which a real 0 ms could not be told from.
    double times[4] = {-1, -1, -1, -1};

private:
    OperationLog& m_Log;
    int m_Name;
};

class PreloadManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PreloadClock clock;
        clock.getTicks = &FakeTicks;
        clock.sleep = &FakeSleep;
        SetPreloadClock(clock);
    }
    void TearDown() override
    {
        // Gives up the test's own references. The managers are locals of the test bodies, so they
        // are gone before the operations are released and the clock is put back.
        for (TestOperation* operation : m_Operations)
            operation->Release();
        SetPreloadClock(PreloadClock());
        ProceduralLoadRecorder::Uninstall();
    }
    // Queuing alone does not start the loading thread, so a test can still set the operation's
    // fields after this returns, as long as it does so before the first update or wait. The
    // manager holds its own reference until it is done with the operation; the one from creation
    // stays with m_Operations.
    TestOperation* Queue(PreloadManager& manager, int name, int priority = 0)
    {
        TestOperation* operation = PLIMO_NEW(TestOperation, kMemFile)(m_Log, name);
        operation->SetPriority(priority);
        m_Operations.push_back(operation);
        manager.AddToQueue(operation);
        return operation;
    }
    // Real waiting: the loading thread works on its own time.
    static void WaitUntilPerformed(const PreloadManagerOperation& operation)
    {
        // Loops forever if the loading thread was never started, so an update must come first. It
        // sleeps in real time and not through FakeSleep, which would move the test's clock.
        while (operation.GetState() == PreloadManagerOperation::kQueued)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    OperationLog m_Log;
    std::vector<TestOperation*> m_Operations;
};

TEST_F(PreloadManagerTest, HigherPriorityRunsFirstAndEqualPrioritiesInQueuingOrder)
{
    PreloadManager manager;
    Queue(manager, 1, 0);
    Queue(manager, 2, 5);
    Queue(manager, 3, 0);
    Queue(manager, 4, 5);
    EXPECT_TRUE(manager.HasPendingOperations());
    // All four are queued before the thread starts, so the choice is made among all of them: 2 and
    // 4 with priority 5 overtake 1, and each pair keeps its queuing order.
    manager.WaitForAllOperations();
    EXPECT_EQ(m_Log.Performed(), (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(m_Log.integrated, (std::vector<int>{2, 4, 1, 3}));
    EXPECT_FALSE(manager.HasPendingOperations());
    for (TestOperation* operation : m_Operations)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetRefCount(), 1);
    }
    // The waiting raised the thread to high priority only while it waited.
    EXPECT_EQ(manager.GetThread().GetPriority(), kBelowNormalPriority);
}

TEST_F(PreloadManagerTest, AnOperationWaitingForActivationHoldsBackLaterOnes)
{
    PreloadManager manager;
    TestOperation* first = Queue(manager, 1);
    TestOperation* second = Queue(manager, 2);
    first->allowActivation = false;
    manager.UpdatePreloadingOnMainThread(0, 4);
    WaitUntilPerformed(*first);
    // The second operation is performed even though the first is not integrated, since continues
    // is true by default. Only integration is held back, and the second waits although it allows
    // activation itself.
    WaitUntilPerformed(*second);
    for (int frame = 0; frame < 3; ++frame)
        manager.UpdateForFrame();
    EXPECT_FALSE(first->IsDone());
    EXPECT_FALSE(second->IsDone());
    EXPECT_TRUE(m_Log.integrated.empty());

    first->SetAllowSceneActivation(true);
    // One frame is enough for both, because integrateMs is 0 and the first leaves the budget
    // untouched.
    manager.UpdateForFrame();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(m_Log.integrated, (std::vector<int>{1, 2}));
}

TEST_F(PreloadManagerTest, WaitingForAllCompletesOperationsThatDoNotAllowActivation)
{
    PreloadManager manager;
    TestOperation* held = Queue(manager, 1);
    held->allowActivation = false;
    TestOperation* urgent = Queue(manager, 2);
    // One operation that must complete turns the next frame into a wait for everything. The held
    // operation is ahead of it in the queue, so it is completed too, despite refusing activation.
    urgent->mustComplete = true;
    manager.UpdateForFrame();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(urgent->IsDone());
}

TEST_F(PreloadManagerTest, EachFrameIntegratesWithinTheBudgetOfTheThreadPriority)
{
    struct Case
    {
        int priority;
        int budget;
    };
    // Priorities without a budget of their own, here 3, 7 and -1, get the same 4 ms as priority 1.
    const Case cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {7, 4}, {-1, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(PreloadManager::GetIntegrationBudgetMs(c.priority), c.budget) << c.priority;

    PreloadManager manager;
    // Held back until all are performed, so the frames below see five finished operations.
    for (int i = 1; i <= 5; ++i)
    {
        TestOperation* operation = Queue(manager, i);
        operation->integrateMs = 3;
        operation->allowActivation = false;
    }
    manager.UpdatePreloadingOnMainThread(0, 4);
    for (TestOperation* operation : m_Operations)
    {
        WaitUntilPerformed(*operation);
        operation->allowActivation = true;
    }
    // The update that started the thread may already have offered time slices; these are dropped
    // so that the list shows the next frame alone.
    m_Log.budgets.clear();

    // Below normal: 4 ms. The first integration leaves 1 ms, the second overruns it.
    manager.UpdateForFrame();
    EXPECT_EQ(m_Log.integrated.size(), 2u);
    EXPECT_EQ(m_Log.budgets, (std::vector<int>{4, 1}));
    // The three operations left take 9 ms. The 4 ms budget would again stop after two, so reaching
    // five shows that the raised priority is read for this frame.
    manager.GetThread().SetPriority(kHighPriority);
    manager.UpdateForFrame();
    EXPECT_EQ(m_Log.integrated.size(), 5u);
    manager.GetThread().SetPriority(kBelowNormalPriority);
}

TEST_F(PreloadManagerTest, TimesAreReportedFromTheClock)
{
    PreloadManager manager;
    TestOperation* operation = Queue(manager, 1);
    operation->performMs = 5;
    operation->integrateMs = 3;
    operation->allowActivation = false;
    // The result tells whether anything was integrated: false while activation is refused, true in
    // the later update that completes the operation.
    EXPECT_FALSE(manager.UpdatePreloadingOnMainThread(0, 4));
    WaitUntilPerformed(*operation);
    operation->allowActivation = true;
    EXPECT_TRUE(manager.UpdatePreloadingOnMainThread(0, 4));
    EXPECT_DOUBLE_EQ(operation->times[0], 5.0);
    EXPECT_DOUBLE_EQ(operation->times[1], 3.0);
    // The first frame's slice may overlap the loading thread's clock steps.
    EXPECT_LE(operation->times[2], 5.0);
    // 5 ms performing plus 3 ms integrating. The wait in between runs in real time and adds
    // nothing to the fake clock.
    EXPECT_DOUBLE_EQ(operation->times[3], 8.0);
}

TEST_F(PreloadManagerTest, AnOperationThatMustNotOverlapKeepsTheThreadIdleUntilIntegrated)
{
    PreloadManager manager;
    TestOperation* exclusive = Queue(manager, 1);
    exclusive->continues = false;
    exclusive->allowActivation = false;
    TestOperation* next = Queue(manager, 2);
    manager.UpdatePreloadingOnMainThread(0, 0);
    WaitUntilPerformed(*exclusive);
    // Gives the loading thread real time to take the next operation wrongly. Checked at once, the
    // state could still be queued merely because the thread had not got there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(next->GetState(), PreloadManagerOperation::kQueued);
    EXPECT_EQ(m_Log.Performed(), (std::vector<int>{1}));
    // Waiting for all integrates the exclusive operation although it refuses activation, and only
    // then can the thread perform the second.
    manager.WaitForAllOperations();
    EXPECT_EQ(m_Log.Performed(), (std::vector<int>{1, 2}));
}

// Cleanups must reach 1 whether the operation completes or is discarded; calls does so only on
// completion.
struct Completion
{
    int calls = 0;
    int cleanups = 0;
};
void OnComplete(Object*, void* user)
{
    ++static_cast<Completion*>(user)->calls;
}
void OnCleanup(void* user)
{
    ++static_cast<Completion*>(user)->cleanups;
}

TEST_F(PreloadManagerTest, CompletionCallsTheCallbackAndStoppingDiscardsWhatIsLeft)
{
    EnsureLoadingTestClasses();
    Material* waiter = MakeLive<Material>();
    Completion done;
    Completion dropped[2];
    {
        // The inner blocks destroy each manager before the reference counts are checked, so a
        // reference it failed to give back would show up as a count above 1.
        PreloadManager manager;
        Queue(manager, 1)->GetCompletionCallback().Set(&OnComplete, waiter, &done, &OnCleanup);
        manager.WaitForAllOperations();
        EXPECT_EQ(done.calls, 1);
        EXPECT_EQ(done.cleanups, 1);
    }
    {
        // Its thread never started: stopping leaves these pending.
        PreloadManager manager;
        for (Completion& completion : dropped)
            Queue(manager, 2)->GetCompletionCallback().Set(&OnComplete, waiter, &completion, &OnCleanup);
        manager.Stop();
        EXPECT_FALSE(manager.HasPendingOperations());
    }
    for (const Completion& completion : dropped)
    {
        EXPECT_EQ(completion.calls, 0);
        EXPECT_EQ(completion.cleanups, 1);
    }
    // Only the test's own references are left.
    for (TestOperation* operation : m_Operations)
        EXPECT_EQ(operation->GetRefCount(), 1);
    // The two operations named 2 were discarded without being performed.
    EXPECT_TRUE(m_Log.Performed() == std::vector<int>{1});
    Object::DestroyAndFree(waiter);
}

// Every main-thread update steps outstanding procedural work, passing on its stop bit, and leaves the
// system alone once nothing is outstanding.
TEST_F(PreloadManagerTest, ProceduralWorkIsSteppedWithTheStopBitWhileOutstanding)
{
    ProceduralLoadRecorder& procedural = ProceduralLoadRecorder::Get();
    procedural.Install(2);
    PreloadManager manager;
    // Two pieces of work are outstanding. The first update steps with false and leaves 1, the
    // second passes the stop bit as true and leaves 0, and the third finds nothing to do, so it
    // adds no entry.
    manager.UpdatePreloadingOnMainThread(0, 4);
    manager.UpdatePreloadingOnMainThread(kPreloadStopping | kPreloadWaitingForAll, 4);
    manager.UpdatePreloadingOnMainThread(kPreloadWaitingForAll, 4);
    EXPECT_EQ(procedural.steps, (std::vector<bool>{false, true}));
    EXPECT_EQ(procedural.outstanding.load(), 0);
}
} // namespace
