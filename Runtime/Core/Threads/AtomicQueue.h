#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/AtomicNode.h"

// A lock-free first-in-first-out list of caller-owned queue nodes. It always holds one dummy node:
// dequeuing hands back the old dummy carrying the payload of its successor, which becomes the new
// dummy. So owners read the payload from the node they get back and recycle that node; it is rarely
// the node they enqueued.
class alignas(64) AtomicQueue
{
public:
    explicit AtomicQueue(AtomicQueueNode* dummy, MemLabelIdentifier label);

    bool IsEmpty() const { return static_cast<AtomicQueueNode*>(m_Head.LoadPointer())->Next() == nullptr; }

    void Enqueue(AtomicQueueNode* node) { EnqueueAll(node, node); }
    // Appends first ... last, already linked.
    void EnqueueAll(AtomicQueueNode* first, AtomicQueueNode* last)
    {
        last->SetNext(nullptr);
        AtomicQueueNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
        previous->SetNext(first);
    }

    AtomicQueueNode* Dequeue();

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    AtomicQueueNode* GetTail() const { return __atomic_load_n(&m_Tail, __ATOMIC_ACQUIRE); }

private:
    AtomicTaggedPointer m_Head;
    // Producers only touch the tail: it sits on its own cache line, away from the consumers' head.
    alignas(64) AtomicQueueNode* m_Tail;
    MemLabelIdentifier m_Label;
};

AtomicQueue* CreateAtomicQueue(MemLabelIdentifier label);
// The queue must be empty; frees its dummy with the queue's label and the queue with the given one.
void DestroyAtomicQueue(AtomicQueue* queue, MemLabelIdentifier label);
