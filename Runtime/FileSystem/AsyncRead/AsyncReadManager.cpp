#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/FileSystem/FileSystemHandler.h"

#include <atomic>
#include <utility>

namespace
{
std::atomic<AsyncReadManager*> s_Instance{nullptr};
} // namespace

FileHandleCache::FileHandleCache() : m_Counter(0)
{
}

void FileHandleCache::Free(Slot& slot)
{
    if (slot.file.IsOpen())
        slot.file.Close();
    slot.path.clear();
    slot.stamp = 0;
}

int FileHandleCache::FindSlot(const core::string& path) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (!m_Slots[i].path.empty() && m_Slots[i].path == path)
            return i;
    return -1;
}

File* FileHandleCache::Open(const core::string& path)
{
    ++m_Counter;
    const int existing = FindSlot(path);
    if (existing >= 0)
    {
        m_Slots[existing].stamp = m_Counter;
        return &m_Slots[existing].file;
    }
    int chosen = 0;
    for (int i = 1; i < kSlotCount; ++i)
        if (m_Slots[i].stamp < m_Slots[chosen].stamp)
            chosen = i;
    Slot& slot = m_Slots[chosen];
    if (slot.file.IsOpen())
        slot.file.Close();
    if (!slot.file.Open(path, kFileModeRead, 0))
    {
        const core::string message = Format("Could not open file %s for read", path.c_str());
        LogReport(kLogModeError, 0, "%s", message.c_str());
        slot.stamp = 0;
        slot.path.clear();
        return nullptr;
    }
    slot.stamp = m_Counter;
    slot.path = path;
    return &slot.file;
}

void FileHandleCache::Close(const core::string& path)
{
    const int slot = FindSlot(path);
    if (slot >= 0)
        Free(m_Slots[slot]);
}

void FileHandleCache::CloseAll()
{
    for (Slot& slot : m_Slots)
        if (slot.file.IsOpen())
            Free(slot);
}

namespace
{
uint32_t LoadReadStatus(const AsyncReadRequest& request)
{
    return __atomic_load_n(&request.status, __ATOMIC_ACQUIRE);
}

// Release order: whoever sees the new status without the lock also sees the bytes read before it.
void StoreReadStatus(AsyncReadRequest& request, uint32_t status)
{
    __atomic_store_n(&request.status, status, __ATOMIC_RELEASE);
}
} // namespace

AsyncReadManager::AsyncReadManager() : m_Stopped(false), m_Started(false), m_WorkerIdle(false)
{
    m_Queue.reserve(16);
    m_Worker.SetName("AsyncReadManager");
}

AsyncReadManager::~AsyncReadManager()
{
    Stop();
    {
        Mutex::AutoLock lock(m_CacheLock);
        m_FileCache.CloseAll();
    }
    Mutex::AutoLock lock(m_HelperCacheLock);
    m_HelperFileCache.CloseAll();
}

bool AsyncReadManager::Start()
{
    if (m_Started)
        return true;
    m_Started = m_Worker.Run(&WorkerEntry, this);
    if (!m_Started)
    {
        Mutex::AutoLock lock(m_QueueLock);
        m_Stopped = true;
    }
    return m_Started;
}

void AsyncReadManager::Stop()
{
    if (m_Started)
    {
        m_Worker.SignalQuit();
        m_Wake.Signal();
        m_Worker.WaitForExit(false);
        m_Started = false;
    }
    // Nothing will take these any more: fail them rather than leave their waiters asleep.
    dynamic_array<AsyncReadRequest*> leftover(kMemFile);
    {
        Mutex::AutoLock lock(m_QueueLock);
        m_Stopped = true;
        leftover.swap(m_Queue);
    }
    for (AsyncReadRequest* request : leftover)
        Complete(*request, kAsyncReadFailed);
}

void AsyncReadManager::Request(AsyncReadRequest& request)
{
    bool queued = false;
    bool wake = false;
    {
        Mutex::AutoLock lock(m_QueueLock);
        if (!m_Stopped)
        {
            StoreReadStatus(request, kAsyncReadQueued);
            m_Queue.push_back(&request);
            queued = true;
            wake = m_WorkerIdle;
            m_WorkerIdle = false;
        }
    }
    // Woken outside the lock, so that the worker does not wake only to wait for it; a busy worker
    // finds the request without a signal.
    if (wake)
        m_Wake.Signal();
    if (!queued)
        Complete(request, kAsyncReadFailed);
}

AsyncReadRequest* AsyncReadManager::TakeQueuedLocked(AsyncReadRequest* preferred)
{
    if (m_Queue.empty())
        return nullptr;
    size_t index = 0;
    if (preferred != nullptr)
        for (size_t i = 0; i < m_Queue.size(); ++i)
            if (m_Queue[i] == preferred)
            {
                index = i;
                break;
            }
    AsyncReadRequest* taken = m_Queue[index];
    // A few dozen pointers at most move up: the rest keep their order.
    m_Queue.erase(m_Queue.begin() + index);
    return taken;
}

void AsyncReadManager::Wait(AsyncReadRequest& request)
{
    for (;;)
    {
        AsyncReadRequest* help = nullptr;
        {
            Mutex::AutoLock lock(m_QueueLock);
            if (LoadReadStatus(request) != kAsyncReadQueued)
                return;
            help = TakeQueuedLocked(&request);
            if (help == nullptr)
                request.waiting = 1;
        }
        if (help == nullptr)
        {
            // Complete clears the flag before it signals, so the woken waiter need not take the lock
            // again (while the worker may still hold it).
            request.completion.WaitForSignal();
            return;
        }
        Execute(*help, m_HelperFileCache, m_HelperCacheLock);
    }
}

uint32_t AsyncReadManager::GetStatus(const AsyncReadRequest& request)
{
    return LoadReadStatus(request);
}

uint32_t AsyncReadManager::ReadThroughCache(AsyncReadRequest& request, FileHandleCache& cache, Mutex& cacheLock)
{
    Mutex::AutoLock lock(cacheLock);
    File* file = cache.Open(request.path);
    if (file == nullptr)
        return kAsyncReadFailed;
    const uint64_t bytesRead = file->Read(request.offset, request.buffer, request.size);
    return bytesRead == request.size ? kAsyncReadDone : kAsyncReadFailed;
}

void AsyncReadManager::ReadNow(AsyncReadRequest& request)
{
    const uint32_t status = ReadThroughCache(request, m_FileCache, m_CacheLock);
    Mutex::AutoLock lock(m_QueueLock);
    StoreReadStatus(request, status);
}

void AsyncReadManager::CloseCachedFile(const core::string& path)
{
    {
        Mutex::AutoLock lock(m_CacheLock);
        m_FileCache.Close(path);
    }
    Mutex::AutoLock lock(m_HelperCacheLock);
    m_HelperFileCache.Close(path);
}

void AsyncReadManager::Complete(AsyncReadRequest& request, uint32_t status)
{
    Mutex::AutoLock lock(m_QueueLock);
    // The status is the last field written: a thread that sees it without the lock may reset and reuse
    // the request at once. Only a sleeping waiter's semaphore is touched after it, and that waiter
    // cannot reuse the request before the signal.
    const bool wake = request.waiting != 0;
    request.waiting = 0;
    StoreReadStatus(request, status);
    if (wake)
        request.completion.Signal();
}

void AsyncReadManager::Execute(AsyncReadRequest& request, FileHandleCache& cache, Mutex& cacheLock)
{
    if (request.skip != 0)
        Complete(request, kAsyncReadFailed);
    else
        Complete(request, ReadThroughCache(request, cache, cacheLock));
}

void* AsyncReadManager::WorkerEntry(void* self)
{
    static_cast<AsyncReadManager*>(self)->WorkerLoop();
    return nullptr;
}

void AsyncReadManager::WorkerLoop()
{
    // One request at a time, oldest first: what is still queued stays there for waiting threads to
    // take, and a quit leaves it to Stop to fail.
    while (!m_Worker.IsQuitSignaled())
    {
        AsyncReadRequest* request = nullptr;
        {
            Mutex::AutoLock lock(m_QueueLock);
            request = TakeQueuedLocked(nullptr);
            m_WorkerIdle = request == nullptr;
        }
        if (request == nullptr)
            m_Wake.WaitForSignal();
        else
            Execute(*request, m_FileCache, m_CacheLock);
    }
}

AsyncReadManager* GetAsyncReadManager()
{
    return s_Instance.load(std::memory_order_acquire);
}

void CreateAsyncReadManager()
{
    if (GetAsyncReadManager() != nullptr)
        return;
    AsyncReadManager* manager = PLIMO_NEW(AsyncReadManager, kMemFile)();
    manager->Start();
    s_Instance.store(manager, std::memory_order_release);
}

void DestroyAsyncReadManager()
{
    AsyncReadManager* manager = s_Instance.exchange(nullptr, std::memory_order_acq_rel);
    PLIMO_DELETE(manager, kMemFile);
}
