#pragma once

#include <atomic>
#include <sched.h>

// The lock under the heaps' bookkeeping. Its sections are short and never call back into the
// memory manager, so a spinning lock costs a fraction of a system mutex on the uncontended path; a
// waiter that spins long yields its time slice. It is not recursive.
class HeapLock
{
public:
    void Lock()
    {
        if (!m_Locked.exchange(true, std::memory_order_acquire))
            return;
        LockSlow();
    }

    void Unlock() { m_Locked.store(false, std::memory_order_release); }

    class AutoLock
    {
    public:
        explicit AutoLock(HeapLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        HeapLock& m_Lock;
    };

private:
    void LockSlow()
    {
        for (int spins = 0;; ++spins)
        {
            if (!m_Locked.load(std::memory_order_relaxed) &&
                !m_Locked.exchange(true, std::memory_order_acquire))
                return;
            if (spins < 64)
                __builtin_ia32_pause();
            else
                sched_yield();
        }
    }

    std::atomic<bool> m_Locked{false};
};
