/*
 * Streams texture data to the device in small steps. A queued request moves from the new queue to
 * a read slot, through an optional image job to the ready queue, then to the device, and at last
 * back to the pool with its generation raised, which completes its handles. Two indexes walk the
 * same ring of slots, one issuing reads and one collecting them, so requests become ready and give
 * back staging memory in the order they were issued. The issued, finished and queued counts decide
 * when the staging ring may be replaced or dropped.
 */
#include "Runtime/Textures/Upload/TextureUploadQueue.h"

#include "Platform/Clock/PlatformClock.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Upload/AsyncUploadImages.h"
#include "Runtime/Textures/Upload/UploadRingBuffer.h"

#include <algorithm>

namespace
{
const int kPreallocatedCount = 32;
// Floor for the staging ring, so a configured size of 0 MB still yields 1048576 bytes.
const uint32_t kMinimumStagingSize = 1u << 20;

TextureUploadQueue* s_Queue = nullptr;

void InitializeUploadQueue(void*)
{
    CreateTextureUploadQueue();
}

void CleanupUploadQueue(void*)
{
    DestroyTextureUploadQueue();
}

RegisterRuntimeInitializeAndCleanup s_UploadQueueRegistration(&InitializeUploadQueue, &CleanupUploadQueue, 0);

// Nodes come from kMemGfxDevice and must be freed with the same label, as FreeNodes and the
// queue's destructor do.
AtomicQueueNode* NewNode()
{
    auto* node = static_cast<AtomicQueueNode*>(AllocateWithLabel(sizeof(AtomicQueueNode), 16, kMemGfxDevice));
    node->SetNext(nullptr);
    for (int i = 0; i < 3; ++i)
        node->SetData(i, nullptr);
    return node;
}

void FreeNodes(AtomicStack* pool)
{
    while (AtomicNode* node = pool->Pop())
        FreeWithLabel(node, kMemGfxDevice);
}

// One pixel of the format in bytes; StagingBytesOf adds it as slack beside each image block.
uint64_t PixelBytes(uint32_t format)
{
    return static_cast<uint64_t>(GetBytesFromTextureFormat(static_cast<TextureFormat>(format)));
}

// Jobs run at once without workers and leave no fence then.
void WaitForProcessJob(AsyncUploadRequest& request)
{
    if (!request.jobFence.IsEmpty())
        WaitForJobFence(request.jobFence);
}

double SecondsSince(uint64_t start)
{
    uint32_t numerator = 1, denominator = 1;
    if (!GetPlatformTimebase(&numerator, &denominator) || denominator == 0)
        numerator = denominator = 1;
    const uint64_t ticks = GetPlatformTicks() - start;
    return static_cast<double>(ticks) * numerator / denominator * 1e-9;
}
} // namespace

// Fills the pools up front so that the first 32 requests need no allocation; PopNode and
// AcquireRequest allocate when a pool runs dry. New-queue and ready-queue nodes are recycled
// through separate pools.
TextureUploadQueue::TextureUploadQueue()
{
    m_NewRequests = CreateAtomicQueue(kMemGfxDevice);
    m_ReadyRequests = CreateAtomicQueue(kMemGfxDevice);
    m_NewNodePool = CreateAtomicStack();
    m_ReadyNodePool = CreateAtomicStack();
    m_RequestPool = CreateAtomicStack();
    for (int i = 0; i < kPreallocatedCount; ++i)
    {
        m_NewNodePool->Push(NewNode());
        m_ReadyNodePool->Push(NewNode());
        m_RequestPool->Push(PLIMO_NEW(AsyncUploadRequest, kMemGfxDevice)());
    }
}

// Each request is in one place at a time: held back, in a queue, in a slot or in the pool. The
// steps below gather them all into the pool, which is then emptied once, so no record is deleted
// twice. The staging ring goes last, after the reads and jobs that use it have ended.
TextureUploadQueue::~TextureUploadQueue()
{
    // Reads still in flight write into the staging memory: let them land first.
    if (AsyncReadManager* reads = GetAsyncReadManager())
        for (AsyncReadRequest& slot : m_Slots)
            if (slot.status == kAsyncReadQueued)
                reads->Wait(slot);
    auto drain = [this](AtomicQueue* queue, bool ownsRequests)
    {
        while (AtomicQueueNode* node = queue->Dequeue())
        {
            auto* request = static_cast<AsyncUploadRequest*>(node->GetData(0));
            if (ownsRequests && request != nullptr)
            {
                WaitForProcessJob(*request);
                m_RequestPool->Push(request);
            }
            FreeWithLabel(node, kMemGfxDevice);
        }
    };
    // The held-back node has already left the new queue, so draining would miss it. It was never
    // issued, so it has no job to wait for.
    if (m_HeldBack != nullptr)
    {
        m_RequestPool->Push(static_cast<AsyncUploadRequest*>(m_HeldBack->GetData(0)));
        FreeWithLabel(m_HeldBack, kMemGfxDevice);
    }
    drain(m_NewRequests, true);
    drain(m_ReadyRequests, true);
    // Requests whose reads were issued but not yet taken from their slots go back to the pool too.
    for (AsyncReadRequest& slot : m_Slots)
        if (auto* request = static_cast<AsyncUploadRequest*>(slot.userData))
        {
            WaitForProcessJob(*request);
            m_RequestPool->Push(request);
            slot.userData = nullptr;
        }
    DestroyAtomicQueue(m_NewRequests, kMemGfxDevice);
    DestroyAtomicQueue(m_ReadyRequests, kMemGfxDevice);
    FreeNodes(m_NewNodePool);
    FreeNodes(m_ReadyNodePool);
    while (AtomicNode* node = m_RequestPool->Pop())
        PLIMO_DELETE(static_cast<AsyncUploadRequest*>(node), kMemGfxDevice);
    DestroyAtomicStack(m_NewNodePool);
    DestroyAtomicStack(m_ReadyNodePool);
    DestroyAtomicStack(m_RequestPool);
    UploadRingBuffer::Destroy(m_StagingBuffer);
}

AtomicQueueNode* TextureUploadQueue::PopNode(AtomicStack* pool)
{
    if (AtomicNode* node = pool->Pop())
        return static_cast<AtomicQueueNode*>(node);
    return NewNode();
}

// Rebuilds a pooled record in place, which clears its strings, image descriptors and deferred
// bytes. The generation is carried across, because a handle from an earlier use may still compare
// against it; restarting at 1 could make that old upload look pending again. A count that has
// wrapped to 0 becomes 1.
AsyncUploadRequest* TextureUploadQueue::AcquireRequest()
{
    AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(m_RequestPool->Pop());
    if (request == nullptr)
        return PLIMO_NEW(AsyncUploadRequest, kMemGfxDevice)();
    const uint32_t generation = request->GetGeneration();
    request->~AsyncUploadRequest();
    new (request) AsyncUploadRequest();
    __atomic_store_n(&request->generation, generation == 0 ? 1 : generation, __ATOMIC_RELEASE);
    return request;
}

AsyncUploadHandle TextureUploadQueue::QueueUpload(AsyncUploadRequest* request)
{
    // The handle is taken before the enqueue: from then on the stepping thread may finish the
    // request and raise its generation, and a handle read later would wait for the wrong use of
    // the record.
    AsyncUploadHandle handle{request, request->GetGeneration()};
    AtomicQueueNode* node = PopNode(m_NewNodePool);
    node->SetData(0, request);
    m_NewRequests->Enqueue(node);
    __atomic_fetch_add(&m_QueuedCount, 1, __ATOMIC_SEQ_CST);
    return handle;
}

// A null request counts as complete. Otherwise any change of generation does, so the answer stays
// true after the record is reused for another texture.
bool TextureUploadQueue::IsUploadComplete(const AsyncUploadRequest* request, uint32_t generation)
{
    return request == nullptr || request->GetGeneration() != generation;
}

// Collects finished reads, uploads what is ready, then adjusts the ring and issues new reads. The
// ring is updated before scheduling so that reads can start in the same step that creates it. Time
// is checked before each upload, so a single long upload can overrun the slice, and a slice of 0
// ms uploads nothing. Reaching syncTextureID ends the uploads early.
void TextureUploadQueue::TimeSlicedUpload(GfxDevice& device, int timeSliceMs, int bufferSizeMB,
                                          TextureID syncTextureID)
{
    const uint64_t start = GetPlatformTicks();
    const double slice = timeSliceMs / 1000.0;
    ProcessCompletedReads();
    while (SecondsSince(start) < slice)
    {
        AtomicQueueNode* node = m_ReadyRequests->Dequeue();
        if (node == nullptr)
            break;
        auto* request = static_cast<AsyncUploadRequest*>(node->GetData(0));
        m_ReadyNodePool->Push(node);
        // Once nothing waits, the pointer must be dropped: this request is about to return to the
        // pool, and a later failed read would otherwise add its bytes to a recycled record.
        if (--m_ReadyWaiting == 0)
            m_NewestReady = nullptr;
        // Copied now because UploadRequest returns the record to the pool, where another thread
        // may take and clear it.
        const TextureID texture = request->textureID;
        WaitForProcessJob(*request);
        UploadRequest(device, *request);
        if (texture == syncTextureID)
            break;
    }
    UpdateStagingBuffer(bufferSizeMB);
    ScheduleReads();
}

// Visits slots in issue order and stops at the first one still reading, idle or waiting for its
// job, even if later slots are done. The next step resumes at the same slot.
void TextureUploadQueue::ProcessCompletedReads()
{
    for (int visited = 0; visited < kReadSlotCount; ++visited)
    {
        AsyncReadRequest& slot = m_Slots[m_ReadSlotIndex];
        AsyncReadManager* reads = GetAsyncReadManager();
        const uint32_t status = reads != nullptr ? reads->GetStatus(slot) : slot.status;
        if (status == kAsyncReadQueued || status == kAsyncReadIdle)
            return;
        auto* request = static_cast<AsyncUploadRequest*>(slot.userData);
        if (status == kAsyncReadDone)
        {
            if ((request->flags & kUploadFlagBuildDerivedImages) != 0)
            {
                // The slot may be visited again in later steps while the job runs; the flag keeps
                // it from being started twice.
                if (!request->jobScheduled)
                {
                    request->jobScheduled = 1;
                    if (GetJobWorkerCount() < 1)
                        AsyncUploadProcessJob(request);
                    else
                        EnqueueJob(&request->jobFence, AsyncUploadProcessJob, request, 1);
                }
                // Later slots wait too: uploads keep the order their staging bytes were allocated in.
                if (!IsJobFenceDone(request->jobFence))
                    return;
            }
            AtomicQueueNode* node = PopNode(m_ReadyNodePool);
            node->SetData(0, request);
            m_ReadyRequests->Enqueue(node);
            m_NewestReady = request;
            ++m_ReadyWaiting;
        }
        else
        {
            WaitForProcessJob(*request);
            // Requests issued earlier may still wait to be uploaded from the ring: the bytes go back
            // only after theirs.
            if (m_NewestReady != nullptr)
                m_NewestReady->deferredStagingBytes += request->stagingBytes + request->deferredStagingBytes;
            else
                ReleaseStaging(request->stagingBytes + request->deferredStagingBytes);
            // Logged before FinishRequest, since the strings belong to the record that it gives
            // away.
            ConsolePrintf("async texture load: failed to load %s from %s\n", request->textureName.c_str(),
                          request->filePath.c_str());
            FinishRequest(*request);
        }
        ResetSlot(slot);
        m_ReadSlotIndex = (m_ReadSlotIndex + 1) % kReadSlotCount;
    }
}

// Clearing userData is what makes the slot available to ScheduleReads again.
void TextureUploadQueue::ResetSlot(AsyncReadRequest& slot)
{
    Mutex::AutoLock lock(m_Mutex);
    slot.status = kAsyncReadIdle;
    slot.skip = 0;
    slot.path.clear();
    slot.waiting = 0;
    slot.buffer = nullptr;
    slot.size = 0;
    slot.userData = nullptr;
}

// Issues reads until the requests, the slots or the staging space run out. The held-back request
// goes first, which keeps the queue order. The issue index advances only after a success, so it
// stays in step with the order in which slots are collected.
void TextureUploadQueue::ScheduleReads()
{
    if (m_StagingBuffer == nullptr)
        return;
    AtomicQueueNode* node = m_HeldBack != nullptr ? m_HeldBack : m_NewRequests->Dequeue();
    while (node != nullptr)
    {
        AsyncReadRequest* slot = nullptr;
        // A slot is idle from its reset to its next issue, both on this thread; its status is the
        // read thread's meanwhile, so the request it carries tells instead.
        if (m_Slots[m_IssueSlotIndex].userData == nullptr)
            slot = &m_Slots[m_IssueSlotIndex];
        if (!TryIssueRead(node, slot))
            return;
        m_IssueSlotIndex = (m_IssueSlotIndex + 1) % kReadSlotCount;
        m_HeldBack = nullptr;
        node = m_NewRequests->Dequeue();
    }
}

// Lays out the read data, then the scaled and the unscaled images if derived images are built, and
// returns the size rounded up to 4. Example: 1000 read bytes with 3-byte pixels give a scaled
// offset of 1003; 4096 scaled bytes with 4-byte pixels put the unscaled image at 5103; 1000 more
// bytes plus 4 make 6107, rounded to 6108. The offsets are left untouched without derived images,
// and may be null when just the size is wanted.
uint32_t TextureUploadQueue::StagingBytesOf(const AsyncUploadRequest& request, uint64_t* scaledOffset,
                                            uint64_t* unscaledOffset) const
{
    const uint64_t readBytes = request.imageBytes * request.imageCount;
    uint64_t total = readBytes + PixelBytes(request.textureFormat);
    if ((request.flags & kUploadFlagBuildDerivedImages) != 0)
    {
        if (scaledOffset != nullptr)
            *scaledOffset = total;
        total += PixelBytes(request.scaledImage.format) +
                 request.scaledImage.bytesPerImage * request.scaledImage.imageCount;
        if (unscaledOffset != nullptr)
            *unscaledOffset = total;
        total += request.unscaledImage.bytesPerImage * request.unscaledImage.imageCount +
                 PixelBytes(request.unscaledImage.format);
    }
    total = (total + 3) & ~uint64_t(3);
    // The sum is 64-bit; the cap keeps the cast from wrapping to a small number.
    return static_cast<uint32_t>(std::min<uint64_t>(total, 0x80000000u));
}

bool TextureUploadQueue::TryIssueRead(AtomicQueueNode* node, AsyncReadRequest* slot)
{
    // Parked before anything can fail, so both early returns leave the request held back for the
    // next step. ScheduleReads clears it after a success.
    m_HeldBack = node;
    if (slot == nullptr)
        return false;
    auto* request = static_cast<AsyncUploadRequest*>(node->GetData(0));
    uint64_t scaledOffset = 0, unscaledOffset = 0;
    const uint32_t total = StagingBytesOf(*request, &scaledOffset, &unscaledOffset);
    // Records the size needed for a request larger than the ring; UpdateStagingBuffer can grow the
    // ring once nothing is in flight.
    if (total >= m_StagingSize)
        m_RequestedStagingSize = std::max(m_RequestedStagingSize, total);
    uint8_t* staging = m_StagingBuffer->Allocate(total);
    if (staging == nullptr)
        return false;

    Mutex::AutoLock lock(m_Mutex);
    request->stagingBytes = total;
    request->stagingData = staging;
    if ((request->flags & kUploadFlagBuildDerivedImages) != 0)
    {
        request->scaledImage.data = staging + scaledOffset;
        request->unscaledImage.data = staging + unscaledOffset;
    }
    slot->buffer = staging;
    slot->size = request->imageBytes * request->imageCount;
    slot->offset = request->fileOffset;
    slot->path = request->filePath;
    slot->userData = request;
    ++m_IssuedCount;
    m_NewNodePool->Push(node);
    if (AsyncReadManager* reads = GetAsyncReadManager())
        reads->Request(*slot);
    else
        slot->status = kAsyncReadFailed;
    return true;
}

// Equal issued and finished counts mean that no request holds staging memory, so the ring can be
// destroyed here and nowhere earlier. The requested size only grows until the queue runs empty, so
// a lower bufferSizeMB takes effect after that reset.
void TextureUploadQueue::UpdateStagingBuffer(int bufferSizeMB)
{
    if (m_IssuedCount != m_FinishedCount)
        return;
    uint32_t issued = m_IssuedCount;
    // Resets the count only if every queued request was issued. With 5 queued, 5 issued and 5
    // finished, the ring is freed and the counts restart at 0; if another thread has made it 6,
    // the exchange fails and the ring is kept or enlarged for the new request.
    if (__atomic_compare_exchange_n(&m_QueuedCount, &issued, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
        UploadRingBuffer::Destroy(m_StagingBuffer);
        m_StagingBuffer = nullptr;
        m_StagingSize = m_RequestedStagingSize = 0;
        m_IssuedCount = m_FinishedCount = 0;
        return;
    }
    // With a buffer size of 0 there would never be a buffer to read into; and a held-back request always
    // gets room for itself.
    uint32_t wanted = std::max(kMinimumStagingSize, static_cast<uint32_t>(std::max(bufferSizeMB, 0)) << 20);
    if (m_HeldBack != nullptr)
        wanted = std::max(wanted, StagingBytesOf(*static_cast<AsyncUploadRequest*>(m_HeldBack->GetData(0)),
                                                 nullptr, nullptr));
    m_RequestedStagingSize = std::max(m_RequestedStagingSize, wanted);
    if (m_RequestedStagingSize <= m_StagingSize)
        return;
    UploadRingBuffer::Destroy(m_StagingBuffer);
    m_StagingSize = m_RequestedStagingSize;
    m_PeakStagingSize = std::max(m_PeakStagingSize, m_StagingSize);
    m_StagingBuffer = UploadRingBuffer::Create(m_StagingSize);
}

void TextureUploadQueue::ReleaseStaging(uint32_t bytes)
{
    if (m_StagingBuffer != nullptr && bytes != 0)
        m_StagingBuffer->Release(bytes);
}

// The push comes last, because from then on another thread may acquire the record. The release
// increment pairs with the acquire load in GetGeneration.
void TextureUploadQueue::FinishRequest(AsyncUploadRequest& request)
{
    ++m_FinishedCount;
    request.jobScheduled = 0;
    request.jobFence = JobDoneFence();
    __atomic_fetch_add(&request.generation, 1, __ATOMIC_RELEASE);
    m_RequestPool->Push(&request);
}

// A failed upload is logged but still releases its staging bytes and finishes, so waiters are not
// left hanging and the ring keeps moving.
void TextureUploadQueue::UploadRequest(GfxDevice& device, AsyncUploadRequest& request)
{
    if (!UploadStagedRequest(device, request))
        LogReport(kLogModeError, 0, "AsyncResourceUpload failed.");
    if (!request.textureName.empty())
        device.SetTextureName(request.textureID, request.textureName.c_str());
    ReleaseStaging(request.stagingBytes + request.deferredStagingBytes);
    FinishRequest(request);
}

// Waits on the slot that ProcessCompletedReads will visit next. This only lets the read land; the
// upload itself needs a further step. The queued count includes finished requests until
// UpdateStagingBuffer resets it.
void TextureUploadQueue::WaitForOldestRead()
{
    if (GetQueuedCount() == 0)
        return;
    if (AsyncReadManager* reads = GetAsyncReadManager())
        reads->Wait(m_Slots[m_ReadSlotIndex]);
}

TextureUploadQueue* GetAsyncUploadManager()
{
    return s_Queue;
}

void CreateTextureUploadQueue()
{
    if (s_Queue == nullptr)
        s_Queue = PLIMO_NEW(TextureUploadQueue, kMemDefault)();
}

void DestroyTextureUploadQueue()
{
    PLIMO_DELETE(s_Queue, kMemDefault);
    s_Queue = nullptr;
}

// On false the handle is left as the caller passed it.
bool GetObjectUploadHandle(Object* object, AsyncUploadHandle& handle)
{
    if (object == nullptr || !object->Is<Texture>())
        return false;
    handle = static_cast<Texture*>(object)->GetUploadHandle();
    return true;
}

void TextureUploadStepHook(GfxDevice& device, int timeSliceMs, int bufferSizeMB, uint32_t syncTextureID)
{
    if (s_Queue != nullptr)
        s_Queue->TimeSlicedUpload(device, timeSliceMs, bufferSizeMB, syncTextureID);
}

// The generation passes through a signed int; the cast back restores values above 0x7fffffff.
bool TextureUploadCompleteHook(const void* request, int generation)
{
    return TextureUploadQueue::IsUploadComplete(static_cast<const AsyncUploadRequest*>(request),
                                                static_cast<uint32_t>(generation));
}

void TextureUploadWaitHook()
{
    if (s_Queue != nullptr)
        s_Queue->WaitForOldestRead();
}
