/*
 * Tests a cache that gives each distinct vertex layout one shared declaration. A new layout is
 * created under a mutex and stays pending until MergePending publishes it; from then on it is
 * found without the lock. CountingCache supplies the creation and release hooks, counts their
 * calls and can hold a creation open so that threads overlap in a known way. Merging and clearing
 * happen here only while no other thread uses the cache.
 */
#include "Runtime/GfxDevice/GpuPrograms/VertexDeclarationCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace
{
class TestDeclaration : public VertexDeclaration
{
public:
    explicit TestDeclaration(const VertexChannelsInfo& layout) : layout(layout) {}
    VertexChannelsInfo layout;
};

// Counts creations and releases; creation can be held to let a second thread arrive meanwhile.
class CountingCache : public VertexDeclarationCache
{
public:
    // Clear has to run here: once this destructor is done, the release override and the map it
    // writes to are gone.
    ~CountingCache() override { Clear(); }

    std::atomic<int> created{0};
    std::atomic<bool> holdCreation{false};
    std::atomic<bool> inCreation{false};
    // Not synchronized, unlike the atomics above, so declarations must be released from one thread
    // at a time.
    std::map<VertexDeclaration*, int> releases;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override
    {
        // Set before the wait, because the tests spin on it and lift the hold only afterwards; the
        // other order would hang both threads. It is never reset, so it signals just the first
        // creation of a cache.
        inCreation = true;
        while (holdCreation)
            std::this_thread::yield();
        ++created;
        return new TestDeclaration(layout);
    }
    void ReleaseVertexDeclaration(VertexDeclaration* declaration) override
    {
        // The pointer serves as a mere key after the delete. A later declaration may get the same
        // address, so read the counts before creating more.
        ++releases[declaration];
        delete declaration;
    }
};

// The seed goes into each channel, so different seeds give different keys. With seed 3, channel 6
// is {0, 24, 3, 1}.
VertexChannelsInfo Layout(uint8_t seed)
{
    VertexChannelsInfo layout = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {0, static_cast<uint8_t>(c * 4), seed, static_cast<uint8_t>(c % 5)};
    return layout;
}

TEST(VertexDeclarationCache, OneDeclarationPerLayoutAndOneByteMakesADifferentKey)
{
    CountingCache cache;
    const VertexChannelsInfo a = Layout(1);
    VertexChannelsInfo b = a;
    // Changes the last channel, so a comparison that stopped early would take b for a.
    ++b.channels[kShaderChannelCount - 1].dimension;
    VertexDeclaration* first = cache.GetVertexDeclaration(a);
    EXPECT_EQ(cache.GetVertexDeclaration(a), first);
    VertexDeclaration* other = cache.GetVertexDeclaration(b);
    EXPECT_NE(other, first);
    EXPECT_EQ(cache.created, 2);
    cache.MergePending();
    // Merging must keep the pointers, since callers go on holding them.
    EXPECT_EQ(cache.GetVertexDeclaration(a), first);
    EXPECT_EQ(cache.GetVertexDeclaration(b), other);
    EXPECT_EQ(cache.created, 2);
}

// Once merged, a layout is found without the mutex: a lookup succeeds while another thread holds it.
TEST(VertexDeclarationCache, MergedLayoutsAreFoundWithoutTheLock)
{
    CountingCache cache;
    const VertexChannelsInfo published = Layout(2);
    VertexDeclaration* declaration = cache.GetVertexDeclaration(published);
    cache.MergePending();

    // Set only after the first layout exists; otherwise this thread would wait in its own creation
    // forever.
    cache.holdCreation = true;
    std::thread creator([&] { cache.GetVertexDeclaration(Layout(3)); });
    while (!cache.inCreation)
        std::this_thread::yield();
    // The creator holds the mutex now; a published layout must not wait for it.
    EXPECT_EQ(cache.GetVertexDeclaration(published), declaration);
    // If the lookup above needed the mutex, this line would never be reached and the test would
    // hang rather than fail.
    cache.holdCreation = false;
    creator.join();
    EXPECT_EQ(cache.created, 2);
}

TEST(VertexDeclarationCache, TwoThreadsAskingForOneNewLayoutGetOneCreation)
{
    CountingCache cache;
    const VertexChannelsInfo layout = Layout(4);
    cache.holdCreation = true;
    VertexDeclaration* fromFirst = nullptr;
    VertexDeclaration* fromSecond = nullptr;
    std::thread first([&] { fromFirst = cache.GetVertexDeclaration(layout); });
    while (!cache.inCreation)
        std::this_thread::yield();
    std::atomic<bool> secondAsking{false};
    std::thread second(
        [&]
        {
            secondAsking = true;
            fromSecond = cache.GetVertexDeclaration(layout);
        });
    while (!secondAsking)
        std::this_thread::yield();
    // The second thread may be waiting for the mutex or may not have reached it yet. Both orders
    // must end in one creation.
    cache.holdCreation = false;
    first.join();
    second.join();
    EXPECT_EQ(cache.created, 1);
    EXPECT_NE(fromFirst, nullptr);
    EXPECT_EQ(fromFirst, fromSecond);
}

// Recording threads look up at once; merges run between frames, while they are idle.
TEST(VertexDeclarationCache, ThreadsRecordingFramesShareDeclarations)
{
    CountingCache cache;
    const int kThreads = 4;
    const int kLayouts = 24;
    for (int frame = 0; frame < 3; ++frame)
    {
        std::vector<std::vector<VertexDeclaration*>> seen(kThreads, std::vector<VertexDeclaration*>(kLayouts));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    // Every thread visits every layout, each in its own order.
                    const int steps[kThreads] = {1, 5, 7, 11};
                    for (int i = 0; i < kLayouts; ++i)
                    {
                        // The steps share no factor with 24, so each thread meets each layout
                        // exactly once per frame. Step 5 in frame 0 visits 0, 5, 10, 15, 20, 1 and
                        // so on.
                        const int layout = (i * steps[t] + frame * 7) % kLayouts;
                        seen[t][layout] = cache.GetVertexDeclaration(Layout(static_cast<uint8_t>(layout)));
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        cache.MergePending();
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t], seen[0]);
    }
    // Three frames of four threads make 288 lookups but just 24 creations, so later frames reuse
    // the merged declarations.
    EXPECT_EQ(cache.created, kLayouts);
}

TEST(VertexDeclarationCache, ClearReleasesEveryDeclarationOnceFromBothMaps)
{
    CountingCache cache;
    VertexDeclaration* published = cache.GetVertexDeclaration(Layout(5));
    cache.MergePending();
    VertexDeclaration* pending = cache.GetVertexDeclaration(Layout(6));
    cache.Clear();
    EXPECT_EQ(cache.releases.size(), 2u);
    EXPECT_EQ(cache.releases[published], 1);
    EXPECT_EQ(cache.releases[pending], 1);
    // An emptied cache makes new declarations again.
    cache.GetVertexDeclaration(Layout(5));
    // Layouts 5 and 6, then 5 once more after the clear.
    EXPECT_EQ(cache.created, 3);
}
} // namespace
