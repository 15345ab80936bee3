/*
 * Checks the queues, the semaphore and the timers against real threads and real time. Contexts are
 * mostly locals of the test, so each test drains, joins, waits or cancels before they go out of
 * scope. The test body counts as the main thread, and main-queue blocks run only where it drains
 * them. Loops that wait for timer fires have a time limit, so a timer that never fires fails the
 * test instead of hanging it.
 */
#include "Platform/Dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Needs no lock: the steps write to it only while the main thread drains.
struct DispatchOrder
{
    std::vector<int> seen;
};

struct DispatchStep
{
    DispatchOrder* order;
    int number;
};

void DispatchRecordStep(void* context)
{
    DispatchStep* step = static_cast<DispatchStep*>(context);
    step->order->seen.push_back(step->number);
}

TEST(DispatchMainQueue, RunsBlocksFromEveryThreadInOrderOnlyWhenDrained)
{
    DispatchOrder order;
    DispatchStep steps[4] = {{&order, 1}, {&order, 2}, {&order, 3}, {&order, 4}};
    dispatch::MainQueueAsync(DispatchRecordStep, &steps[0]);
    std::thread other([&] {
        EXPECT_FALSE(dispatch::IsMainThread());
        dispatch::MainQueueAsync(DispatchRecordStep, &steps[1]);
    });
    // Joining before the next post fixes the order; step 2 is queued before step 3.
    other.join();
    // A block queued by a block runs in the same drain.
    struct Chain
    {
        DispatchStep* next;
    } chain{&steps[3]};
    dispatch::MainQueueAsync(DispatchRecordStep, &steps[2]);
    dispatch::MainQueueAsync([](void* c) { dispatch::MainQueueAsync(DispatchRecordStep, static_cast<Chain*>(c)->next); },
                             &chain);
    EXPECT_TRUE(order.seen.empty());
    EXPECT_TRUE(dispatch::IsMainThread());
    // Five blocks for four recorded numbers: steps 1, 2 and 3, the chain block, which records
    // nothing, and step 4, which it queues during the drain.
    EXPECT_EQ(dispatch::DrainMainQueue(), 5u);
    EXPECT_EQ(order.seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(dispatch::DrainMainQueue(), 0u);
}

TEST(DispatchMainQueue, SyncFromAWorkerWaitsForTheMainThread)
{
    std::atomic<int> ran{0};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        dispatch::MainQueueSync([](void* c) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, &ran);
        returned = true;
    });
    // The worker stays blocked until this thread drains, so joining it straight away would wait
    // forever.
    while (!returned)
    {
        dispatch::DrainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(ran.load(), 1);
    // On the main thread it runs at once.
    dispatch::MainQueueSync([](void* c) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, &ran);
    EXPECT_EQ(ran.load(), 2);
}

TEST(DispatchGlobalQueue, EachPriorityRunsItsBlocksInOrderOffTheMainThread)
{
    struct Log
    {
        std::vector<int> order;
        bool offMain = true;
    } log;
    struct Item
    {
        Log* log;
        int n;
    } items[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
    // All three go to the same priority, since order is kept only within one worker.
    for (Item& item : items)
        dispatch::GlobalQueueAsync(dispatch::kQueuePriorityHigh, [](void* c) {
            Item* item = static_cast<Item*>(c);
            item->log->offMain = item->log->offMain && !dispatch::IsMainThread();
            item->log->order.push_back(item->n);
        }, &item);
    // The plain fields of the log can be read after this: the wait sees the worker idle under its
    // mutex, after the last block's writes.
    dispatch::WaitForGlobalQueues();
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(log.offMain);
}

TEST(DispatchSemaphore, WaitsForASignalOrTimesOut)
{
    dispatch::Semaphore semaphore(0);
    EXPECT_FALSE(semaphore.Wait(0.01));
    semaphore.Signal();
    // Two signals bring the count to 2, enough for exactly two waits; the third finds 0 and, with
    // a zero timeout, returns false without sleeping.
    semaphore.Signal();
    EXPECT_TRUE(semaphore.Wait(0.01));
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_FALSE(semaphore.Wait(0));
}

TEST(DispatchTimer, FiresAtOnceThenByItsIntervalAndNeverAfterCancel)
{
    std::atomic<int> fires{0};
    // An interval long enough that a slow thread start on a loaded machine still tells "at once" from
    // "after the first interval".
    dispatch::TimerSource timer(dispatch::kQueuePriorityLow, 1.0, 0.01,
                                [](void* c) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, &fires);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(fires.load(), 0) << "made suspended";
    timer.Resume();
    const auto start = std::chrono::steady_clock::now();
    while (fires.load() < 1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Half the interval is the dividing line: a timer that waited one interval first would fire at
    // about 1000 ms and fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "the first fire comes at once";
    // The fires are due at about 0, 1 and 2 s, so the third arrives well within the 5 s limit.
    while (fires.load() < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    timer.Cancel();
    // Read after Cancel has joined the timer's thread, so a fire in progress is already included.
    const int atCancel = fires.load();
    EXPECT_GE(atCancel, 3);
    // Longer than an interval, so that a fire the cancel missed would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(fires.load(), atCancel);
    EXPECT_TRUE(timer.IsCancelled());
}

TEST(DispatchTimer, CancelFromItsOwnHandlerEndsIt)
{
    struct Self
    {
        dispatch::TimerSource* timer;
        std::atomic<int> fires{0};
    } self;
    dispatch::TimerSource* timer = new dispatch::TimerSource(dispatch::kQueuePriorityLow, 0.005, 0.001, [](void* c) {
        // Read before the count: once it shows 2 the test may return and take `self` with it.
        Self* s = static_cast<Self*>(c);
        dispatch::TimerSource* own = s->timer;
        // fetch_add gives the value before the addition, so 1 means this is the second fire.
        if (s->fires.fetch_add(1) == 1)
        {
            own->Cancel();
            // Deleting the timer inside its own handler works because the running thread keeps the
            // shared state, and Cancel has already detached it.
            delete own;
        }
    }, &self);
    // Set before Resume, because the first fire comes at once and reads it.
    self.timer = timer;
    timer->Resume();
    const auto start = std::chrono::steady_clock::now();
    while (self.fires.load() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Eight intervals of 5 ms, time enough for a third fire to show if the cancel had not ended
    // the timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(self.fires.load(), 2);
}
} // namespace
