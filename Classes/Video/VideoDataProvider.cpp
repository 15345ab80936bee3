/*
 * Serves a clip out of a byte range of a file and recycles the buffers its bytes travel in. The
 * provider turns a range position into a file position by adding m_Offset; Read goes on from the
 * file's own position, which ReadAt and Seek share, and reads give bytes only after Init has
 * opened the file. In the pool, the first idle buffer starts a timer whose ticks age the list, and
 * the tick that empties it also ends the timer. Whoever takes m_Timer out under the pool's lock is
 * the one to delete it.
 */
#include "Classes/Video/VideoDataProvider.h"

#include "Platform/Dispatch/Dispatch.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/File.h"
#include "Runtime/FileSystem/FileSystemHandler.h"
#include "Runtime/FileSystem/FileUtilities.h"

#include <algorithm>

VideoDataFileProvider::VideoDataFileProvider() : m_Path(kMemVideo)
{
}

VideoDataFileProvider::~VideoDataFileProvider()
{
    CloseFile();
}

void VideoDataFileProvider::Release()
{
    // fetch_sub gives the count before the decrement, so 1 marks the last reference. The
    // acquire-release order makes the other holders' work visible before the destructor closes the
    // file.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        PLIMO_DELETE(this, kMemVideo);
}

void VideoDataFileProvider::CloseFile()
{
    // Waits for a read in progress, so the file is not freed under it.
    std::lock_guard<std::mutex> lock(m_FileMutex);
    if (m_File == nullptr)
        return;
    if (m_File->IsOpen())
        m_File->Close();
    PLIMO_DELETE(m_File, kMemVideo);
    m_File = nullptr;
}

bool VideoDataFileProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    CloseFile();
    m_Size = 0;
    m_File = PLIMO_NEW(File, kMemVideo)();
    const core::string absolute = PathToAbsolutePath(core::string(path != nullptr ? path : ""));
    if (!m_File->Open(absolute, kFileModeRead))
        return false;
    const uint64_t length = m_File->GetFileLength();
    // An offset past the end would make "to the end" a huge range: refused.
    if (offset > length)
        return false;
    // In a file of 1000 bytes with offset 200, size 0 gives a range of 800 bytes.
    m_Size = size != 0 ? size : length - offset;
    m_Offset = offset;
    m_Path = core::string(absolute.c_str(), kMemVideo);
    Seek(0);
    return true;
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t position, uint64_t size, uint8_t* buffer)
{
    std::lock_guard<std::mutex> lock(m_FileMutex);
    if (m_File == nullptr || !m_File->IsOpen())
        return 0;
    // A position at or past the end leaves 0 bytes; a plain unsigned subtraction would wrap to a
    // huge count. In a range of 100 bytes, asking for 50 at position 80 reads 20.
    const uint64_t left = position < m_Size ? m_Size - position : 0;
    return m_File->Read(m_Offset + position, buffer, std::min(size, left));
}

uint64_t VideoDataFileProvider::Read(uint64_t size, uint8_t* buffer)
{
    std::lock_guard<std::mutex> lock(m_FileMutex);
    if (m_File == nullptr || !m_File->IsOpen())
        return 0;
    const uint64_t position = PositionHeld();
    const uint64_t left = position < m_Size ? m_Size - position : 0;
    return m_File->Read(buffer, std::min(size, left));
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    std::lock_guard<std::mutex> lock(m_FileMutex);
    if (m_File == nullptr || !m_File->IsOpen())
        return false;
    // A read of no bytes only moves the file's position, from which the next Read goes on.
    m_File->Read(m_Offset + position, nullptr, 0);
    return true;
}

uint64_t VideoDataFileProvider::GetPosition()
{
    std::lock_guard<std::mutex> lock(m_FileMutex);
    if (m_File == nullptr || !m_File->IsOpen())
        return 0;
    return PositionHeld();
}

uint64_t VideoDataFileProvider::PositionHeld() const
{
    const uint64_t position = m_File->GetPosition();
    // A file position before the range counts as its start, again to keep the subtraction from
    // wrapping.
    return position > m_Offset ? position - m_Offset : 0;
}

// The pool.

void VideoReadBufferPool::PoolLock::Enter()
{
    // The count covers the holder and those waiting. The first thread sees 0 and goes straight on;
    // a second sees 1 and sleeps until a Leave signals.
    if (m_Count.fetch_add(1, std::memory_order_acq_rel) > 0)
        m_Semaphore.WaitForSignal();
}

void VideoReadBufferPool::PoolLock::Leave()
{
    // A previous count above 1 means another thread has counted itself in. The semaphore keeps a
    // signal that comes before the wait, so the wake-up is not lost.
    if (m_Count.fetch_sub(1, std::memory_order_acq_rel) > 1)
        m_Semaphore.Signal();
}

struct VideoReadBufferPool::Locked
{
    explicit Locked(PoolLock& lock) : m_Lock(lock) { m_Lock.Enter(); }
    ~Locked() { m_Lock.Leave(); }
    PoolLock& m_Lock;
};

namespace
{
VideoReadBufferPool* s_Pool = nullptr;

void CreateVideoReadBufferPool(void*)
{
    if (s_Pool == nullptr)
        s_Pool = PLIMO_NEW(VideoReadBufferPool, kMemVideo)(true);
}

void DestroyVideoReadBufferPool(void*)
{
    PLIMO_DELETE(s_Pool, kMemVideo);
    s_Pool = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_VideoReadBufferPoolRegistration(CreateVideoReadBufferPool,
                                                                       DestroyVideoReadBufferPool);
} // namespace

VideoReadBufferPool& VideoReadBufferPool::Get()
{
    // Made at runtime initialisation; a caller before it (a tool, a test) makes it on first use.
    CreateVideoReadBufferPool(nullptr);
    return *s_Pool;
}

VideoReadBufferPool::VideoReadBufferPool(bool ageingTimer) : m_UseTimer(ageingTimer)
{
}

VideoReadBufferPool::~VideoReadBufferPool()
{
    Purge();
}

uint8_t* VideoReadBufferPool::Acquire()
{
    {
        Locked locked(m_Lock);
        if (!m_Entries.empty())
        {
            uint8_t* buffer = m_Entries.back().buffer;
            m_Entries.resize_uninitialized(m_Entries.size() - 1);
            return buffer;
        }
    }
    // The allocation runs outside the lock so that it holds up no other thread, which is why the
    // counter is atomic.
    ++m_Allocated;
    return static_cast<uint8_t*>(AllocateWithLabel(kBufferSize, 16, kMemVideo, kAllocateOptionsNone, __FILE__, __LINE__));
}

void VideoReadBufferPool::Release(uint8_t* buffer)
{
    if (buffer == nullptr)
        return;
    Locked locked(m_Lock);
    // Age restarts at 0 with each release, so only unbroken idle time counts.
    m_Entries.push_back({buffer, 0});
    if (m_Entries.size() == 1)
        StartAgeingTimer();
}

void VideoReadBufferPool::StartAgeingTimer()
{
    // Runs with the pool's lock held. A timer can still exist here, because Acquire may empty the
    // list between two ticks without stopping it.
    if (!m_UseTimer || m_Timer != nullptr)
        return;
    m_Timer = PLIMO_NEW(dispatch::TimerSource, kMemVideo)(dispatch::kQueuePriorityLow, 1.0, 1.0, AgeTick, this);
    m_Timer->Resume();
}

void VideoReadBufferPool::AgeTick(void* pool)
{
    static_cast<VideoReadBufferPool*>(pool)->Age();
}

void VideoReadBufferPool::Age()
{
    dispatch::TimerSource* finished = nullptr;
    {
        Locked locked(m_Lock);
        const int32_t count = static_cast<int32_t>(m_Entries.size());
        // The number of ticks a buffer survives. One idle buffer gets 9 and is freed on the tenth
        // tick; three get 7 each. Ten would give 0, so 1 is used and a buffer just released still
        // lasts one tick. Above ten the limit is negative and the tick frees them all.
        const int32_t limit = count == 10 ? 1 : 10 - count;
        dynamic_array<Entry> kept(kMemVideo);
        for (const Entry& entry : m_Entries)
        {
            if (entry.age < limit)
                kept.push_back({entry.buffer, entry.age + 1});
            else
            {
                FreeWithLabel(entry.buffer, kMemVideo);
                ++m_Freed;
            }
        }
        m_Entries.swap(kept);
        if (m_Entries.empty())
        {
            // Detached under the lock, so a Release that follows starts a new timer and Purge
            // cannot delete this one as well.
            finished = m_Timer;
            m_Timer = nullptr;
        }
    }
    if (finished != nullptr)
    {
        // From its own handler: the timer stops after this tick.
        finished->Cancel();
        PLIMO_DELETE(finished, kMemVideo);
    }
}

void VideoReadBufferPool::Purge()
{
    dispatch::TimerSource* timer;
    dynamic_array<Entry> entries(kMemVideo);
    {
        Locked locked(m_Lock);
        timer = m_Timer;
        m_Timer = nullptr;
        // The list is emptied in one step, so the buffers can be freed without holding the lock.
        entries.swap(m_Entries);
    }
    // Cancelling waits for a tick in progress, which takes the lock: not under it.
    PLIMO_DELETE(timer, kMemVideo);
    for (const Entry& entry : entries)
    {
        FreeWithLabel(entry.buffer, kMemVideo);
        ++m_Freed;
    }
}

size_t VideoReadBufferPool::GetPooledCount()
{
    Locked locked(m_Lock);
    return m_Entries.size();
}

bool VideoReadBufferPool::HasTimer()
{
    Locked locked(m_Lock);
    return m_Timer != nullptr;
}
