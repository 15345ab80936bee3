/*
 * Destroys objects in batches, split between the committing thread and a worker. Objects gather in
 * one heap block; committing it drops repeats, runs the pre-destroy steps under the instance ID
 * map lock, then sends the block's pointer through a stream to the worker, which frees the objects
 * and the block. When no worker is running, the commit frees them itself. An atomic count of
 * batches handed over lets a caller wait until they are freed.
 */
#include "Runtime/SceneGraph/Destruction/BatchDelete.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"

#include <algorithm>
#include <atomic>

namespace
{
enum
{
    kBatchDeleteStreamSize = 1024 * 1024,
};
constexpr MemLabelIdentifier kBatchDeleteStreamLabel = kMemGarbageCollector;

struct BatchDeleteThreadState
{
    Thread thread;
    ThreadedStreamBuffer stream;
};

BatchDeleteThreadState* s_State = nullptr;
std::atomic<int32_t> s_PendingBatches{0};

void FreeBatch(BatchDelete* batch)
{
    for (int32_t i = 0; i < batch->objectCount; ++i)
        Object::FreeAfterPreDestroy(batch->objects[i]);
    FreeWithLabel(batch, kMemBaseObject);
}

// Damaged data can name one object twice; it must be destroyed and freed once. The batch keeps its order.
void DropRepeatedObjects(BatchDelete& batch)
{
    // Sorting a copy brings equal pointers together, so a batch without repeats skips the
    // quadratic pass below. For A B A C the copy sorts to A A B C, and the batch is compacted to A
    // B C with count 3.
    Object* sorted[kMaxObjectsPerBatchDelete];
    const int32_t count = std::min<int32_t>(batch.objectCount, kMaxObjectsPerBatchDelete);
    std::copy(batch.objects, batch.objects + count, sorted);
    std::sort(sorted, sorted + count);
    if (std::adjacent_find(sorted, sorted + count) == sorted + count)
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < batch.objectCount; ++i)
        if (std::find(batch.objects, batch.objects + kept, batch.objects[i]) == batch.objects + kept)
            batch.objects[kept++] = batch.objects[i];
    batch.objectCount = kept;
}

void* BatchDeleteThreadMain(void*)
{
    ThreadedStreamBuffer& stream = s_State->stream;
    for (;;)
    {
        BatchDelete* batch = stream.ReadValueType<BatchDelete*>();
        stream.ReadReleaseData();
        // A null batch is the stop request.
        if (batch == nullptr)
            break;
        FreeBatch(batch);
        s_PendingBatches.fetch_sub(1, std::memory_order_release);
    }
    return nullptr;
}
} // namespace

BatchDelete* CreateBatchDelete(uint32_t objectCount, BatchDeleteObserver* observer)
{
    // A request for 0 becomes 1, so the first add always has a slot.
    const uint32_t count = std::min<uint32_t>(std::max<uint32_t>(objectCount, 1), kMaxObjectsPerBatchDelete);
    // Header and pointers in one block, freed by whichever thread frees the objects.
    void* block = AllocateWithLabel(sizeof(BatchDelete) + count * sizeof(Object*), 16, kMemBaseObject);
    BatchDelete* batch = static_cast<BatchDelete*>(block);
    batch->reservedCount = static_cast<int32_t>(count);
    batch->objectCount = 0;
    batch->objects = reinterpret_cast<Object**>(batch + 1);
    batch->observer = observer;
    return batch;
}

// Filling the last slot commits the batch and replaces it through the reference, so callers must
// go on with the updated pointer and commit the final, partly filled batch themselves.
void AddToBatchDelete(BatchDelete*& batch, Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent() && GetObjectPersistence() != nullptr)
        GetObjectPersistence()->ForgetObject(object->GetInstanceID(), kReleaseDestroyed);
    batch->objects[batch->objectCount++] = object;
    if (batch->objectCount == batch->reservedCount)
    {
        // The committed batch belongs to the freeing thread from here on.
        BatchDeleteObserver* observer = batch->observer;
        CommitBatchDelete(batch);
        batch = CreateBatchDelete(kMaxObjectsPerBatchDelete, observer);
    }
}

void CommitBatchDelete(BatchDelete* batch)
{
    if (batch == nullptr)
        return;
    DropRepeatedObjects(*batch);
    if (batch->observer != nullptr && batch->objectCount > 0)
        batch->observer->BatchCommitted(batch->objectCount);

    // One lock covers the whole batch, and the steps finish here before the worker can receive it.
    Object::LockInstanceIDMap();
    for (int32_t i = 0; i < batch->objectCount; ++i)
        Object::RunPreDestroySteps(batch->objects[i]);
    Object::UnlockInstanceIDMap();

    if (s_State == nullptr || batch->objectCount == 0)
    {
        FreeBatch(batch);
        return;
    }
    // Counted before submitting; otherwise the worker could lower the count before it was raised.
    s_PendingBatches.fetch_add(1, std::memory_order_relaxed);
    s_State->stream.WriteValueType<BatchDelete*>(batch);
    s_State->stream.WriteSubmitData();
}

void StartBatchDeleteThread()
{
    if (s_State != nullptr)
        return;
    s_State = PLIMO_NEW(BatchDeleteThreadState, kMemBaseObject);
    s_State->stream.Create(ThreadedStreamBuffer::kModeThreaded, kBatchDeleteStreamSize,
                           kBatchDeleteStreamLabel);
    s_State->thread.SetName("BatchDeleteObjects");
    s_State->thread.Run(&BatchDeleteThreadMain, nullptr);
    s_State->thread.SetPriority(kBelowNormalPriority);
}

void StopBatchDeleteThread()
{
    if (s_State == nullptr)
        return;
    // The null queues behind batches already submitted, so the worker frees those before it exits.
    // The state is deleted only after the thread ends, because its loop reads the stream held
    // there.
    s_State->stream.WriteValueType<BatchDelete*>(nullptr);
    s_State->stream.WriteSubmitData();
    s_State->thread.WaitForExit(false);
    PLIMO_DELETE(s_State, kMemBaseObject);
    s_State = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return s_State != nullptr;
}

void WaitForPendingBatchDeletes()
{
    // Acquire pairs with the worker's release decrement, so a caller that sees zero also sees the
    // frees completed.
    while (s_PendingBatches.load(std::memory_order_acquire) != 0)
        Thread::Sleep(0.0005);
}
