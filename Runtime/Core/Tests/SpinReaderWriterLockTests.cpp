/*
 * Exercises a reader-writer lock kept in a single word, and an object with a thread-shared
 * reference count. The lock tests look at the word directly, then let threads contend and check
 * that the word returns to 0. The object test spreads the releases over several threads and counts
 * destructor calls through a counter that outlives the object.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/StressSize.h"
#include "Runtime/Core/Threads/SpinReaderWriterLock.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST(SpinReaderWriterLock, WordCountsReadersAndHoldsTheWriterMark)
{
    SpinReaderWriterLock lock;
    lock.LockRead();
    lock.LockRead();
    // The word is the plain number of readers, so two locks from one thread count as 2.
    EXPECT_EQ(lock.GetWord(), 2u);
    lock.UnlockRead();
    lock.UnlockRead();
    EXPECT_EQ(lock.GetWord(), 0u);
    lock.LockWrite();
    EXPECT_EQ(lock.GetWord(), SpinReaderWriterLock::kWriterMark);
    lock.UnlockWrite();
    EXPECT_EQ(lock.GetWord(), 0u);
}

TEST(SpinReaderWriterLock, ReaderWaitsForTheWriterAndWriterForReaders)
{
    SpinReaderWriterLock lock;
    std::atomic<int> stage{0};
    lock.LockWrite();
    std::thread reader(
        [&]
        {
            // Set before the lock is requested, so stage 1 means the reader is at the lock or
            // about to ask for it, and stage 2 that it got in.
            stage = 1;
            lock.LockRead();
            stage = 2;
            lock.UnlockRead();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    // Gives the reader time to get past a lock that wrongly lets it in.
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_EQ(stage.load(), 1);
    lock.UnlockWrite();
    reader.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_EQ(lock.GetWord(), 0u);
}

TEST(SpinReaderWriterLock, WritersExcludeEachOtherAndReaders)
{
    SpinReaderWriterLock lock;
    // Plain ints: any overlap of a writer with another holder is a data race ThreadSanitizer reports,
    // and a lost increment shows in the total.
    int value = 0;
    int mirror = 0;
    const int rounds = StressSize(20000);
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < rounds; ++i)
                {
                    // For a given i exactly one of the four threads writes, for example t = 3 at i
                    // = 5, so the increments add up to rounds.
                    if ((i + t) % 4 == 0)
                    {
                        SpinReaderWriterLock::AutoWriteLock write(lock);
                        ++value;
                        ++mirror;
                    }
                    else
                    {
                        SpinReaderWriterLock::AutoReadLock read(lock);
                        if (value != mirror)
                            torn = true;
                    }
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(torn.load());
    EXPECT_EQ(value, rounds);
    EXPECT_EQ(lock.GetWord(), 0u);
}

// Reports its destruction through a counter owned by the test, which can still be read once the
// object is gone.
class SharedRecord : public ThreadSharedObject<SharedRecord>
{
public:
    SharedRecord(MemLabelIdentifier label, std::atomic<int>* destroyed)
        : ThreadSharedObject<SharedRecord>(label), m_Destroyed(destroyed)
    {
    }
    ~SharedRecord() override { m_Destroyed->fetch_add(1); }

private:
    std::atomic<int>* m_Destroyed;
};

TEST(ThreadSharedObject, LastReleaseFromAnyThreadDestroysOnce)
{
    std::atomic<int> destroyed{0};
    SharedRecord* record = PLIMO_NEW(SharedRecord, kMemShader)(kMemShader, &destroyed);
    EXPECT_EQ(record->GetRefCount(), 1);
    EXPECT_EQ(record->GetMemoryLabel(), kMemShader);
    // The creator's reference plus these four make 5. The threads drop four, and the creator's own
    // is left.
    for (int i = 0; i < 4; ++i)
        record->AddRef();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([record] { record->Release(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(record->GetRefCount(), 1);
    // The record must not be touched after this; only the counter is read.
    record->Release();
    EXPECT_EQ(destroyed.load(), 1);
}
} // namespace
