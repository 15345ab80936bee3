#pragma once

#include <atomic>
#include <cstdint>
#include <semaphore.h>

// A plain operating-system semaphore, created with the count 0.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks without time-out until a signal is available and consumes it.
    void WaitForSignal();
    // Consumes a signal when one is available, without blocking.
    bool TryWaitForSignal();
    void Signal();
    // Drops pending signals by starting over with a fresh system semaphore.
    void Reset();

private:
    sem_t m_Semaphore;
};

// A semaphore whose count saturates at a maximum. Release and Wait cost one atomic operation unless
// a waiter has to block or be woken, so the job queue can wake workers cheaply and repeated releases
// never pile up more signals than there are waiters.
class CountingSemaphore
{
public:
    explicit CountingSemaphore(int count = 0, int64_t maximum = 0x7fffffff)
        : m_Count(count), m_Maximum(maximum)
    {
    }

    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    void Release(int n = 1);
    void Wait();

    // Available signals when positive, minus the number of blocked waiters when negative.
    int GetCount() const { return m_Count.load(std::memory_order_acquire); }
    int64_t GetMaximum() const { return m_Maximum; }
    void SetMaximum(int64_t maximum) { m_Maximum = maximum; }

private:
    std::atomic<int> m_Count;
    int64_t m_Maximum;
    Semaphore m_Semaphore;
};
