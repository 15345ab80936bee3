/*
 * Creates and destroys the lock-free stack and queue and implements the queue's consumer side. A
 * new queue has one allocated dummy as both head and tail; Dequeue moves the head on to the
 * dummy's successor and hands out the old dummy, while enqueuing works on the tail.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicQueue.h"
#include "Runtime/Core/Threads/AtomicStack.h"

AtomicStack* CreateAtomicStack()
{
    void* memory = AllocateWithLabel(sizeof(AtomicStack), alignof(AtomicStack), kMemThread);
    return new (memory) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    PLIMO_DELETE(stack, kMemThread);
}

AtomicQueue::AtomicQueue(AtomicQueueNode* dummy, MemLabelIdentifier label)
    : m_Head{dummy, 0}, m_Tail(dummy), m_Label(label)
{
}

AtomicQueueNode* AtomicQueue::Dequeue()
{
    for (;;)
    {
        const AtomicTaggedPointer head = m_Head.Load();
        AtomicQueueNode* dummy = static_cast<AtomicQueueNode*>(head.pointer);
        AtomicQueueNode* next = static_cast<AtomicQueueNode*>(dummy->Next());
        if (next == nullptr)
            return nullptr;
        // Copied before the swap: once next is the dummy, another consumer may dequeue it and its
        // new owner overwrite the words.
        void* payload[3] = {next->GetData(0), next->GetData(1), next->GetData(2)};
        if (m_Head.CompareAndSwap(head, next, head.tag + 1))
        {
            for (int i = 0; i < 3; ++i)
                dummy->SetData(i, payload[i]);
            return dummy;
        }
    }
}

AtomicQueue* CreateAtomicQueue(MemLabelIdentifier label)
{
    void* nodeMemory = AllocateWithLabel(sizeof(AtomicQueueNode), 16, label);
    AtomicQueueNode* dummy = new (nodeMemory) AtomicQueueNode();
    dummy->_next = nullptr;
    void* memory = AllocateWithLabel(sizeof(AtomicQueue), alignof(AtomicQueue), label);
    return new (memory) AtomicQueue(dummy, label);
}

void DestroyAtomicQueue(AtomicQueue* queue, MemLabelIdentifier label)
{
    if (queue == nullptr)
        return;
    // In an empty queue the tail is the dummy, the one node the queue still owns.
    FreeWithLabel(queue->GetTail(), queue->GetMemoryLabel());
    PLIMO_DELETE(queue, label);
}
