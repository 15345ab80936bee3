#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuPrograms/VertexDeclarationCache.h"

#include <cstdint>

class GfxDevice;

// Handles the main thread hands out at once while the real object is made later on the render thread:
// the handle's address travels in the stream, the render thread stores the real object into it when
// it runs the create command, and later commands read it back. Only the render thread writes or reads
// the real members (the stream orders creation before use), and it frees each handle when it runs the
// handle's delete command, so no command still queued can see a freed handle.

class ThreadedBuffer final : public GfxBuffer
{
public:
    explicit ThreadedBuffer(const GfxBufferDesc& desc) : GfxBuffer(desc) {}

    void* stagingData = nullptr;
    uint64_t stagingOffset = 0;
    uint64_t stagingSize = 0;
    GfxBuffer* real = nullptr;
};

// The pose buffer of GPU skinning; the bone count is set on the main thread before each update.
struct ThreadedGPUSkinPoseBuffer
{
    uint32_t GetBoneCount() const { return boneCount; }

    uint32_t boneCount = 0;
    GPUSkinPoseBuffer* real = nullptr;
};

// A declaration made without the device; the render thread looks the real one up on first use.
class ThreadedVertexDeclaration final : public VertexDeclaration
{
public:
    explicit ThreadedVertexDeclaration(const VertexChannelsInfo& channels) : layout(channels) {}

    VertexDeclaration* real = nullptr;
    VertexChannelsInfo layout;
};

// The render thread's declaration for a threaded one (or null), looked up once and kept in the handle.
VertexDeclaration* ResolveThreadedVertexDeclaration(GfxDevice& device, VertexDeclaration* declaration);

// One cache serves every client of the process; each client holds a reference and the last one
// destroys it.
class ThreadedVertexDeclarationCache final : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override;

    // The process's cache, made on the first call; each call adds a reference.
    static ThreadedVertexDeclarationCache& Acquire();
    // Merges what is pending and drops one reference; the last one destroys the cache.
    static void Release();
    // The process's cache, or null when no client holds it.
    static ThreadedVertexDeclarationCache* Get();
    int32_t GetReferenceCount() const { return m_ReferenceCount; }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void ReleaseVertexDeclaration(VertexDeclaration* declaration) override;

private:
    ThreadedVertexDeclarationCache() = default;

    int32_t m_ReferenceCount = 0;
};

// A render-surface record of the main thread: the common description first, then the render thread's
// record, which the description is copied into where the commands say so.
struct ThreadedRenderSurface
{
    RenderSurfaceBase description{};
    RenderSurfaceBase* real = nullptr;
    // Kept for the owner of a proxy record.
    int32_t value = 0;
    // Statistics of render-target use: 0 none, 1 cleared, 2 drawn into, 3 left while marked.
    int32_t usageMark = 0;
};
static_assert(sizeof(RenderSurfaceBase) == 32, "the description copied over the real record is 32 bytes");

// The client's record behind a surface the client handed out.
inline ThreadedRenderSurface* SurfaceRecord(RenderSurfaceBase* surface)
{
    return reinterpret_cast<ThreadedRenderSurface*>(surface);
}

inline ThreadedBuffer* BufferHandle(GfxBuffer* buffer)
{
    return static_cast<ThreadedBuffer*>(buffer);
}

// The render thread's record behind a surface handle of the stream; null for a null handle.
inline RenderSurfaceBase* RealRenderSurface(RenderSurfaceBase* handle)
{
    return handle != nullptr ? reinterpret_cast<ThreadedRenderSurface*>(handle)->real : nullptr;
}

// Compute objects: a constant buffer made for its size, and the cell holding a program.
struct ThreadedComputeConstantBuffer
{
    ConstantBufferHandle real;
    int32_t size = 0;
};

struct ThreadedComputeProgram
{
    ComputeProgramHandle program;
};

// A state object of the main thread's maps: the description, then the device's object for it.
template <typename Description, typename DeviceState>
struct ThreadedStateRecord
{
    Description description;
    const DeviceState* deviceState = nullptr;
};
