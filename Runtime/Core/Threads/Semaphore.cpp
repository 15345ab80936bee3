/*
 * Wraps the system semaphore and builds the counting one on it. The counter decides whether a
 * thread must sleep or be woken, so the system semaphore is touched only when a waiter is
 * involved.
 */
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/AtomicNode.h"

#include <cerrno>
#include <climits>

Semaphore::Semaphore()
{
    sem_init(&m_Semaphore, 0, 0);
}

Semaphore::~Semaphore()
{
    sem_destroy(&m_Semaphore);
}

void Semaphore::WaitForSignal()
{
    // A signal handler interrupting the wait is not a signal of ours.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

bool Semaphore::TryWaitForSignal()
{
    int result;
    while ((result = sem_trywait(&m_Semaphore)) != 0 && errno == EINTR)
    {
    }
    return result == 0;
}

void Semaphore::Signal()
{
    sem_post(&m_Semaphore);
}

void Semaphore::Reset()
{
    // No thread may be blocked here, as destroying a semaphore that has waiters is undefined.
    sem_destroy(&m_Semaphore);
    sem_init(&m_Semaphore, 0, 0);
}

void CountingSemaphore::Release(int n)
{
    FullMemoryBarrier();
    int oldCount = m_Count.load(std::memory_order_relaxed);
    int newCount;
    for (;;)
    {
        // Added in 64 bits, so a large n meets the maximum instead of overflowing int.
        const int64_t raised = static_cast<int64_t>(oldCount) + n;
        newCount = static_cast<int>(raised > m_Maximum ? m_Maximum : raised);
        if (newCount == oldCount)
            return;
        if (m_Count.compare_exchange_weak(oldCount, newCount, std::memory_order_acq_rel,
                                          std::memory_order_relaxed))
            break;
    }
    // One signal per blocked waiter; signals that only raise a positive count stay in the counter.
    for (int v = oldCount; v < newCount; ++v)
    {
        // Going from -2 to 3 posts two signals, for -2 and -1; the other three units are left for
        // later Wait calls.
        if (v >= 0)
            break;
        m_Semaphore.Signal();
    }
}

void CountingSemaphore::Wait()
{
    int oldCount = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        if (oldCount == INT_MIN + 1)
            return;
        if (m_Count.compare_exchange_weak(oldCount, oldCount - 1, std::memory_order_acq_rel,
                                          std::memory_order_relaxed))
            break;
    }
    // oldCount is the value before the decrement: 1 takes a stored unit and goes on, 0 becomes -1
    // and sleeps.
    if (oldCount <= 0)
        m_Semaphore.WaitForSignal();
    FullMemoryBarrier();
}
