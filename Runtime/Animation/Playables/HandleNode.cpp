#include "Runtime/Animation/Playables/HandleNode.h"

#include "Runtime/Core/Memory/MemoryManager.h"

HandleNode* HandleNodePool::Take(void* target)
{
    HandleNode* node = m_Free;
    if (node != nullptr)
        m_Free = node->nextFree;
    else
    {
        node = PLIMO_NEW(HandleNode, kMemDirector);
        node->version = 10;
    }
    node->nextFree = nullptr;
    node->target = target;
    return node;
}

void HandleNodePool::Return(HandleNode* node)
{
    node->target = nullptr;
    ++node->version;
    node->nextFree = m_Free;
    m_Free = node;
}

// The nodes live for the process: handles held by scripts may point at them at any time.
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
