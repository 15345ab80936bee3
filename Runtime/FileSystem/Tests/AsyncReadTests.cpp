/*
 * Tests the asynchronous reader against real files, and the resource descriptor that turns a
 * source, offset and size into a read request. A typical manager test fills a request with
 * Prepare, hands it over through Request or ReadNow, and waits before it looks at the status and
 * the buffer. Requests and buffers sit on the test's stack while other threads write to them, so
 * they have to be finished before their scope ends. Where the read thread must stand still, a test
 * takes the manager's cache lock, which holds that thread inside its current read.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"
#include "Runtime/FileSystem/AsyncRead/StreamedResource.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using fstest::FileSystemTest;

// The bytes repeat every 23 positions: seed 'a' gives 'a' to 'w', then 'a' again at index 23.
// Ranges whose starts differ by a multiple of 23 look alike, so a test that should notice a read
// from the wrong place has to pick other offsets.
std::string Pattern(size_t size, char seed)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(seed + i % 23);
    return text;
}

class AsyncReadManagerTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Manager = std::make_unique<AsyncReadManager>();
        // A fatal failure in SetUp skips the test body but still runs TearDown, so no test body
        // meets a manager whose Start failed.
        ASSERT_TRUE(m_Manager->Start());
    }
    void TearDown() override
    {
        // The manager goes first, while what the base SetUp prepared is still in place.
        m_Manager.reset();
        FileSystemTest::TearDown();
    }

    // Sets only where to read and where to put the bytes; status and skip keep their values, so a
    // test sets skip itself. The buffer stays the caller's and must hold size bytes until the
    // request has finished.
    void Prepare(AsyncReadRequest& request, const std::string& path, uint64_t offset, uint64_t size,
                 char* buffer)
    {
        request.path = path.c_str();
        request.offset = offset;
        request.size = size;
        request.buffer = buffer;
    }

    std::unique_ptr<AsyncReadManager> m_Manager;
};

TEST_F(AsyncReadManagerTest, ElevenPathsReplaceTheLeastRecentlyUsedFile)
{
    FileHandleCache& cache = m_Manager->GetFileCacheForTests();
    std::vector<core::string> paths;
    for (int i = 0; i < 11; ++i)
    {
        const std::string path = Path("file" + std::to_string(i));
        fstest::WriteFile(path, "x");
        paths.emplace_back(path.c_str());
    }
    // The started manager shares this cache with its read thread, so the lock is held for as long
    // as the test works on the cache directly.
    Mutex::AutoLock lock(m_Manager->GetCacheLock());
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(cache.Open(paths[i]), nullptr);
    // The first ten opens take slots 0 to 9 in order. Looking them up in that same order leaves
    // file 0 the oldest, even if a lookup were to count as a use.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cache.FindSlot(paths[i]), i);

    // The eleventh file evicts file 0 and takes over slot 0. Reopening file 0 then evicts file 1,
    // by now the oldest, and lands in slot 1, which shows that a replaced slot counts as freshly
    // used.
    ASSERT_NE(cache.Open(paths[10]), nullptr);
    EXPECT_EQ(cache.FindSlot(paths[0]), -1);
    EXPECT_EQ(cache.FindSlot(paths[10]), 0);

    ASSERT_NE(cache.Open(paths[0]), nullptr);
    EXPECT_EQ(cache.FindSlot(paths[0]), 1);
    EXPECT_EQ(cache.FindSlot(paths[1]), -1);
}

TEST_F(AsyncReadManagerTest, ReadingOnePathTwiceKeepsTheFileOpen)
{
    const std::string path = Path("data.bin");
    fstest::WriteFile(path, "abcdef");
    // One byte more than is read: offset 1 and size 3 of "abcdef" give "bcd", and the remaining
    // zero ends the string for the comparison below.
    char buffer[4] = {};
    AsyncReadRequest request;
    Prepare(request, path, 1, 3, buffer);
    m_Manager->ReadNow(request);
    ASSERT_EQ(request.status, kAsyncReadDone);

    // The second read succeeds from the handle already open although the name is gone.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // Cleared so that the bytes compared afterwards can only come from the second read.
    std::memset(buffer, 0, sizeof(buffer));
    m_Manager->ReadNow(request);
    EXPECT_EQ(request.status, kAsyncReadDone);
    EXPECT_STREQ(buffer, "bcd");

    // Once closed, the file has to be opened again and is missing now.
    m_Manager->CloseCachedFile(core::string(path.c_str()));
    EXPECT_EQ(m_Manager->GetFileCacheForTests().FindSlot(core::string(path.c_str())), -1);
    fstest::ConsoleCapture console;
    LogCapture log;
    m_Manager->ReadNow(request);
    EXPECT_EQ(request.status, kAsyncReadFailed);
    EXPECT_TRUE(log.Contains("Could not open file " + path + " for read", kLogModeError));
}

TEST_F(AsyncReadManagerTest, ImmediateAndQueuedReadsReportTheBytesThatArrived)
{
    const std::string path = Path("blob.bin");
    const std::string content = Pattern(1000, 'a');
    fstest::WriteFile(path, content);
    // The field arrived is the number of bytes expected in the buffer, which can be above zero for
    // a failed read: 100 bytes asked for at offset 990 of a 1000-byte file deliver 10.
    struct Case
    {
        uint64_t offset;
        uint64_t size;
        uint32_t status;
        uint64_t arrived;
    };
    const Case cases[] = {
        {0, 1000, kAsyncReadDone, 1000},  {990, 10, kAsyncReadDone, 10},
        {990, 100, kAsyncReadFailed, 10}, // short read: the bytes there are still delivered
        {2000, 5, kAsyncReadFailed, 0},   {500, 0, kAsyncReadDone, 0},
    };
    for (const bool queued : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message()
                         << "queued " << queued << " offset " << c.offset << " size " << c.size);
            fstest::ConsoleCapture console;
            // The extra byte gives even a size of 0 something to check. Pattern with seed 'a'
            // stays within 'a' to 'w', so a '#' in the buffer marks a byte that was not written.
            std::vector<char> buffer(c.size + 1, '#');
            AsyncReadRequest request;
            Prepare(request, path, c.offset, c.size, buffer.data());
            if (queued)
            {
                m_Manager->Request(request);
                m_Manager->Wait(request);
            }
            else
            {
                m_Manager->ReadNow(request);
            }
            EXPECT_EQ(request.status, c.status);
            // substr throws when its start lies past the end, so the case at offset 2000 compares
            // from 0 instead; with arrived at 0 both sides are empty.
            EXPECT_EQ(std::string(buffer.data(), c.arrived),
                      content.substr(c.offset < 1000 ? c.offset : 0, c.arrived));
            // The byte right after the delivered ones must be untouched. In the short read this is
            // buffer[10], well inside the requested range, so the rest of the buffer may not be
            // padded.
            EXPECT_EQ(buffer[c.arrived], '#');
        }
    }
}

TEST_F(AsyncReadManagerTest, SkippedRequestFailsWithoutTouchingTheFile)
{
    LogCapture log;
    char buffer[8] = "unused";
    AsyncReadRequest request;
    // The file does not exist, so an attempt to open it would log an error as in the test of the
    // closed file. The empty log at the end therefore shows that the skip flag is looked at before
    // the open.
    Prepare(request, Path("missing.bin"), 0, 4, buffer);
    request.skip = 1;
    m_Manager->Request(request);
    m_Manager->Wait(request);
    EXPECT_EQ(request.status, kAsyncReadFailed);
    EXPECT_STREQ(buffer, "unused");
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AsyncReadManagerTest, WaitReturnsAtOnceForIdleAndCompletedRequests)
{
    // A request that was never handed over has nobody to complete it, so a Wait that slept on it
    // would hang the test.
    AsyncReadRequest idle;
    EXPECT_EQ(idle.status, kAsyncReadIdle);
    m_Manager->Wait(idle);
    EXPECT_EQ(idle.status, kAsyncReadIdle);

    const std::string path = Path("small.bin");
    fstest::WriteFile(path, "12345678");
    char buffer[8];
    AsyncReadRequest request;
    Prepare(request, path, 0, 8, buffer);
    m_Manager->Request(request);
    m_Manager->Wait(request);
    ASSERT_EQ(request.status, kAsyncReadDone);
    // No completion signal is left over: a second wait must not block.
    m_Manager->Wait(request);
    EXPECT_EQ(request.waiting, 0);
}

TEST_F(AsyncReadManagerTest, RequestsFromOtherThreadsAllComplete)
{
    const std::string content = Pattern(4096, 'A');
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i)
    {
        paths.push_back(Path("part" + std::to_string(i)));
        fstest::WriteFile(paths.back(), content);
    }
    auto reader = [&](int first)
    {
        for (int round = 0; round < 40; ++round)
        {
            // New requests and buffers for every round, gone at its end. The second loop over k
            // must wait for all four before that, or the read thread would write to dead stack
            // memory.
            AsyncReadRequest requests[4];
            char buffers[4][64];
            for (int k = 0; k < 4; ++k)
            {
                // The highest offset is 39 * 61 + 3 * 17 = 2430, and the modulo would cap it at
                // 3999. With 64 bytes read, the range ends inside the 4096-byte files, so a short
                // read cannot be the reason for a failure.
                const uint64_t offset = static_cast<uint64_t>((round * 61 + k * 17) % 4000);
                // Twelve files compete for ten cache slots, so handles are replaced while both
                // threads read. The starting values 5 and 0 send the threads to different files in
                // the same round.
                Prepare(requests[k], paths[(first + round + k) % paths.size()], offset, 64, buffers[k]);
                // One read in four runs on the calling thread while the other three are queued,
                // which mixes both ways into the file cache. The later Wait on it finds it already
                // complete.
                if (k == 3)
                    m_Manager->ReadNow(requests[k]);
                else
                    m_Manager->Request(requests[k]);
            }
            for (int k = 0; k < 4; ++k)
            {
                m_Manager->Wait(requests[k]);
                EXPECT_EQ(requests[k].status, kAsyncReadDone);
                EXPECT_EQ(std::string(buffers[k], 64), content.substr(requests[k].offset, 64));
            }
        }
    };
    std::thread other(reader, 5);
    reader(0);
    other.join();
}

TEST_F(AsyncReadManagerTest, RequestsLeftAtShutdownOrMadeAfterItFail)
{
    const std::string path = Path("slow.bin");
    fstest::WriteFile(path, Pattern(64, 'k'));
    char buffers[24][16];
    AsyncReadRequest requests[24];
    for (int i = 0; i < 24; ++i)
        Prepare(requests[i], path, 0, 16, buffers[i]);

    // Holding the cache lock keeps the worker inside its first batch while more requests queue up.
    m_Manager->GetCacheLock().Lock();
    for (int i = 0; i < 20; ++i)
        m_Manager->Request(requests[i]);
    // Stop runs on a thread of its own because this one has to stay free to release the cache lock
    // that the worker needs to go on.
    std::thread stopper([&] { m_Manager->Stop(); });
    // Gives Stop time to begin while requests are still queued. The checks hold for either timing,
    // since the first 20 requests may end as done or as failed.
    Thread::Sleep(0.02);
    m_Manager->GetCacheLock().Unlock();
    stopper.join();

    for (int i = 20; i < 24; ++i)
        m_Manager->Request(requests[i]);
    // Checked before waiting: a request left queued would put its waiter to sleep for good.
    for (int i = 0; i < 24; ++i)
    {
        EXPECT_NE(requests[i].status, kAsyncReadQueued) << i;
        if (requests[i].status != kAsyncReadQueued)
            m_Manager->Wait(requests[i]);
    }
    // Only the four requests made after Stop have a fixed outcome.
    for (int i = 20; i < 24; ++i)
        EXPECT_EQ(requests[i].status, kAsyncReadFailed);
}

TEST_F(AsyncReadManagerTest, WaitingThreadsReadQueuedRequestsThemselves)
{
    const std::string path = Path("shared.bin");
    const std::string content = Pattern(3000, 'm');
    fstest::WriteFile(path, content);
    char buffers[4][100];
    AsyncReadRequest requests[4];
    for (int i = 0; i < 4; ++i)
        Prepare(requests[i], path, static_cast<uint64_t>(i) * 700, 100, buffers[i]);
    // The starts 0, 700, 1400 and 2100 fall on positions 0, 10, 20 and 7 of the 23-byte pattern,
    // so bytes read for another request would not match.
    auto arrived = [&](int i) { return std::string(buffers[i], 100) == content.substr(i * 700, 100); };

    // Without a read thread the waiter reads the request it waits for and leaves the others queued.
    {
        // Start is never called on this manager, so its requests can only be read by the threads
        // that wait for them.
        AsyncReadManager unstarted;
        for (int i = 0; i < 3; ++i)
            unstarted.Request(requests[i]);
        unstarted.Wait(requests[1]);
        EXPECT_EQ(requests[1].status, kAsyncReadDone);
        EXPECT_TRUE(arrived(1));
        EXPECT_EQ(requests[0].status, kAsyncReadQueued);
        EXPECT_EQ(requests[2].status, kAsyncReadQueued);
        EXPECT_EQ(unstarted.GetQueuedCountForTests(), 2u);
        // Waited for in the opposite order to show that a waiter takes its own request from
        // anywhere in the queue.
        unstarted.Wait(requests[2]);
        unstarted.Wait(requests[0]);
        EXPECT_TRUE(arrived(0) && arrived(2));

        // The waiters' open file is closed with the read thread's: the name is gone, so the read fails.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        unstarted.Request(requests[3]);
        unstarted.Wait(requests[3]);
        EXPECT_EQ(requests[3].status, kAsyncReadDone);
        unstarted.CloseCachedFile(core::string(path.c_str()));
        fstest::ConsoleCapture console;
        LogCapture log;
        unstarted.Request(requests[3]);
        unstarted.Wait(requests[3]);
        EXPECT_EQ(requests[3].status, kAsyncReadFailed);
        EXPECT_TRUE(log.Contains("Could not open file " + path + " for read", kLogModeError));
    }
    // The file was unlinked above and has to exist again for the second half. The buffers are
    // cleared as well, since they still hold the right bytes from the first half.
    fstest::WriteFile(path, content);
    std::memset(buffers, 0, sizeof(buffers));

    // While the read thread is held inside the oldest read, a thread waiting for it reads the later
    // requests (the read thread's file lock is held throughout) and then sleeps until the oldest ends.
    m_Manager->GetCacheLock().Lock();
    m_Manager->Request(requests[0]);
    // An empty queue means the read thread has taken request 0 and can get no further than the
    // cache lock. Queueing the others earlier could let it take them in the same batch, leaving
    // nothing for the waiter to read.
    while (m_Manager->GetQueuedCountForTests() != 0)
        Thread::Sleep(0.001);
    for (int i = 1; i < 4; ++i)
        m_Manager->Request(requests[i]);
    std::thread waiter([&] { m_Manager->Wait(requests[0]); });
    bool helped = false;
    // Bounded, so that a waiter that does not help ends in a failed check and not in an endless
    // loop. GetStatus is used in place of the field because other threads may be changing it at
    // this time.
    for (int tries = 0; tries < 5000 && !helped; ++tries)
    {
        helped = true;
        for (int i = 1; i < 4; ++i)
            helped = helped && m_Manager->GetStatus(requests[i]) == kAsyncReadDone;
        if (!helped)
            Thread::Sleep(0.002);
    }
    // EXPECT and not ASSERT: leaving the test here would keep the cache lock held and destroy a
    // joinable thread, which ends the process.
    EXPECT_TRUE(helped);
    // Off the queue but not yet read, request 0 still reports the queued status, so that status
    // does not mean it can be found in the queue.
    EXPECT_EQ(m_Manager->GetStatus(requests[0]), kAsyncReadQueued);
    m_Manager->GetCacheLock().Unlock();
    waiter.join();
    EXPECT_EQ(requests[0].status, kAsyncReadDone);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(arrived(i)) << i;
}

TEST_F(FileSystemTest, AsyncReadManagerSingletonIsCreatedAndDestroyed)
{
    EXPECT_EQ(GetAsyncReadManager(), nullptr);
    // Start is not called by the test; the read may be done by a read thread or by the waiter
    // itself.
    CreateAsyncReadManager();
    ASSERT_NE(GetAsyncReadManager(), nullptr);
    fstest::WriteFile(Path("one.bin"), "xyz");
    char buffer[3];
    AsyncReadRequest request;
    request.path = Path("one.bin").c_str();
    request.size = 3;
    request.buffer = buffer;
    GetAsyncReadManager()->Request(request);
    GetAsyncReadManager()->Wait(request);
    EXPECT_EQ(request.status, kAsyncReadDone);
    DestroyAsyncReadManager();
    EXPECT_EQ(GetAsyncReadManager(), nullptr);
}

TEST(StreamedResource, EqualityComparesEveryField)
{
    StreamedResource base;
    base.m_Source = "sharedassets0.resource";
    base.m_Offset = 16;
    base.m_Size = 100;
    StreamedResource same = base;
    EXPECT_TRUE(base == same);
    StreamedResource other = base;
    other.m_Size = 101;
    EXPECT_FALSE(base == other);
    // Reset to base before each change so that exactly one field differs, and a comparison that
    // leaves out a field fails at its own line.
    other = base;
    other.m_Offset = 17;
    EXPECT_TRUE(base != other);
    other = base;
    other.m_Source = "sharedassets1.resource";
    EXPECT_TRUE(base != other);
}

// Records what a transfer back end would be asked for.
struct RecordingTransfer
{
    std::vector<std::string> fields;
    // Takes any field type and ignores its value, keeping only name, size and flags: an 8-byte
    // m_Offset with flags 1 becomes "m_Offset:8:1".
    template <typename T>
    void Transfer(T&, const char* name, int metaFlags)
    {
        fields.push_back(std::string(name) + ":" + std::to_string(sizeof(T)) + ":" +
                         std::to_string(metaFlags));
    }
};

TEST(StreamedResource, TransfersSourceOffsetAndSizeInOrder)
{
    StreamedResource resource;
    RecordingTransfer transfer;
    resource.Transfer(transfer);
    const std::vector<std::string> expected = {"m_Source:" + std::to_string(sizeof(core::string)) + ":1",
                                               "m_Offset:8:1", "m_Size:8:1"};
    EXPECT_EQ(transfer.fields, expected);
    EXPECT_STREQ(StreamedResource::GetTypeString(), "StreamedResource");
}

TEST_F(FileSystemTest, StreamedResourcePathsStayInsideThePlayerFolders)
{
    fstest::WriteFile(Path("level0.resS"), Pattern(200, 'r'));
    ::mkdir(Path("sandbox").c_str(), 0755);
    ::mkdir(Path("sandbox/Library").c_str(), 0755);
    ::mkdir(Path("sandbox/Library/PlimoCache").c_str(), 0755);
    fstest::WriteFile(Path("sandbox/Library/PlimoCache/item.bin"), "cached");
    struct Case
    {
        std::string source;
        bool allowed;
    };
    // Absolute paths are judged by where they lead: one inside the test folder passes and
    // /etc/passwd does not. "sub/../../outside.bin" goes down one level and up two, so it ends
    // outside just like "../outside.bin". The archive path passes although the test creates no
    // such file.
    const Case cases[] = {
        {"level0.resS", true},
        {Path("level0.resS"), true},
        {Path("sandbox/Library/PlimoCache/item.bin"), true},
        {"archive:/CAB-abc/CAB-abc.resS", true},
        {"../outside.bin", false},
        {"sub/../../outside.bin", false},
        {"/etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        core::string resolved;
        EXPECT_EQ(ResolveStreamedResourcePath(core::string(c.source.c_str()), &resolved), c.allowed);
    }
}

TEST_F(FileSystemTest, StreamedResourcePreparesOnlyRangesInsideTheFile)
{
    fstest::WriteFile(Path("level0.resS"), Pattern(200, 'r'));
    struct Case
    {
        const char* source;
        uint64_t offset;
        uint64_t size;
        bool prepared;
    };
    // The file has 200 bytes: 150 + 50 ends exactly at its end, 150 + 51 is one too many. 1 +
    // UINT64_MAX wraps to 0, which a check of the plain sum would let through. Offset 201 is
    // refused even for zero bytes.
    const Case cases[] = {
        {"level0.resS", 0, 200, true},   {"level0.resS", 150, 50, true},
        {"level0.resS", 150, 51, false}, {"level0.resS", 1, UINT64_MAX, false}, // offset + size would wrap
        {"level0.resS", 201, 0, false},  {"/etc/hostname", 0, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.offset << " " << c.size);
        fstest::ConsoleCapture console;
        LogCapture log;
        StreamedResource resource;
        resource.m_Source = c.source;
        resource.m_Offset = c.offset;
        resource.m_Size = c.size;
        AsyncReadRequest request;
        // One byte is enough even for the 200-byte case, because the request is only prepared and
        // never handed to a manager.
        char buffer[1];
        EXPECT_EQ(resource.PrepareRequest(request, buffer), c.prepared);
        // Both directions count: a refusal has to log something, and a prepared request must log
        // nothing.
        EXPECT_EQ(log.Entries().empty(), c.prepared);
        if (c.prepared)
        {
            EXPECT_EQ(std::string(request.path.c_str()), Path("level0.resS"));
            EXPECT_EQ(request.offset, c.offset);
            EXPECT_EQ(request.size, c.size);
        }
    }
}
} // namespace
