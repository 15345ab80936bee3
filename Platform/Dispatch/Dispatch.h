#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace uikit
{
class RunLoop;
}

// Stands in for the dispatch library: the main queue (its blocks run on the application kit's main run
// loop, at the end of a turn), global worker queues by priority, timer sources and counting semaphores.
namespace dispatch
{
typedef void (*Function)(void* context);

enum QueuePriority
{
    kQueuePriorityHigh = 2,
    kQueuePriorityDefault = 0,
    kQueuePriorityLow = -2,
};

// The process's first thread, which runs the main run loop.
bool IsMainThread();

// Queues the block for the main thread; safe from any thread.
void MainQueueAsync(Function function, void* context);
// Runs the block on the main thread and waits for it: directly when already there.
void MainQueueSync(Function function, void* context);
// Runs what the main queue holds, also what those blocks queue (main thread). The count run.
size_t DrainMainQueue();
// Drains the main queue at the end of every turn of that loop (once per loop).
void AttachMainQueue(uikit::RunLoop& loop);

// Runs the block on the worker thread of that priority; each priority's blocks run in order.
void GlobalQueueAsync(QueuePriority priority, Function function, void* context);
// Waits until every worker has run what it was given (tests, shutdown).
void WaitForGlobalQueues();
// Runs what the workers were given and ends their threads (the player's shutdown, before the engine's
// memory goes); a later block starts a worker again.
void StopGlobalQueues();

class Semaphore
{
public:
    explicit Semaphore(long value = 0) : m_Value(value) {}
    void Signal();
    // False when the timeout (seconds; negative for none) passed first.
    bool Wait(double timeoutSeconds = -1.0);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    long m_Value;
};

// A repeating timer whose handler runs on a global queue. Made suspended; Resume starts it, the first
// fire comes at once. Cancel stops it for good: no fire begins after Cancel returns.
class TimerSource
{
public:
    TimerSource(QueuePriority priority, double intervalSeconds, double leewaySeconds, Function handler,
                void* context);
    ~TimerSource();
    TimerSource(const TimerSource&) = delete;
    TimerSource& operator=(const TimerSource&) = delete;
    void Resume();
    void Cancel();
    bool IsCancelled() const;

private:
    struct State;
    std::shared_ptr<State> m_State;
};
} // namespace dispatch
