#include "Runtime/SceneGraph/DelayedCalls/DelayedCallList.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <new>

DelayedCallList::DelayedCallList() : m_Count(0), m_Height(1), m_RandomState(0x9e3779b9u), m_Spare(nullptr)
{
    new (m_HeadStorage) DelayedCallNode();
    Head()->height = kMaxHeight;
    ResetHead();
}

DelayedCallList::~DelayedCallList()
{
    FreeDetached(DetachAll());
    if (m_Spare != nullptr)
        FreeNode(m_Spare);
}

void DelayedCallList::ResetHead()
{
    DelayedCallLink* links = Head()->Links();
    for (uint32_t level = 0; level < kMaxHeight; ++level)
        links[level].next = links[level].prev = Head();
    m_Count = 0;
}

uint32_t DelayedCallList::NextHeight()
{
    // One more level with a chance of one in four: a level holds about a quarter of the one below.
    uint32_t x = m_RandomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_RandomState = x;
    uint32_t height = 1;
    while ((x & 3u) == 0 && height < kMaxHeight)
    {
        ++height;
        x >>= 2;
    }
    return height;
}

DelayedCallNode* DelayedCallList::NewNode()
{
    const uint32_t height = NextHeight();
    void* memory = AllocateWithLabel(sizeof(DelayedCallNode) + height * sizeof(DelayedCallLink),
                                     alignof(DelayedCallNode), kMemNewDelete);
    DelayedCallNode* node = new (memory) DelayedCallNode();
    node->height = height;
    if (height > m_Height)
        m_Height = height;
    return node;
}

void DelayedCallList::FreeNode(DelayedCallNode* node)
{
    node->~DelayedCallNode();
    FreeWithLabel(node, kMemNewDelete);
}

void DelayedCallList::LinkBefore(DelayedCallNode* node)
{
    DelayedCallNode* head = Head();
    const uint32_t height = node->height;
    NoteLinked();

    // After the last node due at or before it, found level by level from the top.
    const double due = node->entry.dueTime;
    DelayedCallNode* before = head;
    for (uint32_t level = m_Height; level-- > 0;)
    {
        for (;;)
        {
            DelayedCallNode* next = before->Links()[level].next;
            if (next == head || next->entry.dueTime > due)
                break;
            before = next;
        }
        if (level < height)
            SpliceAt(node, level, before, before->Links()[level].next);
    }
}

DelayedCallNode* DelayedCallList::DetachAll()
{
    // The last node still points at the sentinel, which ends the walk over the chain.
    DelayedCallNode* first = Begin();
    ResetHead();
    return first;
}

void DelayedCallList::FreeDetached(DelayedCallNode* first)
{
    while (first != End())
    {
        DelayedCallNode* next = first->Links()[0].next;
        Free(first);
        first = next;
    }
}
