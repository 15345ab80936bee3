#pragma once

#include "Runtime/Core/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

// Many readers or one writer, with the whole state in one 64-bit word: uncontended locking and
// unlocking are one compare-and-swap each, and a thread only sleeps while the other kind of holder is
// present. Writers are preferred: once a writer is counted, new readers queue behind it. Not recursive.
class ReaderWriterLock
{
public:
    // Bits 0-20 active readers, 21-41 waiting readers, 42-63 writers (the active one and the waiting).
    static constexpr int64_t kReaderMask = (int64_t(1) << 21) - 1;
    static constexpr int kWaitingReaderShift = 21;
    static constexpr int kWriterShift = 42;
    static constexpr int64_t kOneWriter = int64_t(1) << kWriterShift;

    ReaderWriterLock() = default;
    ReaderWriterLock(const ReaderWriterLock&) = delete;
    ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

    void LockRead()
    {
        int64_t old = m_State.load(std::memory_order_relaxed);
        int64_t next;
        do
            next = old < kOneWriter ? old + 1 : old + (int64_t(1) << kWaitingReaderShift);
        while (
            !m_State.compare_exchange_weak(old, next, std::memory_order_acquire, std::memory_order_relaxed));
        // The releasing writer counts us as active before it signals.
        if (old >= kOneWriter)
            m_ReadersSemaphore.WaitForSignal();
    }

    void LockWrite()
    {
        const int64_t old = m_State.fetch_add(kOneWriter, std::memory_order_acquire);
        if ((old & kReaderMask) != 0 || old >= kOneWriter)
            m_WritersSemaphore.WaitForSignal();
    }

    void UnlockRead();
    void UnlockWrite();

    int64_t GetState() const { return m_State.load(std::memory_order_acquire); }
    int GetActiveReaders() const { return static_cast<int>(GetState() & kReaderMask); }
    int GetWaitingReaders() const
    {
        return static_cast<int>((GetState() >> kWaitingReaderShift) & kReaderMask);
    }
    int GetWriters() const { return static_cast<int>(GetState() >> kWriterShift); }

    // Where waiting threads sleep; tests count the signals left on them.
    Semaphore& GetReadersSemaphore() { return m_ReadersSemaphore; }
    Semaphore& GetWritersSemaphore() { return m_WritersSemaphore; }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReaderWriterLock& lock) : m_Lock(&lock) { m_Lock->LockRead(); }
        ~AutoReadLock() { m_Lock->UnlockRead(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReaderWriterLock* m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReaderWriterLock& lock) : m_Lock(&lock) { m_Lock->LockWrite(); }
        ~AutoWriteLock() { m_Lock->UnlockWrite(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReaderWriterLock* m_Lock;
    };

private:
    std::atomic<int64_t> m_State{0};
    Semaphore m_ReadersSemaphore;
    Semaphore m_WritersSemaphore;
};
