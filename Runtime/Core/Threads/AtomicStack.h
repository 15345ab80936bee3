#pragma once

#include "Runtime/Core/Threads/AtomicNode.h"

// A lock-free last-in-first-out list of caller-owned nodes. It never allocates or frees nodes; their
// owners recycle them, so a node read by a thread that lost a race is never returned to the system.
class alignas(16) AtomicStack
{
public:
    AtomicStack() : m_Top{nullptr, 0} {}

    bool IsEmpty() const { return m_Top.LoadPointer() == nullptr; }

    void Push(AtomicNode* node) { PushAll(node, node); }
    // Pushes first ... last, already linked, in one step; first ends on top.
    void PushAll(AtomicNode* first, AtomicNode* last)
    {
        for (;;)
        {
            const AtomicTaggedPointer top = m_Top.Load();
            last->SetNext(static_cast<AtomicNode*>(top.pointer));
            if (m_Top.CompareAndSwap(top, first, top.tag + 1))
                return;
        }
    }

    AtomicNode* Pop()
    {
        for (;;)
        {
            const AtomicTaggedPointer top = m_Top.Load();
            AtomicNode* node = static_cast<AtomicNode*>(top.pointer);
            if (node == nullptr)
                return nullptr;
            AtomicNode* next = node->Next();
            if (m_Top.CompareAndSwap(top, next, top.tag + 1))
                return node;
        }
    }

    // Takes the top node and, in the same step, up to maxCount - 1 nodes under it for which
    // sameRun(top, node) holds, stopping at the first that fails. They stay linked, top first; count
    // says how many were taken. The predicate may see nodes another thread is changing: what it reads
    // counts only when the swap succeeds, which proves the nodes were untouched.
    template <typename SameRun>
    AtomicNode* PopRun(unsigned maxCount, SameRun sameRun, unsigned& count)
    {
        for (;;)
        {
            const AtomicTaggedPointer top = m_Top.Load();
            AtomicNode* first = static_cast<AtomicNode*>(top.pointer);
            if (first == nullptr)
            {
                count = 0;
                return nullptr;
            }
            unsigned taken = 1;
            AtomicNode* rest = first->Next();
            while (taken < maxCount && rest != nullptr && sameRun(first, rest))
            {
                rest = rest->Next();
                ++taken;
            }
            if (m_Top.CompareAndSwap(top, rest, top.tag + 1))
            {
                count = taken;
                return first;
            }
        }
    }

    // Takes the whole list, linked through the nodes' links.
    AtomicNode* PopAll()
    {
        for (;;)
        {
            const AtomicTaggedPointer top = m_Top.Load();
            if (top.pointer == nullptr)
                return nullptr;
            if (m_Top.CompareAndSwap(top, nullptr, top.tag + 1))
                return static_cast<AtomicNode*>(top.pointer);
        }
    }

    uint64_t GetTag() const { return m_Top.LoadTag(); }

private:
    AtomicTaggedPointer m_Top;
};

// Stacks live with the thread label; nodes still on a destroyed stack belong to their owner.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
