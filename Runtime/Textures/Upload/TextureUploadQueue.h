#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"
#include "Runtime/Textures/Upload/AsyncUploadRequest.h"

#include <cstdint>

class AtomicQueue;
class AtomicStack;
class GfxDevice;
class Object;
class UploadRingBuffer;

// Brings textures whose pixels are streamed from a resource file to the device: queued requests are
// read asynchronously into a staging ring, derived images are built on a job, and a few uploads run per
// step within a time slice. Requests are queued from any thread; the step runs on the thread that owns
// the real device.
class TextureUploadQueue
{
public:
    static constexpr int kReadSlotCount = 32;

    TextureUploadQueue();
    ~TextureUploadQueue();
    TextureUploadQueue(const TextureUploadQueue&) = delete;
    TextureUploadQueue& operator=(const TextureUploadQueue&) = delete;

    // A cleared record (generation kept) from the pool, or a new one. Any thread.
    AsyncUploadRequest* AcquireRequest();
    // Any thread; the handle completes when the request has been uploaded or has failed.
    AsyncUploadHandle QueueUpload(AsyncUploadRequest* request);
    static bool IsUploadComplete(const AsyncUploadRequest* request, uint32_t generation);

    void TimeSlicedUpload(GfxDevice& device, int timeSliceMs, int bufferSizeMB, TextureID syncTextureID);
    // Blocks on the oldest read slot while requests are queued.
    void WaitForOldestRead();

    // For tests and the memory report.
    uint32_t GetStagingSize() const { return m_StagingSize; }
    uint32_t GetPeakStagingSize() const { return m_PeakStagingSize; }
    const UploadRingBuffer* GetStagingBuffer() const { return m_StagingBuffer; }
    uint32_t GetIssuedCount() const { return m_IssuedCount; }
    uint32_t GetFinishedCount() const { return m_FinishedCount; }
    uint32_t GetQueuedCount() const { return __atomic_load_n(&m_QueuedCount, __ATOMIC_SEQ_CST); }
    bool HasHeldBackRequest() const { return m_HeldBack != nullptr; }
    const AsyncReadRequest& GetReadSlot(int index) const { return m_Slots[index]; }

private:
    void ProcessCompletedReads();
    void ScheduleReads();
    bool TryIssueRead(AtomicQueueNode* node, AsyncReadRequest* slot);
    void UpdateStagingBuffer(int bufferSizeMB);
    void UploadRequest(GfxDevice& device, AsyncUploadRequest& request);
    // A request leaves the queue: the generation moves on and the record goes back to the pool.
    void FinishRequest(AsyncUploadRequest& request);
    void ReleaseStaging(uint32_t bytes);
    void ResetSlot(AsyncReadRequest& slot);
    uint32_t StagingBytesOf(const AsyncUploadRequest& request, uint64_t* scaledOffset,
                            uint64_t* unscaledOffset) const;

    AtomicQueueNode* PopNode(AtomicStack* pool);

    uint32_t m_IssuedCount = 0;
    uint32_t m_FinishedCount = 0;
    uint32_t m_QueuedCount = 0;
    uint32_t m_StagingSize = 0;
    uint32_t m_RequestedStagingSize = 0;
    uint32_t m_ReadSlotIndex = 0;
    uint32_t m_IssueSlotIndex = 0;
    uint32_t m_PeakStagingSize = 0;
    AtomicQueue* m_NewRequests = nullptr;
    AtomicQueue* m_ReadyRequests = nullptr;
    AtomicQueueNode* m_HeldBack = nullptr;
    Mutex m_Mutex;
    AsyncReadRequest m_Slots[kReadSlotCount];
    UploadRingBuffer* m_StagingBuffer = nullptr;
    AtomicStack* m_NewNodePool = nullptr;
    AtomicStack* m_ReadyNodePool = nullptr;
    AtomicStack* m_RequestPool = nullptr;
    // The newest request waiting in the ready queue and how many wait there: a failed read's staging
    // bytes are handed to it (see AsyncUploadRequest::deferredStagingBytes).
    AsyncUploadRequest* m_NewestReady = nullptr;
    uint32_t m_ReadyWaiting = 0;
};

TextureUploadQueue* GetAsyncUploadManager();
void CreateTextureUploadQueue();
void DestroyTextureUploadQueue();

// The upload handle of a texture that queued one; none for other objects.
bool GetObjectUploadHandle(Object* object, AsyncUploadHandle& handle);

// The device's neighbour hooks: the time-sliced step, completion and the wait for the oldest read.
void TextureUploadStepHook(GfxDevice& device, int timeSliceMs, int bufferSizeMB, uint32_t syncTextureID);
bool TextureUploadCompleteHook(const void* request, int generation);
void TextureUploadWaitHook();
