/*
 * Hands out vertex declaration handles that need no device, and finds the real declaration when a
 * handle is first resolved. The cache behind them is one static object counted by Acquire and
 * Release; neither takes a lock.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Clients come and go on the main thread only.
ThreadedVertexDeclarationCache* s_SharedDeclarationCache = nullptr;
} // namespace

VertexDeclaration* ResolveThreadedVertexDeclaration(GfxDevice& device, VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return nullptr;
    ThreadedVertexDeclaration* threaded = static_cast<ThreadedVertexDeclaration*>(declaration);
    // A lookup that gives null is not remembered, so the next use asks the device again.
    if (threaded->real == nullptr)
        threaded->real = device.GetVertexDeclaration(threaded->layout);
    return threaded->real;
}

ThreadedVertexDeclarationCache::~ThreadedVertexDeclarationCache()
{
    // Cleared here because a base destructor could no longer dispatch to this class's
    // ReleaseVertexDeclaration.
    Clear();
}

ThreadedVertexDeclarationCache& ThreadedVertexDeclarationCache::Acquire()
{
    if (s_SharedDeclarationCache == nullptr)
        s_SharedDeclarationCache = new (kMemGfxDevice, alignof(ThreadedVertexDeclarationCache), __FILE__,
                                        __LINE__) ThreadedVertexDeclarationCache();
    // The count starts at 0, so the first Acquire brings it to 1.
    ++s_SharedDeclarationCache->m_ReferenceCount;
    return *s_SharedDeclarationCache;
}

void ThreadedVertexDeclarationCache::Release()
{
    ThreadedVertexDeclarationCache* cache = s_SharedDeclarationCache;
    if (cache == nullptr)
        return;
    // Runs at every release, not just the last one.
    cache->MergePending();
    if (--cache->m_ReferenceCount > 0)
        return;
    // Reset before the delete, so Get gives null and a later Acquire builds a new cache.
    s_SharedDeclarationCache = nullptr;
    PLIMO_DELETE(cache, kMemGfxDevice);
}

ThreadedVertexDeclarationCache* ThreadedVertexDeclarationCache::Get()
{
    return s_SharedDeclarationCache;
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return new (kMemGfxThread, 16, __FILE__, __LINE__) ThreadedVertexDeclaration(layout);
}

void ThreadedVertexDeclarationCache::ReleaseVertexDeclaration(VertexDeclaration* declaration)
{
    // The real declaration belongs to the real device's own cache.
    PLIMO_DELETE(static_cast<ThreadedVertexDeclaration*>(declaration), kMemGfxThread);
}
