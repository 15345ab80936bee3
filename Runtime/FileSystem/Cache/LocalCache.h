#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Strings/StringArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>

class FileAccessor;

// One cached item: a folder (or file) of the cache with its size and last use.
struct LocalCacheEntry
{
    core::string path{kMemFile};
    uint64_t size = 0;
    int32_t version = 0;
    int64_t lastUsed = 0;
};

// Oldest first; equal times keep the order of insertion.
struct LocalCacheEntryOlder
{
    bool operator()(const LocalCacheEntry& a, const LocalCacheEntry& b) const
    {
        return a.lastUsed < b.lastUsed;
    }
};

// A named folder of the cache root whose item folders are scanned at start, expired after a delay and
// evicted oldest first when a client needs room. Reference counted: the last release destroys it.
class LocalCache
{
public:
    static constexpr int64_t kNoExpiry = 2147483647;
    static constexpr int32_t kDefaultExpirationDelay = 12960000; // 150 days
    static constexpr int64_t kUnlimitedBytes = INT64_MAX;

    typedef std::multiset<LocalCacheEntry, LocalCacheEntryOlder, stl_allocator<LocalCacheEntry, kMemFile>>
        Items;

    LocalCache();
    LocalCache(const LocalCache&) = delete;
    LocalCache& operator=(const LocalCache&) = delete;

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    void SetName(const core::string& name, const core::string& folder);
    const core::string& GetName() const { return m_Name; }
    const core::string& GetFolder() const { return m_Folder; }
    int GetIndex() const { return m_Index; }
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }
    void SetMaximumBytes(int64_t bytes);
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }
    int64_t GetUsedBytes();
    int64_t GetExpiryTime() const { return m_ExpiryTime; }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    void SetExpirationDelay(int32_t seconds) { m_ExpirationDelay = seconds; }

    // Reads the cache's "__info" and, with startThread, scans its folder on the thread "ReadCacheIndex".
    void ReadIndex(bool startThread);
    bool IsIndexReady() const { return m_IndexReady.load(std::memory_order_acquire); }
    // Blocks until a running scan has finished; for shutdown and tests.
    void WaitForIndex();

    // Registers the item, or deletes it when it expired. Paths outside the cache folder are refused.
    void RegisterItem(const core::string& path, uint64_t size);
    void TouchItem(const core::string& path, int64_t time);
    // True when bytes are free, after evicting the least recently used items that may go. Stops,
    // reporting, when nothing more can be evicted.
    bool MakeRoom(int64_t bytes);
    // Writes the cache's "__info" (skipped when read-only or the folder is missing).
    void WriteCacheInfo(bool moveExpiry);

    // Holds an exclusive lock on folder/"__lock" for a download in progress; eviction leaves it alone.
    bool LockFolder(const core::string& folder);
    bool UnlockFolder(const core::string& folder);

    // Copies of the items, oldest first; for tests and diagnostics.
    dynamic_array<LocalCacheEntry> GetItems();

private:
    ~LocalCache();
    static void* ScanEntry(void* self);
    void Scan();
    void CollectItemFolders(const core::string& folder, bool topLevel, dynamic_array<LocalCacheEntry>& found,
                            int depth);
    void UnlockAll();

    MemLabelIdentifier m_Label;
    std::atomic<int32_t> m_ReferenceCount;
    int32_t m_Index;
    bool m_ReadOnly;
    core::string m_Name{kMemFile};
    core::string m_Folder{kMemFile};
    int64_t m_ExpiryTime;
    int64_t m_UsedBytes;
    int64_t m_MaximumBytes;
    int32_t m_ExpirationDelay;
    Thread m_IndexThread;
    bool m_ThreadStarted;
    Mutex m_Lock;
    std::atomic<bool> m_IndexReady;
    Items m_Items;
    std::map<core::string, FileAccessor*, std::less<core::string>,
             stl_allocator<std::pair<const core::string, FileAccessor*>, kMemFile>>
        m_LockedFolders;
};

// The process's caches; the current one is the last added.
class LocalCacheManager
{
public:
    LocalCacheManager();
    ~LocalCacheManager();
    LocalCacheManager(const LocalCacheManager&) = delete;
    LocalCacheManager& operator=(const LocalCacheManager&) = delete;

    // Adds "Shared" without a size limit, cleans the temporary folder and sets ready.
    void Initialize();
    LocalCache* AddCache(const core::string& name, int64_t maximumBytes);
    LocalCache* GetCurrentCache() const { return m_CurrentCache; }
    bool IsReady() const { return m_Ready; }

private:
    void ReleaseAll();

    dynamic_array<LocalCache*> m_Caches{kMemDynamicArray};
    LocalCache* m_CurrentCache;
    bool m_Ready;
};

// Created and initialised on first call.
LocalCacheManager& GetLocalCacheManager();
// Ends the scan threads and releases the caches; the next GetLocalCacheManager starts afresh.
void DestroyLocalCacheManager();
LocalCache* GetCurrentCache(LocalCacheManager& manager);

// Library/"PlimoCache"; empty when the system gives no Library folder.
core::string GetLocalCacheRoot();
core::string GetCachePath(const core::string& name, bool create);
core::string GetItemPath(LocalCache& cache, const core::string& name, bool create);
bool ReadItemInfo(const core::string& itemFolder, int64_t* time, StringArray* names);
bool WriteItemInfo(const core::string& itemFolder, const StringArray& names, int64_t time);
bool WriteItemInfo(const core::string& itemFolder, const StringArray& names);
void RegisterItem(LocalCache& cache, const core::string& path, uint64_t size);
void TouchItem(LocalCache& cache, const core::string& path, int64_t time);
bool MakeRoom(LocalCache& cache, int64_t bytes);
// Deletes stale downloads under root/"Temp": folders without "__lock", or with nothing in use.
void CleanCacheTempFolder();
int64_t CurrentTime();

// True when path lies below folder (at a path boundary) and takes no ".." step.
bool PathLiesInsideFolder(const core::string& path, const core::string& folder);
