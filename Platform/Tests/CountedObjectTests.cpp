/*
 * Checks that a counted object is destroyed exactly once, by the holder that lets go last, and
 * that the destroying thread sees what the other holders wrote first. The object under test
 * deletes itself, so what the tests read afterwards, a destruction counter and the sum of the
 * holders' slots, is kept outside it.
 */
#include "Platform/EntryRegistry/CountedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Counts its destructions; each holder writes a slot before letting go, which the destroyer reads.
class Tracked : public CountedPlatformObject
{
public:
    Tracked(std::atomic<int>& destroyed, int holders) : m_Destroyed(destroyed), m_Written(holders, 0) {}
    void Write(int holder) { m_Written[holder] = 1; }
    static int s_SeenWrites;

private:
    void Destroy() override
    {
        // The slots are plain ints, so this sum is complete only if each holder's release is
        // ordered before the destruction.
        int seen = 0;
        for (int written : m_Written)
            seen += written;
        s_SeenWrites = seen;
        m_Destroyed.fetch_add(1);
        delete this;
    }
    std::atomic<int>& m_Destroyed;
    std::vector<int> m_Written;
};
int Tracked::s_SeenWrites = 0;
} // namespace

TEST(ReleaseCountedObject, TheLastOfTwoHoldersDestroysAndNullDoesNothing)
{
    std::atomic<int> destroyed{0};
    Tracked* object = new Tracked(destroyed, 1);
    object->Retain();
    ASSERT_EQ(object->GetRefCount(), 2);
    ReleaseCountedObject(object);
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(destroyed.load(), 0);
    ReleaseCountedObject(object);
    EXPECT_EQ(destroyed.load(), 1);
    ReleaseCountedObject(nullptr);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(ReleaseCountedObject, HoldersOnManyThreadsDestroyOnceAndTheDestroyerSeesTheirWrites)
{
    const int threads = 4;
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<int> destroyed{0};
        Tracked* object = new Tracked(destroyed, threads);
        // A new object already counts one holder, so three retains give the four threads one
        // reference each.
        for (int i = 1; i < threads; ++i)
            object->Retain();
        std::atomic<bool> go{false};
        std::vector<std::thread> holders;
        for (int i = 0; i < threads; ++i)
            holders.emplace_back(
                [&, i]
                {
                    // Threads wait here until the last one has been created, so that their
                    // releases overlap.
                    while (!go.load(std::memory_order_acquire))
                    {
                    }
                    object->Write(i);
                    ReleaseCountedObject(object);
                });
        go.store(true, std::memory_order_release);
        for (std::thread& holder : holders)
            holder.join();
        ASSERT_EQ(destroyed.load(), 1) << round;
        ASSERT_EQ(Tracked::s_SeenWrites, threads) << round;
    }
}
