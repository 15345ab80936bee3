#pragma once

#include "Runtime/Core/Threads/AtomicNode.h"
#include "Runtime/Core/Threads/AtomicStack.h"

#include <cstdint>

// The node a handle points at: scripts keep {node, version} and never own the target, so a node
// outlives its target and a version change makes every older handle stale. The link comes first so
// that the lock-free pool can chain free nodes through it.
struct HandleNode : AtomicNode
{
    uint32_t version;
    void* target;
};

// Nodes of one kind (playables, graphs or outputs) are recycled through a lock-free stack; a recycled
// node keeps its raised version, so handles taken before it was recycled stay stale.
class HandleNodePool
{
public:
    // Pops a node, or makes one at version 10 when none is free.
    HandleNode* Take(void* target);
    // Clears the target, raises the version and keeps the node for reuse.
    void Return(HandleNode* node);
    // Puts count new nodes of that version into the pool (the director's start-up reserve).
    void Reserve(unsigned count, uint32_t version);
    // Frees the nodes the pool holds; nodes still handed out stay with their targets.
    void FreePooled();

private:
    AtomicStack m_Free;
};

HandleNodePool& GetPlayableHandleNodePool();
HandleNodePool& GetGraphHandleNodePool();
HandleNodePool& GetOutputHandleNodePool();

// The three handle shapes, laid out as the managed value types are.
struct PlayableHandle
{
    HandleNode* node;
    uint32_t version;

    bool IsValid() const { return node != nullptr && node->version == version; }
};
struct PlayableGraphHandle
{
    HandleNode* node;
    uint32_t version;

    bool IsValid() const { return node != nullptr && node->version == version; }
};
struct PlayableOutputHandle
{
    HandleNode* node;
    uint32_t version;

    bool IsValid() const { return node != nullptr && node->version == version; }
};

// What a released or never-set handle holds.
constexpr PlayableHandle kNullPlayableHandle = {nullptr, 10};
