#pragma once

#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Textures/RenderTexture/RenderTextureDesc.h"

#include <cstdint>

class RenderTexture;

// Render textures lent out by description for a few passes and taken back. A returned texture keeps its
// surfaces and is handed out again to a matching request until it has been unused for too many frames.
// Main thread only.
class TemporaryRenderTexturePool
{
public:
    TemporaryRenderTexturePool();
    ~TemporaryRenderTexturePool();
    TemporaryRenderTexturePool(const TemporaryRenderTexturePool&) = delete;
    TemporaryRenderTexturePool& operator=(const TemporaryRenderTexturePool&) = delete;

    // Null when the description cannot be served (the caller reports).
    RenderTexture* GetTemporary(const RenderTextureDesc& desc);
    // Options: bit 0 cube, bit 1 and 2 the pool and depth options, bit 4 random write, bit 5 2D array.
    // Read-write 1 is linear (no sRGB). The low half of antiAliasingAndMemoryless is the sample count,
    // the high half the memoryless mode.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t options,
                                 int readWrite, uint64_t antiAliasingAndMemoryless);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Counts a frame, then destroys free textures older than the given number of frames.
    void Expire(int frames);
    // Destroys every texture, taken or free.
    void Clear();

    int GetFreeCount() const { return m_FreeCount; }
    int GetTakenCount() const { return m_TakenCount; }
    int GetCreatedCount() const { return m_CreatedCount; }
    int GetFrame() const { return m_Frame; }
    // Owned by the render loops.
    bool GetRenderLoopFlag() const { return m_RenderLoopFlag; }
    void SetRenderLoopFlag(bool value) { m_RenderLoopFlag = value; }

    // A pooled texture is being destroyed elsewhere: the pool lets go of it.
    void Forget(RenderTexture& texture);

private:
    // One per pooled texture for as long as the pool holds it, on the free or the taken list; the texture
    // points back at it, so lending and returning need no look-up.
    struct Entry
    {
        Entry* prev;
        Entry* next;
        RenderTexture* texture;
        int32_t frame;
        bool taken;
        RenderTextureDesc desc;
    };
    static void Link(Entry& list, Entry* entry);
    static void Unlink(Entry* entry);
    // Unlinks and frees the entry and detaches its texture, which it gives back.
    RenderTexture* Drop(Entry* entry);
    // Resolves the request in place, then lends a matching free texture or a new one.
    RenderTexture* TakeTemporary(RenderTextureDesc& desc);
    // The oldest free entry that matches.
    Entry* FindMatch(const RenderTextureDesc& desc);

    // Circular lists through their sentinels: free textures oldest first, and the textures lent out.
    Entry m_Free;
    Entry m_Taken;
    int m_FreeCount = 0;
    int m_TakenCount = 0;
    bool m_RenderLoopFlag = false;
    int32_t m_CreatedCount = 0;
    int32_t m_Frame = 0;
    MemoryPool m_EntryPool;
};

// The process's pool, made when the engine starts and destroyed at shutdown; null outside that span.
TemporaryRenderTexturePool* GetTemporaryRenderTexturePool();
void CreateTemporaryRenderTexturePool();
void DestroyTemporaryRenderTexturePool();
// Back to the process's pool; null, or no pool, does nothing.
void ReleaseTemporaryTexture(RenderTexture* texture);

// A temporary texture for each eye, or one for both.
class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;

    void Allocate(const RenderTextureDesc& desc);
    void Release();
    bool IsEmpty() const { return m_First == nullptr; }
    bool IsAllocated() const { return m_Allocated; }
    RenderTexture* GetEye(int eye) const { return m_Second != nullptr && eye != 0 ? m_Second : m_First; }
    // Forgets the textures without giving them back.
    void Reset();

private:
    RenderTexture* m_First = nullptr;
    RenderTexture* m_Second = nullptr;
    bool m_Allocated = false;
};
