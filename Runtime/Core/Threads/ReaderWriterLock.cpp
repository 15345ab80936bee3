/*
 * Holds the release half of the lock: whoever leaves changes the state word first, then signals
 * the threads that the change lets in.
 */
#include "Runtime/Core/Threads/ReaderWriterLock.h"

void ReaderWriterLock::UnlockRead()
{
    int64_t old = m_State.load(std::memory_order_relaxed);
    int64_t next;
    do
        next = (old & ~kReaderMask) | (((old & kReaderMask) - 1) & kReaderMask);
    while (!m_State.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_relaxed));
    // Only the last active reader wakes a writer.
    if ((old & kReaderMask) == 1 && old >= kOneWriter)
        m_WritersSemaphore.Signal();
}

void ReaderWriterLock::UnlockWrite()
{
    int64_t old = m_State.load(std::memory_order_relaxed);
    int64_t next;
    do
    {
        next = old - kOneWriter;
        // Waiting readers become active in the same swap. With two writers and three waiting
        // readers, one writer and three active readers remain; the last of those readers wakes the
        // writer.
        const int64_t waiting = (old >> kWaitingReaderShift) & kReaderMask;
        if (waiting != 0)
            next = (next & ~(kReaderMask | (kReaderMask << kWaitingReaderShift))) | waiting;
    } while (!m_State.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_relaxed));

    const int64_t readers = next & kReaderMask;
    if (readers > 0)
    {
        for (int64_t i = 0; i < readers; ++i)
            m_ReadersSemaphore.Signal();
    }
    else if (next >= kOneWriter)
    {
        m_WritersSemaphore.Signal();
    }
}
