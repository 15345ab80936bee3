#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/FileSystem/File.h"

#include <cstdint>

enum AsyncReadStatus : uint32_t
{
    kAsyncReadDone = 0,
    kAsyncReadQueued = 1,
    kAsyncReadFailed = 2,
    kAsyncReadIdle = 3,
};

// One byte-range read, owned and reused by its caller. Status and waiting belong to the manager's queue
// lock while the request is queued; the status is also stored with release order, so GetStatus reads
// it without the lock and then sees the bytes that arrived.
struct AsyncReadRequest
{
    core::string path{kMemFile};
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    uint32_t status = kAsyncReadIdle;
    uint32_t skip = 0;
    void* userData = nullptr;
    uint8_t waiting = 0;
    Semaphore completion;

    AsyncReadRequest() = default;
    AsyncReadRequest(const AsyncReadRequest&) = delete;
    AsyncReadRequest& operator=(const AsyncReadRequest&) = delete;
};

// Keeps the last few files open so that many small reads of one file do not reopen it; the least
// recently used one makes way.
class FileHandleCache
{
public:
    static constexpr int kSlotCount = 10;

    FileHandleCache();
    ~FileHandleCache() { CloseAll(); }
    FileHandleCache(const FileHandleCache&) = delete;
    FileHandleCache& operator=(const FileHandleCache&) = delete;

    // Null (with a report) when the file does not open; the slot is freed then.
    File* Open(const core::string& path);
    void Close(const core::string& path);
    void CloseAll();

    // The slot holding the path, -1 when none; for tests.
    int FindSlot(const core::string& path) const;
    uint32_t GetStamp(int slot) const { return m_Slots[slot].stamp; }

private:
    struct Slot
    {
        File file;
        core::string path{kMemFile};
        uint32_t stamp = 0;
    };
    void Free(Slot& slot);

    Slot m_Slots[kSlotCount];
    uint32_t m_Counter;
};

// Reads byte ranges of files either at once on the caller's thread or queued on the thread
// "AsyncReadManager". Any thread may call every operation. A thread that waits for a queued read does
// not sleep while reads are still queued: it takes the one it waits for, or else the oldest, and reads
// it itself, so that a blocked caller adds its core to the read thread's.
class AsyncReadManager
{
public:
    AsyncReadManager();
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    bool Start();
    // Stops the worker after the read it is on; requests left in the queue then, and any
    // request made afterwards, complete as failed so that no waiter hangs.
    void Stop();

    void Request(AsyncReadRequest& request);
    void Wait(AsyncReadRequest& request);
    // The request's status; once it is not kAsyncReadQueued the read's bytes are visible.
    uint32_t GetStatus(const AsyncReadRequest& request);
    void ReadNow(AsyncReadRequest& request);
    void CloseCachedFile(const core::string& path);

    FileHandleCache& GetFileCacheForTests() { return m_FileCache; }
    size_t GetQueuedCountForTests()
    {
        Mutex::AutoLock lock(m_QueueLock);
        return m_Queue.size();
    }
    Mutex& GetCacheLock() { return m_CacheLock; }

private:
    static void* WorkerEntry(void* self);
    void WorkerLoop();
    void Complete(AsyncReadRequest& request, uint32_t status);
    // Reads a queued request taken from the queue and completes it.
    void Execute(AsyncReadRequest& request, FileHandleCache& cache, Mutex& cacheLock);
    // Opens and reads under the cache's lock; the resulting status.
    static uint32_t ReadThroughCache(AsyncReadRequest& request, FileHandleCache& cache, Mutex& cacheLock);
    // Under the queue lock: the oldest queued request, or the given one when it is still queued.
    AsyncReadRequest* TakeQueuedLocked(AsyncReadRequest* preferred);

    // Oldest first.
    dynamic_array<AsyncReadRequest*> m_Queue{kMemFile};
    Mutex m_QueueLock;
    Thread m_Worker;
    Semaphore m_Wake;
    // The read thread's and ReadNow's open files.
    FileHandleCache m_FileCache;
    Mutex m_CacheLock;
    // Waiting threads read through their own open files, so that their reads do not queue behind the
    // read thread's on one lock (a File is not shared between threads).
    FileHandleCache m_HelperFileCache;
    Mutex m_HelperCacheLock;
    // Set once the worker has gone: requests then fail at once.
    bool m_Stopped;
    bool m_Started;
    // The worker found the queue empty and sleeps (or is about to): the next request wakes it.
    bool m_WorkerIdle;
};

// The single instance; null before CreateAsyncReadManager and after DestroyAsyncReadManager.
AsyncReadManager* GetAsyncReadManager();
void CreateAsyncReadManager();
void DestroyAsyncReadManager();
