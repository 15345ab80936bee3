/*
 * Runs background jobs on a WorkerJobQueue of its own and carries callbacks to the thread that
 * calls ExecuteMainThreadCallbacks. A callback node goes from the free stack, or a fresh
 * allocation, to m_Callbacks and back to the free stack once run, with its Callback record
 * attached throughout. The global instance must exist before GetBackgroundTaskQueue is called,
 * since that dereferences the pointer unchecked.
 */
#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"

#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
BackgroundTaskQueue* s_BackgroundTaskQueue = nullptr;
}

BackgroundTaskQueue::BackgroundTaskQueue()
{
    m_Queue = PLIMO_NEW(WorkerJobQueue, kMemThread)(kThreadCount, kTempBlockSize, -1, 0, "BackgroundWorker",
                                                    "BackgroundWorker");
    m_Queue->SetThreadPriority(kLowPriority);
    m_Callbacks = CreateAtomicQueue(kMemThread);
    m_FreeNodes = CreateAtomicStack();
}

BackgroundTaskQueue::~BackgroundTaskQueue()
{
    // The threads stop first, because a job still running may queue a callback and needs both
    // containers. The explicit mode matters: the queue's destructor alone would quit at once and
    // abandon the waiting jobs.
    m_Queue->Shutdown(WorkerJobQueue::kQuitWhenIdle);
    PLIMO_DELETE(m_Queue, kMemThread);

    // Callbacks that never ran join the free stack, so that one loop below releases every node and
    // record.
    while (AtomicQueueNode* node = m_Callbacks->Dequeue())
        m_FreeNodes->Push(node);
    for (AtomicNode* node = m_FreeNodes->PopAll(); node != nullptr;)
    {
        AtomicQueueNode* queueNode = static_cast<AtomicQueueNode*>(node);
        // Step on before the current node's memory is released.
        node = node->Next();
        FreeWithLabel(queueNode->GetData(0), kMemThread);
        FreeWithLabel(queueNode, kMemThread);
    }
    DestroyAtomicQueue(m_Callbacks, kMemThread);
    DestroyAtomicStack(m_FreeNodes);
}

JobDoneFence BackgroundTaskQueue::ScheduleJob(JobFunc function, void* userData,
                                              const JobDoneFence& dependency)
{
    return m_Queue->ScheduleSingleJob(function, userData, dependency.group, dependency.version, 0);
}

void BackgroundTaskQueue::QueueMainThreadCallback(JobFunc function, void* userData)
{
    AtomicQueueNode* node = static_cast<AtomicQueueNode*>(m_FreeNodes->Pop());
    // Node and record are allocated together once and then reused, so memory grows to the largest
    // number of callbacks outstanding at a time.
    if (node == nullptr)
    {
        node = static_cast<AtomicQueueNode*>(AllocateWithLabel(sizeof(AtomicQueueNode), 16, kMemThread));
        Callback* record = static_cast<Callback*>(AllocateWithLabel(sizeof(Callback), 16, kMemThread));
        node->SetData(0, record);
        node->SetData(1, nullptr);
        node->SetData(2, nullptr);
    }
    Callback* record = static_cast<Callback*>(node->GetData(0));
    record->function = function;
    record->userData = userData;
    m_Callbacks->Enqueue(node);
}

void BackgroundTaskQueue::ExecuteMainThreadCallbacks()
{
    // The node handed back carries the record; callbacks queued meanwhile run in this same pass.
    while (AtomicQueueNode* node = m_Callbacks->Dequeue())
    {
        Callback* record = static_cast<Callback*>(node->GetData(0));
        record->function(record->userData);
        // Pushed only after the record has been read: from here another thread may pop the node
        // and overwrite it.
        m_FreeNodes->Push(node);
    }
}

void CreateBackgroundTaskQueue()
{
    if (s_BackgroundTaskQueue == nullptr)
        s_BackgroundTaskQueue = PLIMO_NEW(BackgroundTaskQueue, kMemThread)();
}

void DestroyBackgroundTaskQueue()
{
    PLIMO_DELETE(s_BackgroundTaskQueue, kMemThread);
    s_BackgroundTaskQueue = nullptr;
}

BackgroundTaskQueue& GetBackgroundTaskQueue()
{
    return *s_BackgroundTaskQueue;
}
