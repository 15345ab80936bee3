/*
 * Passes function-and-context pairs between threads: blocks for the main thread wait in one locked
 * deque until that thread drains it, while background blocks go to one of three workers, each with
 * its own deque and thread. Locks are dropped before a block runs, so a block may queue further
 * ones. A synchronous call from another thread is an ordinary main-queue block plus a semaphore,
 * and so returns only if the main thread keeps draining. Timers use neither queue: each has its
 * own thread and a state shared with it.
 */
#include "Platform/Dispatch/Dispatch.h"

#include "Platform/UIKit/RunLoop.h"

#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <unistd.h>
#include <utility>

namespace dispatch
{
namespace
{
// The context is a bare pointer that the queues neither copy nor free; whoever queues a block
// keeps it valid until the block has run.
struct Block
{
    Function function;
    void* context;
};

std::mutex s_MainMutex;
std::deque<Block> s_MainQueue;

// One worker thread per priority, started on first use and joined at exit.
class Worker
{
public:
    // Blocks still queued run before the join returns, because Run leaves its loop only when the
    // deque is empty.
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Changed.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    void Post(const Block& block)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks.push_back(block);
        // Run sets m_Exited as its last act under the lock, so a thread seen as exited needs the
        // mutex no more and can be joined while it is held here. Without the join, the old handle
        // would stay joinable and no new thread would start for this block.
        if (m_Exited && m_Thread.joinable())
            m_Thread.join();
        if (!m_Thread.joinable())
        {
            m_Exited = false;
            m_Thread = std::thread([this] { Run(); });
        }
        m_Changed.notify_all();
    }

    // Runs what is queued, then ends the thread; a later post starts a new one.
    void Stop()
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
            // Taking the handle out under the lock lets the join happen without it; Run needs the
            // mutex to finish its blocks and would otherwise never end.
            thread = std::move(m_Thread);
        }
        m_Changed.notify_all();
        if (thread.joinable())
            thread.join();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = false;
        m_Exited = false;
    }

    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // An empty deque is not enough: Run removes a block before calling it, so m_Busy covers
        // the one in progress.
        m_Changed.wait(lock, [this] { return m_Blocks.empty() && !m_Busy; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            // An idle worker ends, so that a program done with its media has no thread left.
            m_Changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_Stopping || !m_Blocks.empty(); });
            // Emptiness alone decides the exit, so a stop request with three blocks queued still
            // runs all three.
            if (m_Blocks.empty())
            {
                m_Exited = true;
                m_Changed.notify_all();
                return;
            }
            const Block block = m_Blocks.front();
            m_Blocks.pop_front();
            m_Busy = true;
            lock.unlock();
            block.function(block.context);
            lock.lock();
            m_Busy = false;
            m_Changed.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Block> m_Blocks;
    std::thread m_Thread;
    bool m_Busy = false;
    bool m_Stopping = false;
    bool m_Exited = false;
};

Worker& WorkerFor(QueuePriority priority)
{
    static Worker high, normal, low;
    // Only the sign counts: 2 picks high, 0 normal and -2 low.
    return priority > 0 ? high : priority < 0 ? low : normal;
}

void DrainAfterTurn(void*)
{
    DrainMainQueue();
}
} // namespace

bool IsMainThread()
{
    // On Linux the first thread's id equals the process id.
    return gettid() == getpid();
}

void MainQueueAsync(Function function, void* context)
{
    std::lock_guard<std::mutex> lock(s_MainMutex);
    s_MainQueue.push_back({function, context});
}

namespace
{
struct SyncCall
{
    Function function;
    void* context;
    Semaphore done;
};

void RunSyncCall(void* context)
{
    SyncCall* call = static_cast<SyncCall*>(context);
    call->function(call->context);
    call->done.Signal();
}
} // namespace

void MainQueueSync(Function function, void* context)
{
    if (IsMainThread())
    {
        function(context);
        return;
    }
    // The call lives on this stack frame; waiting for the signal keeps it alive while the main
    // thread uses it.
    SyncCall call{function, context, Semaphore(0)};
    MainQueueAsync(RunSyncCall, &call);
    call.done.Wait();
}

size_t DrainMainQueue()
{
    size_t count = 0;
    for (;;)
    {
        Block block;
        {
            std::lock_guard<std::mutex> lock(s_MainMutex);
            if (s_MainQueue.empty())
                return count;
            block = s_MainQueue.front();
            s_MainQueue.pop_front();
        }
        // Run without the lock, since a block may call MainQueueAsync, which takes the same mutex;
        // what it adds is picked up by a later pass and counted too.
        block.function(block.context);
        ++count;
    }
}

void AttachMainQueue(uikit::RunLoop& loop)
{
    if (!loop.HasTurnObserver(DrainAfterTurn, nullptr))
        loop.AddTurnObserver(DrainAfterTurn, nullptr);
}

void GlobalQueueAsync(QueuePriority priority, Function function, void* context)
{
    WorkerFor(priority).Post({function, context});
}

void StopGlobalQueues()
{
    for (QueuePriority priority : {kQueuePriorityHigh, kQueuePriorityDefault, kQueuePriorityLow})
        WorkerFor(priority).Stop();
}

void WaitForGlobalQueues()
{
    for (QueuePriority priority : {kQueuePriorityHigh, kQueuePriorityDefault, kQueuePriorityLow})
        WorkerFor(priority).WaitIdle();
}

void Semaphore::Signal()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Value;
    // Notified with the lock held, so a waiter cannot return, and end a semaphore on its stack,
    // before the notify is made.
    m_Changed.notify_one();
}

bool Semaphore::Wait(double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (timeoutSeconds < 0)
        m_Changed.wait(lock, [this] { return m_Value > 0; });
    else if (!m_Changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] { return m_Value > 0; }))
        return false;
    // Each successful wait uses up one signal; a timeout leaves the count as it was.
    --m_Value;
    return true;
}

struct TimerSource::State
{
    QueuePriority priority;
    double interval;
    Function handler;
    void* context;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    bool cancelled = false;
    bool running = false;
};

TimerSource::TimerSource(QueuePriority priority, double intervalSeconds, double /*leewaySeconds*/,
                         Function handler, void* context)
    : m_State(std::make_shared<State>())
{
    m_State->priority = priority;
    m_State->interval = intervalSeconds;
    m_State->handler = handler;
    m_State->context = context;
}

TimerSource::~TimerSource()
{
    Cancel();
}

void TimerSource::Resume()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // A second Resume changes nothing, and a cancelled timer cannot be restarted.
    if (m_State->cancelled || m_State->thread.joinable())
        return;
    // The timer's own thread keeps the beat; each fire runs the handler under the state's lock, so a
    // cancel waits for a fire in progress and none starts after it.
    std::shared_ptr<State> state = m_State;
    // The thread holds its own reference to the state, which therefore outlives a TimerSource
    // deleted from its handler. It first waits for the lock held here, so a handler that cancels
    // finds the handle already stored.
    m_State->thread = std::thread([state] {
        std::unique_lock<std::mutex> lock(state->mutex);
        auto next = std::chrono::steady_clock::now();
        while (!state->cancelled)
        {
            state->running = true;
            lock.unlock();
            state->handler(state->context);
            lock.lock();
            state->running = false;
            state->changed.notify_all();
            // Beats are counted from the start, not from the handler's end: with an interval of 1
            // s, a handler taking 0.3 s is followed by a wait of 0.7 s. One that overruns its
            // interval is followed by the next fire at once.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(state->interval));
            state->changed.wait_until(lock, next, [state] { return state->cancelled; });
        }
    });
}

void TimerSource::Cancel()
{
    std::thread thread;
    {
        std::unique_lock<std::mutex> lock(m_State->mutex);
        m_State->cancelled = true;
        m_State->changed.notify_all();
        // A thread cannot join itself. After the detach the handle is no longer joinable, so the
        // destructor's second Cancel does nothing more.
        if (m_State->thread.joinable() && m_State->thread.get_id() == std::this_thread::get_id())
        {
            // Cancelled from its own handler: the thread ends after this fire and keeps the state alive.
            m_State->thread.detach();
            return;
        }
        // Joined outside the lock, because the timer thread must take it again after its handler
        // returns.
        thread = std::move(m_State->thread);
    }
    if (thread.joinable())
        thread.join();
}

bool TimerSource::IsCancelled() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->cancelled;
}
} // namespace dispatch
