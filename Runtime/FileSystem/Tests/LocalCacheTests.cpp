/*
 * Checks the cached item bookkeeping from the text format up to eviction. The first tests feed
 * strings straight to the info parsers; the rest work on real folders below a per-test cache root.
 * They build items on disk first, then get the cache from the manager and wait for its index,
 * because what the scan finds, drops and counts depends on what lies there when it runs. Results
 * are read back both from the cache object and from the disk, so a wrong index and a wrong
 * deletion show separately.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Cache/LocalCache.h"
#include "Runtime/FileSystem/Cache/LocalCacheInfo.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace
{
// Seconds in a day, in 64 bits so that products with an age stay 64-bit as the timestamps are.
const int64_t kDay = 24 * 60 * 60;

// Copies into standard strings so that a whole list can be compared, and printed on a mismatch, in
// one expectation.
std::vector<std::string> Names(const StringArray& names)
{
    std::vector<std::string> out;
    for (const core::string& name : names)
        out.emplace_back(name.c_str());
    return out;
}

// The text holds "-1", the time, a count and then that many names. A failed parse can still
// deliver what came before the bad part: with a count of 2 and the one name "a" the result is
// false, yet the time is 5 and the list holds "a". With a wrong first line or fewer than three
// lines the time stays at its initial 0.
TEST(LocalCacheInfo, ItemInfoTextsReadBackAsStored)
{
    struct Case
    {
        const char* text;
        bool valid;
        int64_t time;
        std::vector<std::string> names;
    };
    // The negative time is a value above 2^31 that wrapped in 32 bits: -2085978496 + 4294967296 =
    // 2208988800. A count beyond 32 bits is refused before a name is read, but the time of 5 is
    // kept.
    const Case cases[] = {
        {"-1\n5\n2\na\nb\nc\n", true, 5, {"a", "b"}},
        {"-1\n5\n2\na\n", false, 5, {"a"}},                // one name for two
        {"-1\n5\n0\n", true, 5, {}},                       // written without names: no fourth line
        {"-1\n\n5\n\n1\n\nx\n", true, 5, {"x"}},           // empty lines do not count
        {"-1\n4102444800\n0\n", true, 4102444800, {}},     // 2100: past 32 bits
        {"-1\n-2085978496\n0\n", true, 2208988800, {}},    // a 32-bit writer's 2040
        {"18446744073709551615\n9\n0\n", true, 9, {}},     // -1 printed unsigned
        {"-1\n5\n2147483647\nonly\n", false, 5, {"only"}}, // a huge count sizes nothing
        {"-1\n5\n99999999999\na\n", false, 5, {}},
        {"1\n5\n0\n", false, 0, {}},
        {"-1\n5\n", false, 0, {}},
        {"", false, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int64_t time = 0;
        StringArray names;
        EXPECT_EQ(ParseItemInfo(c.text, std::strlen(c.text), &time, &names), c.valid);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(Names(names), c.names);
    }
    // Only the time wanted: the name lines are not looked at.
    int64_t time = 0;
    // The text promises three names and has none. With a null list that mismatch does not count,
    // and the call succeeds.
    EXPECT_TRUE(ParseItemInfo("-1\n7\n3\n", 8, &time, nullptr));
    EXPECT_EQ(time, 7);
}

// A zero, a missing second line and a first line that is no number are each refused. The expiry
// still reads 123 after the three failures, so a failed parse must leave the caller's value alone.
TEST(LocalCacheInfo, CacheInfoNeedsAPositiveSecondLine)
{
    int64_t expiry = 0;
    EXPECT_TRUE(ParseCacheInfo("123\n1\n0\n", 8, &expiry));
    EXPECT_EQ(expiry, 123);
    EXPECT_FALSE(ParseCacheInfo("124\n0\n0\n", 8, &expiry));
    EXPECT_FALSE(ParseCacheInfo("x\n1\n", 4, &expiry));
    EXPECT_FALSE(ParseCacheInfo("125\n", 4, &expiry));
    EXPECT_EQ(expiry, 123);
    EXPECT_EQ(std::string(FormatCacheInfo(4102444800, 0).c_str()), "4102444800\n1\n0\n");
}

// Gives each test its own cache root and the helpers to fill it. Items have to be made before
// StartCache if the scan is to find them.
class LocalCacheTest : public fstest::FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Root = Path("sandbox/Library/PlimoCache");
        // Fatal on purpose: if the cache pointed anywhere but the test folder, the test body,
        // which lets the cache delete folders, would not run.
        ASSERT_EQ(std::string(GetLocalCacheRoot().c_str()), m_Root);
        MakeFolder(m_Root);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the manager goes while the environment prepared by the base
        // class still stands.
        DestroyLocalCacheManager();
        FileSystemTest::TearDown();
    }

    static void MakeFolder(const std::string& path)
    {
        // Creates the parents too: "/a/b" makes "/a" at the second slash and "/a/b" at the end.
        // Starting at 1 skips the empty name before a leading slash. Results are ignored because
        // existing parents make mkdir fail, so a real failure shows up later, when a file is
        // written.
        for (size_t i = 1; i <= path.size(); ++i)
            if (i == path.size() || path[i] == '/')
                ::mkdir(path.substr(0, i).c_str(), 0755);
    }
    // An item folder with a data file and, unless the age is negative, an "__info" that many seconds old.
    void MakeItem(const std::string& folder, size_t bytes, int64_t age)
    {
        MakeFolder(folder);
        fstest::WriteFile(folder + "/data.bin", std::string(bytes, 'd'));
        if (age >= 0)
        {
            StringArray names;
            names.emplace_back("data.bin");
            // A fatal assertion leaves just this helper; the calling test is marked failed but
            // goes on.
            ASSERT_TRUE(WriteItemInfo(core::string(folder.c_str()), names, CurrentTime() - age));
        }
    }
    // The cache counts "__info" as part of an item. Its length depends on the digits of the stored
    // time, so it is measured on disk instead of being assumed.
    uint64_t ItemSize(const std::string& folder, size_t bytes)
    {
        return bytes +
               (fstest::PathExists(folder + "/__info") ? fstest::ReadFile(folder + "/__info").size() : 0);
    }
    LocalCache& StartCache()
    {
        LocalCache* cache = GetCurrentCache(GetLocalCacheManager());
        // Without the wait the scan could still be registering or deleting items while the test
        // compares results.
        cache->WaitForIndex();
        return *cache;
    }
    // Keeps the order of GetItems, so comparing with a list also checks the sorting by last use.
    std::vector<std::string> ItemPaths(LocalCache& cache)
    {
        std::vector<std::string> paths;
        for (const LocalCacheEntry& entry : cache.GetItems())
            paths.emplace_back(entry.path.c_str());
        return paths;
    }

    std::string m_Root;
};

TEST_F(LocalCacheTest, ItemInfoRoundTripsThroughTheItemFolder)
{
    const std::string folder = m_Root + "/Shared/item";
    MakeFolder(folder);
    const core::string item(folder.c_str());
    // 2^33 does not fit in 32 bits, so a time narrowed on the way to the file or back would
    // differ.
    const int64_t later = int64_t(1) << 33;
    // The second pass writes over the first one's file in the same folder, so it also covers
    // replacing an empty list with a longer one.
    for (const std::vector<std::string>& list :
         {std::vector<std::string>{}, std::vector<std::string>{"a", "b/c"}})
    {
        StringArray names;
        for (const std::string& name : list)
            names.emplace_back(name.c_str());
        ASSERT_TRUE(WriteItemInfo(item, names, later));
        int64_t time = 0;
        StringArray read;
        EXPECT_TRUE(ReadItemInfo(item, &time, &read));
        EXPECT_EQ(time, later);
        EXPECT_EQ(Names(read), list);
        EXPECT_TRUE(IsExcludedFromBackup((folder + "/__info").c_str()));
    }
    // Names are stored one per line, so a name with a line break would read back as two. The write
    // is refused instead.
    StringArray broken;
    broken.emplace_back("two\nlines");
    EXPECT_FALSE(WriteItemInfo(item, broken, 1));
    EXPECT_FALSE(ReadItemInfo(core::string((m_Root + "/Shared/none").c_str()), nullptr, nullptr));
}

TEST_F(LocalCacheTest, ScanRegistersItemsAndDeletesExpiredOnes)
{
    const std::string shared = m_Root + "/Shared";
    // 149 and 151 days bracket the expiry limit: the first item has to survive the scan and the
    // second has to go.
    MakeItem(shared + "/fresh", 10, 149 * kDay);
    MakeItem(shared + "/stale", 20, 151 * kDay);
    MakeItem(shared + "/never", 30, -1);
    MakeItem(shared + "/texture@3", 40, 10 * kDay);
    // "group" holds no file of its own, so the scan has to descend to find the item in "inner".
    // The empty folder and the loose file below must not become items.
    MakeItem(shared + "/group/inner", 50, 5 * kDay);
    MakeFolder(shared + "/empty");
    fstest::WriteFile(shared + "/loose.bin", "not an item");

    LocalCache& cache = StartCache();
    EXPECT_TRUE(cache.IsIndexReady());
    EXPECT_FALSE(fstest::PathExists(shared + "/stale"));
    EXPECT_TRUE(fstest::PathExists(shared + "/fresh"));
    // Oldest first; an item never used counts as time 0.
    const std::vector<std::string> expected = {shared + "/never", shared + "/fresh", shared + "/texture@3",
                                               shared + "/group/inner"};
    EXPECT_EQ(ItemPaths(cache), expected);
    const dynamic_array<LocalCacheEntry> items = cache.GetItems();
    EXPECT_EQ(items[0].version, 0);
    // The number after "@" in the folder name is the version; a name without one gives 0.
    EXPECT_EQ(items[2].version, 3);
    EXPECT_EQ(items[0].lastUsed, 0);
    // The deleted item's bytes must be gone from the total, and "never" adds its data alone as it
    // has no "__info".
    EXPECT_EQ(cache.GetUsedBytes(),
              static_cast<int64_t>(ItemSize(shared + "/fresh", 10) + ItemSize(shared + "/never", 30) +
                                   ItemSize(shared + "/texture@3", 40) +
                                   ItemSize(shared + "/group/inner", 50)));

    // The cache's own "__info": expiry, 1, the oldest item's time.
    const std::string info = fstest::ReadFile(shared + "/__info");
    // The expiry depends on the clock, so the comparison starts at the first line break. The last
    // 0 is the time of "never", the oldest item.
    EXPECT_EQ(info.substr(info.find('\n')), "\n1\n0\n");

    // Using the item moves it from the front of the order to the back, which makes it the last
    // candidate for eviction.
    cache.TouchItem(core::string((shared + "/never").c_str()), CurrentTime());
    EXPECT_EQ(ItemPaths(cache).back(), shared + "/never");
}

TEST_F(LocalCacheTest, EmptyCacheInfoHoldsTheExpiry)
{
    MakeFolder(m_Root + "/Shared");
    // The clock is read before the start and again after it, so the expiry is checked against a
    // range and a second passing in between does no harm.
    const int64_t before = CurrentTime();
    LocalCache& cache = StartCache();
    const std::string info = fstest::ReadFile(m_Root + "/Shared/__info");
    const int64_t expiry = std::stoll(info.substr(0, info.find('\n')));
    EXPECT_GE(expiry, before + LocalCache::kDefaultExpirationDelay);
    EXPECT_LE(expiry, CurrentTime() + LocalCache::kDefaultExpirationDelay);
    EXPECT_EQ(info.substr(info.find('\n')), "\n1\n0\n");
    EXPECT_EQ(cache.GetExpiryTime(), expiry);
    EXPECT_EQ(cache.GetName(), "Shared");
    EXPECT_EQ(cache.GetMaximumBytes(), LocalCache::kUnlimitedBytes);
}

TEST_F(LocalCacheTest, LinksOutOfTheCacheAreNeverFollowed)
{
    const std::string outside = Path("outside");
    // At 400 days this item is far past expiry, so a scan that followed the link to it would
    // delete it.
    MakeItem(outside + "/victim", 10, 400 * kDay);
    MakeItem(outside + "/temp/download", 10, -1);
    const std::string shared = m_Root + "/Shared";
    MakeItem(shared + "/real", 10, 1 * kDay);
    ASSERT_EQ(::symlink((outside + "/victim").c_str(), (shared + "/linked").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (shared + "/real/sub").c_str()), 0);
    // A linked "Temp" and a linked folder inside a real one.
    ASSERT_EQ(::symlink((outside + "/temp").c_str(), (m_Root + "/Temp").c_str()), 0);

    LocalCache& cache = StartCache();
    EXPECT_EQ(ItemPaths(cache), std::vector<std::string>{shared + "/real"});
    EXPECT_TRUE(fstest::PathExists(outside + "/victim/data.bin"));
    EXPECT_TRUE(fstest::PathExists(outside + "/temp/download/data.bin"));

    // Registering a path outside the cache is refused, so expiry cannot reach it either.
    fstest::ConsoleCapture console;
    LogCapture log;
    cache.RegisterItem(core::string((outside + "/victim").c_str()), 10);
    // This path begins with the cache's folder, but the two ".." steps lead out to
    // "Library/victim". Comparing the prefix alone would accept it.
    cache.RegisterItem(core::string((shared + "/../../victim").c_str()), 10);
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_TRUE(fstest::PathExists(outside + "/victim/data.bin"));

    ::unlink((m_Root + "/Temp").c_str());
    // The second variant: "Temp" is now a real folder and the link lies inside it, so the sweep
    // meets the link as an entry.
    MakeFolder(m_Root + "/Temp");
    ASSERT_EQ(::symlink((outside + "/temp/download").c_str(), (m_Root + "/Temp/link").c_str()), 0);
    CleanCacheTempFolder();
    EXPECT_TRUE(fstest::PathExists(outside + "/temp/download/data.bin"));
}

// A download counts as live while its lock is held, not because a "__lock" file exists: "idle" has
// the file with no holder and is removed like "nolock". The sweep must also respect a lock held by
// its own process.
TEST_F(LocalCacheTest, StaleDownloadsAreRemovedAndLiveOnesSurvive)
{
    LocalCache& cache = StartCache();
    const std::string temp = m_Root + "/Temp";
    MakeItem(temp + "/nolock", 5, -1);
    MakeItem(temp + "/idle", 5, -1);
    fstest::WriteFile(temp + "/idle/__lock", "");
    MakeItem(temp + "/live", 5, -1);
    ASSERT_TRUE(cache.LockFolder(core::string((temp + "/live").c_str())));

    CleanCacheTempFolder();
    EXPECT_FALSE(fstest::PathExists(temp + "/nolock"));
    EXPECT_FALSE(fstest::PathExists(temp + "/idle"));
    EXPECT_TRUE(fstest::PathExists(temp + "/live/__lock"));

    EXPECT_TRUE(cache.UnlockFolder(core::string((temp + "/live").c_str())));
    // Unlocking removes the lock file as well.
    EXPECT_FALSE(fstest::PathExists(temp + "/live/__lock"));
    EXPECT_FALSE(cache.LockFolder(core::string(Path("outside").c_str())));
}

// Adds a cache with a limit of 100 bytes that starts with 90 in use, so each eviction test can be
// worked out by hand.
class LimitedCacheTest : public LocalCacheTest
{
protected:
    // Items of 60 (oldest) and 30 bytes in a cache of 100.
    LocalCache& StartLimited()
    {
        m_Old = m_Root + "/Limited/old";
        m_New = m_Root + "/Limited/new";
        MakeItem(m_Old, 60, 20 * kDay);
        MakeItem(m_New, 30, 10 * kDay);
        // Without "__info" the sizes are exactly the data; the ages are set once the scan is done.
        ::unlink((m_Old + "/__info").c_str());
        ::unlink((m_New + "/__info").c_str());
        StartCache();
        // The added cache also becomes the current one. It scans its own folder, so it needs its
        // own wait.
        LocalCache* cache = GetLocalCacheManager().AddCache(core::string("Limited"), 100);
        cache->WaitForIndex();
        // The scan found no "__info" and so no times. Setting them in the past makes the 60-byte
        // item the older one and gives eviction a fixed order.
        cache->TouchItem(core::string(m_Old.c_str()), CurrentTime() - 20 * kDay);
        cache->TouchItem(core::string(m_New.c_str()), CurrentTime() - 10 * kDay);
        return *cache;
    }
    std::string m_Old;
    std::string m_New;
};

TEST_F(LimitedCacheTest, MakeRoomEvictsOnlyTheOldestNeeded)
{
    LocalCache& cache = StartLimited();
    EXPECT_EQ(GetCurrentCache(GetLocalCacheManager()), &cache);
    EXPECT_EQ(cache.GetUsedBytes(), 90);
    // 90 + 50 exceeds 100. Dropping the older item leaves 30, and 30 + 50 = 80 fits, so eviction
    // must stop there.
    EXPECT_TRUE(MakeRoom(cache, 50));
    EXPECT_FALSE(fstest::PathExists(m_Old));
    EXPECT_TRUE(fstest::PathExists(m_New));
    EXPECT_EQ(cache.GetUsedBytes(), 30);
    EXPECT_EQ(ItemPaths(cache), std::vector<std::string>{m_New});
}

TEST_F(LimitedCacheTest, MakeRoomStopsWhenNothingCanBeEvicted)
{
    LocalCache& cache = StartLimited();
    // Two different obstacles: the older item is protected by a folder lock, the newer one by a
    // lock on one of its files.
    ASSERT_TRUE(cache.LockFolder(core::string(m_Old.c_str())));
    // A file of the newer item held open under an exclusive lock: in use.
    const int descriptor = ::open((m_New + "/data.bin").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // The lock belongs to this open file description, so another open of the same file conflicts
    // with it even within one process. Closing the descriptor further down releases it.
    ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);

    fstest::ConsoleCapture console;
    LogCapture log;
    EXPECT_FALSE(MakeRoom(cache, 50));
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(fstest::PathExists(m_Old + "/data.bin"));
    EXPECT_TRUE(fstest::PathExists(m_New + "/data.bin"));
    // A failed attempt must not change the accounting: nothing was deleted, so 90 bytes remain in
    // use.
    EXPECT_EQ(cache.GetUsedBytes(), 90);
    ::close(descriptor);

    // Free again, the newer item goes; the locked one still stays.
    EXPECT_FALSE(MakeRoom(cache, 80));
    // With the newer item gone 60 bytes remain, and 60 + 40 = 100 fills the cache exactly, which
    // still counts as room.
    EXPECT_TRUE(MakeRoom(cache, 40));
    EXPECT_FALSE(fstest::PathExists(m_New));
    EXPECT_TRUE(fstest::PathExists(m_Old));
}

TEST_F(LocalCacheTest, UnlimitedCacheMakesRoomWithoutDeleting)
{
    MakeItem(m_Root + "/Shared/item", 10, kDay);
    LocalCache& cache = StartCache();
    // 2^50 bytes are far more than the item holds, yet nothing is evicted because this cache has
    // no limit to exceed.
    EXPECT_TRUE(MakeRoom(cache, int64_t(1) << 50));
    EXPECT_TRUE(fstest::PathExists(m_Root + "/Shared/item"));
}

TEST_F(LocalCacheTest, CacheAndItemPathsStayInsideTheRoot)
{
    // An empty name stands for the root itself. The flag asks for the folder to be created.
    EXPECT_EQ(std::string(GetCachePath(core::string(), false).c_str()), m_Root);
    EXPECT_EQ(std::string(GetCachePath(core::string("Extra"), true).c_str()), m_Root + "/Extra");
    EXPECT_TRUE(fstest::PathExists(m_Root + "/Extra"));
    // A refused name gives an empty path, and the folder must not be created on the way to the
    // refusal.
    EXPECT_TRUE(GetCachePath(core::string("../Escape"), true).empty());
    EXPECT_FALSE(fstest::PathExists(Path("sandbox/Library/Escape")));

    LocalCache& cache = StartCache();
    EXPECT_EQ(std::string(GetItemPath(cache, core::string("a/b"), true).c_str()), m_Root + "/Shared/a/b");
    EXPECT_TRUE(fstest::PathExists(m_Root + "/Shared/a/b"));
    // From "Shared" two steps up lead past the cache root, so this is refused although "a/b" with
    // its missing parents is created.
    EXPECT_TRUE(GetItemPath(cache, core::string("../../x"), true).empty());
}

// Touches, room requests and listings run against the background scan. The items are 1 to 40 days
// old, below the expiry limit, so the scan has no reason to delete one.
TEST_F(LocalCacheTest, ClientsUseTheCacheWhileTheScanRuns)
{
    const std::string shared = m_Root + "/Shared";
    for (int i = 0; i < 40; ++i)
        MakeItem(shared + "/item" + std::to_string(i), 8, (i + 1) * kDay);
    LocalCache* cache = GetCurrentCache(GetLocalCacheManager());
    // Bounded, so the test ends even if the index never becomes ready; the index wraps at 40 to
    // touch the items in turn.
    for (int i = 0; i < 200 && !cache->IsIndexReady(); ++i)
    {
        cache->TouchItem(core::string((shared + "/item" + std::to_string(i % 40)).c_str()), CurrentTime());
        EXPECT_TRUE(cache->MakeRoom(64));
        cache->GetItems();
    }
    cache->WaitForIndex();
    // An item touched before the scan reached it must be neither lost nor registered twice.
    EXPECT_EQ(cache->GetItems().size(), 40u);
}
} // namespace
