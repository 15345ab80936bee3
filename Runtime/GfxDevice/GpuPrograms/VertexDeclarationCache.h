#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstring>
#include <map>

// The back end's object telling the GPU how a draw's vertex channels lie in its streams.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
};

// One declaration per distinct channel layout, made once and kept for the device's life. The lookup is on
// every draw's path and runs on any recording thread: layouts published at the last merge are found
// without a lock; newer ones are made and found under the mutex. Merging and clearing change the
// published map and so must run while no thread looks up (the client's frame end, device shutdown).
class VertexDeclarationCache
{
public:
    VertexDeclarationCache() = default;
    // Frees the maps without releasing declarations: derived caches call Clear first.
    virtual ~VertexDeclarationCache() = default;

    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout);
    void MergePending();
    // Merges, then releases every declaration once, in key order.
    void Clear();

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) = 0;
    virtual void ReleaseVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
        {
            return std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) < 0;
        }
    };
    typedef std::map<VertexChannelsInfo, VertexDeclaration*, LayoutLess,
                     stl_allocator<std::pair<const VertexChannelsInfo, VertexDeclaration*>, kMemVertexData, 16>>
        DeclarationMap;

    DeclarationMap m_Published;
    DeclarationMap m_Pending;
    Mutex m_Mutex;
};
