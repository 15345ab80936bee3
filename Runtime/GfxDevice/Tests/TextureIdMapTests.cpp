/*
 * Tests the map from texture ids to native texture values, and the counters that hand out new ids.
 * The map is one shared object behind static functions: the fixture creates it before a test and
 * destroys it afterwards, and tests reach it directly or through a recording device. The counters
 * do not need the map, so their tests run without the fixture. The last two tests put a reader
 * thread against a writer, one with the write lock held by hand and one with the map changing all
 * the time.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
class TextureIds : public ::testing::Test
{
protected:
    void SetUp() override { TextureIdMap::Create(); }
    void TearDown() override { TextureIdMap::Destroy(); }
};
} // namespace

// The counters live for the process and earlier cases of this program may have taken ids: the first
// ids are asked for in a fresh process of their own.
TEST(TextureIdCounters, FirstTextureIdIs11AndFirstComputeBufferIdIs1)
{
    // In this style the child process runs the test program anew, so its counters start from the
    // beginning. A plain fork would inherit counters that earlier tests had moved on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RecordingGfxDevice device;
            const unsigned first = device.AllocateTextureID();
            const unsigned second = device.AllocateTextureID();
            const unsigned compute = device.AllocateComputeBufferID();
            std::fprintf(stderr, "ids %u %u %u\n", first, second, compute);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "^ids 11 12 1\n$");
}

// Two threads take 100000 ids each at the same time. An increment that is not atomic would now and
// then give both the same number.
TEST(TextureIdCounters, ConcurrentAllocationNeverHandsOutAnIdTwice)
{
    RecordingGfxDevice device;
    const int kPerThread = 100000;
    std::vector<TextureID> a(kPerThread), b(kPerThread);
    std::thread first(
        [&]
        {
            for (TextureID& id : a)
                id = device.AllocateTextureID();
        });
    std::thread second(
        [&]
        {
            for (TextureID& id : b)
                id = device.AllocateTextureID();
        });
    first.join();
    second.join();
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    // Sorting brings equal ids next to each other, so comparing neighbours is enough to find a
    // duplicate.
    EXPECT_EQ(a.end(), std::adjacent_find(a.begin(), a.end()));
}

TEST_F(TextureIds, RegisteringTwiceKeepsOneEntryWithTheSecondRecord)
{
    RecordingGfxDevice device;
    device.RegisterNativeTexture(40, 0x1000, kTexDim2D);
    device.RegisterNativeTexture(40, 0x2000, kTexDim2D);
    EXPECT_EQ(1u, TextureIdMap::GetElementCount());
    EXPECT_EQ(intptr_t(0x2000), TextureIdMap::Query(40));
    // An unknown id is answered with 0, and unregistering one returns false without changing the
    // count.
    EXPECT_EQ(intptr_t(0), TextureIdMap::Query(41));

    EXPECT_FALSE(TextureIdMap::Unregister(41));
    EXPECT_EQ(1u, TextureIdMap::GetElementCount());
    device.UnregisterNativeTexture(40);
    EXPECT_EQ(0u, TextureIdMap::GetElementCount());
    EXPECT_EQ(intptr_t(0), TextureIdMap::Query(40));
}

TEST_F(TextureIds, AFreshMapHolds16IdsIn32BucketsAndGrowsTo64WithThe17th)
{
    for (TextureID id = 100; id < 116; ++id)
        ASSERT_TRUE(TextureIdMap::Register(id, intptr_t(id) * 8));
    EXPECT_EQ(32u, TextureIdMap::GetBucketCount());
    // 16 ids fill half of the 32 buckets, and one more doubles them. The old ids are looked up
    // again afterwards because growing moves the entries to new buckets.
    ASSERT_TRUE(TextureIdMap::Register(116, 1));
    EXPECT_EQ(64u, TextureIdMap::GetBucketCount());
    for (TextureID id = 100; id < 116; ++id)
        EXPECT_EQ(intptr_t(id) * 8, TextureIdMap::Query(id));
}

TEST_F(TextureIds, TheMapsMarkerIdsAreRefusedWithAnErrorAndLeaveTheMapWhole)
{
    // An ordinary entry that has to survive the refused calls below.
    ASSERT_TRUE(TextureIdMap::Register(7, 70));
    LogCapture log;
    for (TextureID reserved : {0xFFFFFFFFu, 0xFFFFFFFEu})
    {
        SCOPED_TRACE(reserved);
        EXPECT_FALSE(TextureIdMap::Register(reserved, 1));
        EXPECT_FALSE(TextureIdMap::Unregister(reserved));
        EXPECT_EQ(intptr_t(0), TextureIdMap::Query(reserved));
    }
    // One message for each of the two ids. Unregister and Query are refused too but must not log
    // this message, or the sum would pass 2.
    EXPECT_EQ(
        2,
        log.Count("RegisterNativeTexture: texture id 4294967295 is reserved and cannot be registered") +
            log.Count("RegisterNativeTexture: texture id 4294967294 is reserved and cannot be registered"));
    EXPECT_EQ(1u, TextureIdMap::GetElementCount());
    EXPECT_EQ(intptr_t(70), TextureIdMap::Query(7));
}

TEST_F(TextureIds, ConcurrentLookupWaitsWhileAWriterHoldsTheLock)
{
    ASSERT_TRUE(TextureIdMap::Register(9, 90));
    std::atomic<bool> started{false}, done{false};
    intptr_t seen = 0;
    // Taken before the thread starts, so the reader cannot finish its lookup first.
    TextureIdMap::LockWrite();
    std::thread reader(
        [&]
        {
            started = true;
            seen = TextureIdMap::Query(9);
            done = true;
        });
    // Until the reader runs, a false done would only mean that the thread had not been scheduled.
    // The sleep that follows gives it time to reach the lookup.
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    TextureIdMap::UnlockWrite();
    // seen is a plain variable; joining the thread is what makes it proper to read here.
    reader.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(intptr_t(90), seen);
}

TEST_F(TextureIds, ConcurrentReadersAndAWriterSeeWholeRecords)
{
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader(
        [&]
        {
            while (!stop)
            {
                const intptr_t value = TextureIdMap::Query(5);
                // 0 is right while the id is unregistered, 50 and 51 are the two values written.
                // Anything else would come from a half-written or misplaced entry.
                if (value != 0 && value != 50 && value != 51)
                    ++bad;
            }
        });
    for (int i = 0; i < 2000; ++i)
    {
        TextureIdMap::Register(5, 50 + (i & 1));
        // 2000 further ids make the map grow again and again, so the reader also meets it while
        // buckets are being moved.
        TextureIdMap::Register(1000 + i, i);
        if (i % 3 == 0)
            TextureIdMap::Unregister(5);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(0, bad.load());
}
