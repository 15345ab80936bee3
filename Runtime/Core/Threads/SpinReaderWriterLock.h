#pragma once

#include <atomic>
#include <cstdint>

// Reader/writer lock in one 64-bit word for registries that are read far more often than written and
// held only for a look-up or one insertion: 0 free, n > 0 held by n readers, kWriterMark held by the
// writer. No semaphore, so it can live in constant-initialised globals that static initialisers use.
// After a bounded number of failed tries a waiter yields its time slice, so a writer descheduled while
// holding the word does not leave two cores spinning against each other.
class SpinReaderWriterLock
{
public:
    static constexpr uint64_t kWriterMark = 0xFFFFFFF1u;

    constexpr SpinReaderWriterLock() = default;
    SpinReaderWriterLock(const SpinReaderWriterLock&) = delete;
    SpinReaderWriterLock& operator=(const SpinReaderWriterLock&) = delete;

    void LockRead()
    {
        uint64_t expected = 0;
        for (int tries = 0;; ++tries)
        {
            if (m_Word.compare_exchange_weak(expected, expected + 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return;
            // A writer holds the word: expect it free again, so the swap fails until it has left.
            if (expected == kWriterMark)
                expected = 0;
            Backoff(tries);
        }
    }
    void UnlockRead() { m_Word.fetch_sub(1, std::memory_order_release); }

    void LockWrite()
    {
        for (int tries = 0;; ++tries)
        {
            uint64_t expected = 0;
            if (m_Word.compare_exchange_weak(expected, kWriterMark, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return;
            Backoff(tries);
        }
    }
    void UnlockWrite() { m_Word.store(0, std::memory_order_release); }

    // For a registry being set up again on the main thread with nobody else holding the word.
    void Reset() { m_Word.store(0, std::memory_order_relaxed); }
    uint64_t GetWord() const { return m_Word.load(std::memory_order_relaxed); }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(SpinReaderWriterLock& lock) : m_Lock(lock) { m_Lock.LockRead(); }
        ~AutoReadLock() { m_Lock.UnlockRead(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        SpinReaderWriterLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(SpinReaderWriterLock& lock) : m_Lock(lock) { m_Lock.LockWrite(); }
        ~AutoWriteLock() { m_Lock.UnlockWrite(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        SpinReaderWriterLock& m_Lock;
    };

private:
    enum
    {
        kSpinsBeforeYield = 64
    };
    // Out of line: only contended paths get here.
    static void Backoff(int tries);

    std::atomic<uint64_t> m_Word{0};
};
