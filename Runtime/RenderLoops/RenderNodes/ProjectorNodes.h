#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class RenderNodePayloadBuffer;
struct RenderNodeQueue;

// A projector as camera renders see it: after a queue's renderer nodes, it may append one callback node
// drawn at its render-queue key. Returns 1 when it wrote the node at nodeIndex, else 0.
class ProjectorCallbackNode
{
public:
    virtual int AddCallbackNode(int32_t key, uint32_t nodeIndex, RenderNodeQueue& queue,
                                RenderNodePayloadBuffer& payload) = 0;

protected:
    ~ProjectorCallbackNode() = default;
};

// The active projectors of the camera renders by key, in ascending key order. Main thread.
class ProjectorNodeRegistry
{
public:
    struct Entry
    {
        int32_t key;
        ProjectorCallbackNode* projector;
    };

    ProjectorNodeRegistry() : m_Entries(kMemRenderer) {}
    // A key already there is replaced.
    void Add(int32_t key, ProjectorCallbackNode& projector);
    void Remove(int32_t key);
    const dynamic_array<Entry>& GetEntries() const { return m_Entries; }
    uint32_t GetCount() const { return uint32_t(m_Entries.size()); }
    void Clear() { m_Entries.clear_dealloc(); }

private:
    dynamic_array<Entry> m_Entries;
};

ProjectorNodeRegistry& GetProjectorNodeRegistry();
