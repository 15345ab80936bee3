#pragma once

#include <cstdint>

// The node a handle points at: scripts keep {node, version} and never own the target, so a node
// outlives its target and a version change makes every older handle stale.
struct HandleNode
{
    HandleNode* nextFree;
    uint32_t version;
    void* target;
};

// Nodes of one kind (playables, graphs or outputs) are recycled; a recycled node keeps its raised
// version. Main thread only.
class HandleNodePool
{
public:
    // Pops a node, or makes one at version 10 when none is free.
    HandleNode* Take(void* target);
    // Clears the target, raises the version and keeps the node for reuse.
    void Return(HandleNode* node);

private:
    HandleNode* m_Free = nullptr;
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
