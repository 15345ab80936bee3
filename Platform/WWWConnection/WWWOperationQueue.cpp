/*
 * Runs function and argument pairs on POSIX threads that start as jobs arrive and end when none is
 * left. AddJob queues a pair and may start a thread; each thread drains the deque through
 * RunJobsLocked, then moves its own id from m_Running to m_Ended. A later AddJob, or the
 * destructor, joins it from there. One mutex guards the jobs, both thread lists and the busy
 * count, and it is not held while a job runs.
 */
#include "Platform/WWWConnection/WWWOperationQueue.h"

#include <algorithm>

namespace
{
thread_local WWWOperationQueue* t_CurrentQueue = nullptr;
}

WWWOperationQueue::WWWOperationQueue(const char* name, int maxConcurrent)
    : m_Name(name), m_MaxConcurrent(std::max(maxConcurrent, 1))
{
    pthread_mutex_init(&m_Lock, nullptr);
    pthread_cond_init(&m_Idle, nullptr);
}

WWWOperationQueue::~WWWOperationQueue()
{
    WaitUntilIdle();
    pthread_mutex_lock(&m_Lock);
    // Threads that ended have left m_Running; the last ones may still be on their way out.
    std::vector<pthread_t, WWWSystemAllocator<pthread_t>> ended;
    ended.swap(m_Ended);
    pthread_mutex_unlock(&m_Lock);
    for (pthread_t thread : ended)
        pthread_join(thread, nullptr);
    pthread_cond_destroy(&m_Idle);
    pthread_mutex_destroy(&m_Lock);
}

WWWOperationQueue* WWWOperationQueue::Current()
{
    return t_CurrentQueue;
}

void WWWOperationQueue::AddJob(JobFunction function, void* userData)
{
    std::vector<pthread_t, WWWSystemAllocator<pthread_t>> ended;
    pthread_mutex_lock(&m_Lock);
    m_Jobs.push_back({function, userData});
    ended.swap(m_Ended);
    // Threads that are not inside a job. With a maximum of 4, two threads both busy and one job
    // just pushed, free is 0 and 0 < 1, so a third thread starts.
    const int free = int(m_Running.size()) - m_Busy;
    if (free < int(m_Jobs.size()) && int(m_Running.size()) < m_MaxConcurrent)
    {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, &ThreadMain, this) == 0)
            m_Running.push_back(thread);
    }
    const bool noThread = m_Running.empty();
    pthread_mutex_unlock(&m_Lock);
    for (pthread_t thread : ended)
        pthread_join(thread, nullptr);
    // Without any thread (the system refused one) the job runs here rather than never.
    if (noThread)
    {
        pthread_mutex_lock(&m_Lock);
        RunJobsLocked();
        pthread_cond_broadcast(&m_Idle);
        pthread_mutex_unlock(&m_Lock);
    }
}

void* WWWOperationQueue::ThreadMain(void* queue)
{
    WWWOperationQueue* self = static_cast<WWWOperationQueue*>(queue);
    pthread_mutex_lock(&self->m_Lock);
    self->RunJobsLocked();
    // Leaving in the same hold of the lock that found the queue empty: a job added later sees this
    // thread gone and starts another.
    const pthread_t me = pthread_self();
    auto it = std::find_if(self->m_Running.begin(), self->m_Running.end(),
                           [me](pthread_t t) { return pthread_equal(t, me) != 0; });
    if (it != self->m_Running.end())
    {
        self->m_Running.erase(it);
        self->m_Ended.push_back(me);
    }
    pthread_cond_broadcast(&self->m_Idle);
    pthread_mutex_unlock(&self->m_Lock);
    return nullptr;
}

void WWWOperationQueue::RunJobsLocked()
{
    WWWOperationQueue* const previous = t_CurrentQueue;
    t_CurrentQueue = this;
    while (!m_Jobs.empty())
    {
        const Job job = m_Jobs.front();
        m_Jobs.pop_front();
        ++m_Busy;
        // Unlocked so that other threads can take jobs and the job itself can call AddJob. m_Busy
        // was raised first, so WaitUntilIdle keeps waiting although the deque may already be
        // empty.
        pthread_mutex_unlock(&m_Lock);
        job.function(job.userData);
        pthread_mutex_lock(&m_Lock);
        --m_Busy;
    }
    t_CurrentQueue = previous;
}

void WWWOperationQueue::WaitUntilIdle()
{
    pthread_mutex_lock(&m_Lock);
    // m_Running counts too, because a thread past its last job still touches the queue until it
    // leaves the list. A job must not call this on its own queue: its own busy count would never
    // drop.
    while (!m_Jobs.empty() || m_Busy != 0 || !m_Running.empty())
        pthread_cond_wait(&m_Idle, &m_Lock);
    pthread_mutex_unlock(&m_Lock);
}
