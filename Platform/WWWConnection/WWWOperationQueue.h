#pragma once

#include <pthread.h>

#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

// The queues' own bookkeeping lives on the system heap: their threads come and go, and the queues
// outlive the engine's allocators at exit.
template <typename T>
struct WWWSystemAllocator
{
    typedef T value_type;
    WWWSystemAllocator() = default;
    template <typename U>
    WWWSystemAllocator(const WWWSystemAllocator<U>&)
    {
    }
    T* allocate(size_t n)
    {
        if (void* p = std::malloc(n * sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <typename U>
    bool operator==(const WWWSystemAllocator<U>&) const
    {
        return true;
    }
};

// Stands in for the platform's operation queues that URL connections run on: jobs run on POSIX threads
// made on demand, up to a maximum; a thread with nothing left to run ends, so an idle queue holds none.
// The queue joins every thread it made before it goes.
class WWWOperationQueue
{
public:
    typedef void (*JobFunction)(void* userData);

    WWWOperationQueue(const char* name, int maxConcurrent);
    ~WWWOperationQueue();
    WWWOperationQueue(const WWWOperationQueue&) = delete;
    WWWOperationQueue& operator=(const WWWOperationQueue&) = delete;

    void AddJob(JobFunction function, void* userData);
    // Returns once no job is queued or running.
    void WaitUntilIdle();

    const char* GetName() const { return m_Name; }
    int GetMaxConcurrent() const { return m_MaxConcurrent; }
    // The queue whose job the calling thread runs, or null.
    static WWWOperationQueue* Current();

private:
    struct Job
    {
        JobFunction function;
        void* userData;
    };

    static void* ThreadMain(void* queue);
    // Called and returns with the lock held.
    void RunJobsLocked();

    const char* m_Name;
    int m_MaxConcurrent;
    pthread_mutex_t m_Lock;
    pthread_cond_t m_Idle;
    std::deque<Job, WWWSystemAllocator<Job>> m_Jobs;
    std::vector<pthread_t, WWWSystemAllocator<pthread_t>> m_Running;
    std::vector<pthread_t, WWWSystemAllocator<pthread_t>> m_Ended;
    int m_Busy = 0;
};
