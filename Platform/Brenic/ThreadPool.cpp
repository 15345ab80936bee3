#include "Platform/Brenic/ThreadPool.h"

#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Threads.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace brenic
{
namespace
{
struct PendingWork
{
    PooledWork work;
    uint32_t handle;
};

struct ThreadPool
{
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<PendingWork, StlLabelAllocator<PendingWork, kMemMono>> pending;
    int threads = 0;
    int idle = 0;
};

// Never destroyed: workers wait on it until the process ends.
ThreadPool& GetThreadPool()
{
    static ThreadPool* pool = PLIMO_NEW(ThreadPool, kMemMono);
    return *pool;
}

void RunPendingWork(const PendingWork& next)
{
    // From here the item lives on this thread's stack, which the collector scans.
    System::Object* item = GetHandleTarget(next.handle);
    FreeHandle(next.handle);
    next.work(item);
}

void RunPoolThread()
{
    AttachCurrentThread();
    ThreadPool& pool = GetThreadPool();
    for (;;)
    {
        PendingWork next;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            ++pool.idle;
            pool.queued.wait(lock, [&] { return !pool.pending.empty(); });
            --pool.idle;
            next = pool.pending.front();
            pool.pending.pop_front();
        }
        RunPendingWork(next);
    }
}
} // namespace

void QueueOnThreadPool(PooledWork work, System::Object* item)
{
    // The handle table may allocate from the collector: not under the pool's lock.
    const uint32_t handle = NewStrongHandle(item);
    ThreadPool& pool = GetThreadPool();
    bool startThread = false;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.pending.push_back(PendingWork{work, handle});
        if (pool.pending.size() > static_cast<size_t>(pool.idle) && pool.threads < kThreadPoolSize)
        {
            ++pool.threads;
            startThread = true;
        }
    }
    pool.queued.notify_one();
    if (startThread)
        std::thread(RunPoolThread).detach();
}
} // namespace brenic
