#include "Runtime/SceneGraph/Behaviours/BehaviourManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

namespace
{
BehaviourListNode* NewListHead()
{
    BehaviourListNode* head = PLIMO_NEW(BehaviourListNode, kMemNewDelete);
    head->previous = head->next = head;
    return head;
}

bool IsEmpty(const BehaviourListNode* head)
{
    return head->next == head;
}

void PushBack(BehaviourListNode* head, BehaviourListNode* node)
{
    node->previous = head->previous;
    node->next = head;
    head->previous->next = node;
    head->previous = node;
}

// Moves every node of from to the end of to, keeping their order.
void SpliceAll(BehaviourListNode* to, BehaviourListNode* from)
{
    if (IsEmpty(from))
        return;
    BehaviourListNode* first = from->next;
    BehaviourListNode* last = from->previous;
    first->previous = to->previous;
    to->previous->next = first;
    last->next = to;
    to->previous = last;
    from->previous = from->next = from;
}
} // namespace

BaseBehaviourManager::BaseBehaviourManager() = default;

BaseBehaviourManager::~BaseBehaviourManager()
{
    // The behaviours' nodes are theirs; only the heads go.
    for (auto& entry : m_Buckets)
    {
        PLIMO_DELETE(entry.second.active, kMemNewDelete);
        PLIMO_DELETE(entry.second.pending, kMemNewDelete);
    }
}

void BaseBehaviourManager::Enlist(BehaviourListNode* node, int32_t executionOrder)
{
    auto it = m_Buckets.find(executionOrder);
    if (it == m_Buckets.end())
        it = m_Buckets.emplace(executionOrder, Bucket{NewListHead(), NewListHead()}).first;
    node->RemoveFromList();
    PushBack(it->second.pending, node);
}

void BaseBehaviourManager::MergePending()
{
    for (auto& entry : m_Buckets)
        SpliceAll(entry.second.active, entry.second.pending);
}

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::CommonUpdate()
{
    MergePending();
    // Map iterators survive insertions, so buckets made by callbacks are reached when their key is later.
    for (auto it = m_Buckets.begin(); it != m_Buckets.end(); ++it)
    {
        BehaviourListNode* active = it->second.active;
        if (IsEmpty(active))
            continue;
        // Nodes wait in a local list and go back to the active list one by one as they are called, so a
        // behaviour unregistered before its turn has already left and is not called.
        BehaviourListNode waiting;
        waiting.previous = waiting.next = &waiting;
        SpliceAll(&waiting, active);
        while (!IsEmpty(&waiting))
        {
            BehaviourListNode* node = waiting.next;
            node->RemoveFromList();
            PushBack(active, node);
            // Behaviours lie apart in memory and each call reads its object's first lines: the ones two
            // ahead are fetched while this one runs (their node came in the step before), and the node
            // after them is on its way.
            const BehaviourListNode* ahead = waiting.next->next;
            if (waiting.next != &waiting && ahead != &waiting)
            {
                const char* owner = reinterpret_cast<const char*>(ahead->owner);
                __builtin_prefetch(owner);
                __builtin_prefetch(owner + 64);
                __builtin_prefetch(ahead->next);
            }
            (node->owner->*Operation)();
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}

void FixedBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::FixedUpdate>();
}

void LateBehaviourManager::Update()
{
    CommonUpdate<&Behaviour::LateUpdate>();
}

void UpdateManager::Update()
{
    CommonUpdate<&Behaviour::Update>();
}
