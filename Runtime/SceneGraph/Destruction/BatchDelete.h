#pragma once

#include <cstdint>

class Object;

enum
{
    kMaxObjectsPerBatchDelete = 256,
};

// Objects whose pre-destroy steps run together under the instance-ID map lock on the main thread; their
// destructors and memory release run later on the "BatchDeleteObjects" thread (or at once while that
// thread is not running).
struct BatchDelete
{
    int32_t reservedCount;
    int32_t objectCount;
    Object** objects;
};

BatchDelete* CreateBatchDelete(uint32_t objectCount);
// A full batch is committed here and a new one of 256 opened.
void AddToBatchDelete(BatchDelete*& batch, Object* object);
void CommitBatchDelete(BatchDelete* batch);

// The engine's start without graphics starts the thread; shutdown stops it after it freed everything.
void StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Returns once every committed batch has been freed.
void WaitForPendingBatchDeletes();

// Sees the object count of every committed batch (tests and statistics); null removes it.
void SetBatchDeleteCommitObserver(void (*observer)(int32_t objectCount));
