#pragma once

#include <cstdint>

class Object;

enum
{
    kMaxObjectsPerBatchDelete = 256,
};

// Sees each batch as it is committed; tests pass one to see how objects were grouped.
class BatchDeleteObserver
{
public:
    virtual void BatchCommitted(int32_t objectCount) = 0;

protected:
    ~BatchDeleteObserver() = default;
};

// Objects whose pre-destroy steps run together under the instance-ID map lock on the main thread; their
// destructors and memory release run later on the "BatchDeleteObjects" thread (or at once while that
// thread is not running).
struct BatchDelete
{
    int32_t reservedCount;
    int32_t objectCount;
    Object** objects;
    // Null, or what sees this batch and the ones that follow it when it fills up.
    BatchDeleteObserver* observer;
};

BatchDelete* CreateBatchDelete(uint32_t objectCount, BatchDeleteObserver* observer = nullptr);
// A full batch is committed here and a new one of 256 opened.
void AddToBatchDelete(BatchDelete*& batch, Object* object);
void CommitBatchDelete(BatchDelete* batch);

// The engine's start without graphics starts the thread; shutdown stops it after it freed everything.
void StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Returns once every committed batch has been freed.
void WaitForPendingBatchDeletes();
