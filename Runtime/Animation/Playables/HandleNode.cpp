/*
 * Hands out and recycles the nodes behind script handles: Take fills a node from the pool's stack
 * or a new one, Return empties it and pushes it back, and each kind has its own pool, built on
 * first use.
 */
#include "Runtime/Animation/Playables/HandleNode.h"

#include "Runtime/Core/Memory/MemoryManager.h"

HandleNode* HandleNodePool::Take(void* target)
{
    HandleNode* node = static_cast<HandleNode*>(m_Free.Pop());
    if (node == nullptr)
    {
        node = PLIMO_NEW(HandleNode, kMemDirector);
        node->version = 10;
    }
    node->SetNext(nullptr);
    node->target = target;
    return node;
}

void HandleNodePool::Return(HandleNode* node)
{
    node->target = nullptr;
    // A handle taken as {node, 10} stops matching once the node is at 11. This comes before the
    // push, because another thread may pop the node right after it.
    ++node->version;
    m_Free.Push(node);
}

void HandleNodePool::Reserve(unsigned count, uint32_t version)
{
    for (unsigned i = 0; i < count; ++i)
    {
        HandleNode* node = PLIMO_NEW(HandleNode, kMemDirector);
        node->version = version;
        node->target = nullptr;
        m_Free.Push(node);
    }
}

void HandleNodePool::FreePooled()
{
    while (AtomicNode* node = m_Free.Pop())
        PLIMO_DELETE(static_cast<HandleNode*>(node), kMemDirector);
}

// The pools live for the process: handles held by scripts may point at their nodes at any time.
HandleNodePool& GetPlayableHandleNodePool()
{
    static HandleNodePool pool;
    return pool;
}
HandleNodePool& GetGraphHandleNodePool()
{
    static HandleNodePool pool;
    return pool;
}
HandleNodePool& GetOutputHandleNodePool()
{
    static HandleNodePool pool;
    return pool;
}
