#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace dispatch
{
class TimerSource;
}
class File;

// The bytes of a clip: positions are relative to the start of its range.
class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;
    virtual bool Init(const char* path, uint64_t offset, uint64_t size) = 0;
    virtual uint64_t Read(uint64_t size, uint8_t* buffer) = 0;
    virtual uint64_t ReadAt(uint64_t position, uint64_t size, uint8_t* buffer) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t GetPosition() = 0;
};

// A byte range of a file read through the engine's File. Reference counted: the loader holds one
// reference and every resource request running on the delegate queue holds another, so a close while a
// request reads leaves the provider alive until that request ends.
class VideoDataFileProvider : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;
    VideoDataFileProvider(const VideoDataFileProvider&) = delete;
    VideoDataFileProvider& operator=(const VideoDataFileProvider&) = delete;

    // Size 0 means up to the end of the file. An offset past the end of the file fails.
    bool Init(const char* path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t size, uint8_t* buffer) override;
    uint64_t ReadAt(uint64_t position, uint64_t size, uint8_t* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() override { return m_Size; }
    uint64_t GetPosition() override;
    const core::string& GetPath() const { return m_Path; }

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // Destroys and frees the provider (video label) with the last reference.
    void Release();

private:
    void CloseFile();
    // The position within the range; the caller holds the lock and has an open file.
    uint64_t PositionHeld() const;

    // The media framework may ask for bytes on its loader queue while a request is served on another
    // thread; the file's position is shared, so each access holds this lock for its one read.
    std::mutex m_FileMutex;
    File* m_File = nullptr;
    core::string m_Path;
    uint64_t m_Size = 0;
    uint64_t m_Offset = 0;
    std::atomic<int> m_References{1};
};

// The 128 KiB buffers that carry a clip's bytes to the media framework, recycled newest first; a timer
// ticking once a second frees buffers that stay idle, the sooner the more of them there are.
class VideoReadBufferPool
{
public:
    static const size_t kBufferSize = 131072;

    // The process's pool.
    static VideoReadBufferPool& Get();
    // A pool of its own; without the timer nothing ages it but calls of Age (tests).
    explicit VideoReadBufferPool(bool ageingTimer);
    ~VideoReadBufferPool();
    VideoReadBufferPool(const VideoReadBufferPool&) = delete;
    VideoReadBufferPool& operator=(const VideoReadBufferPool&) = delete;

    uint8_t* Acquire();
    void Release(uint8_t* buffer);
    void Age();
    // Frees every idle buffer and stops the timer (the end of a run, and tests that must leave no
    // thread behind).
    void Purge();
    size_t GetPooledCount();
    bool HasTimer();
    // The buffers made so far and freed so far (tests).
    size_t GetAllocatedCount() const { return m_Allocated.load(); }
    size_t GetFreedCount() const { return m_Freed.load(); }

private:
    struct Entry
    {
        uint8_t* buffer;
        int32_t age;
    };
    // Entering counts in; later comers wait on the semaphore for the one before them to leave.
    class PoolLock
    {
    public:
        void Enter();
        void Leave();

    private:
        std::atomic<int32_t> m_Count{0};
        Semaphore m_Semaphore;
    };
    struct Locked;

    void StartAgeingTimer();
    static void AgeTick(void* pool);

    dynamic_array<Entry> m_Entries{kMemVideo};
    PoolLock m_Lock;
    dispatch::TimerSource* m_Timer = nullptr;
    bool m_UseTimer;
    std::atomic<size_t> m_Allocated{0};
    std::atomic<size_t> m_Freed{0};
};
