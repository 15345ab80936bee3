#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"

#include "Runtime/Core/Threads/Thread.h"

#include <atomic>

namespace
{
// Buffers made off the main thread carry the render thread's counter and stamps with this bit.
const uint32_t kOffMainThreadStamp = 0x80000000u;
const uint32_t kInvalidChunkId = 0xFFFFFFFFu;

std::atomic<uint32_t> s_MainThreadChunkId{0};
std::atomic<uint32_t> s_RenderThreadChunkId{0};
uint32_t s_FrameCounter = 0;
} // namespace

DynamicVBO::DynamicVBO()
    : m_Scratch(kMemTempAlloc), m_ChunkLocked(false),
      m_CreatedOffMainThread(!Thread::CurrentThreadIsMainThread()), m_Stamp(0)
{
}

DynamicVBO::~DynamicVBO() = default;

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType,
                          DynamicVBOChunkHandle* handle)
{
    if (!IsHandleValid(*handle))
        *handle = GetChunkHandle();
    handle->vertexData = vertexCount != 0 ? AcquireVertexMemory(size_t(stride) * vertexCount) : nullptr;
    handle->indexData = indexCount != 0 ? AcquireIndexMemory(size_t(indexCount) * 2) : nullptr;
    const bool ok = (vertexCount == 0 || handle->vertexData != nullptr) &&
                    (indexCount == 0 || handle->indexData != nullptr);
    if (!ok)
    {
        handle->vertexData = nullptr;
        handle->indexData = nullptr;
    }
    m_ChunkLocked = ok;
    return ok;
}

void DynamicVBO::HandleFrame(uint32_t frameIndex)
{
    if (m_CreatedOffMainThread)
        s_RenderThreadChunkId.store(0, std::memory_order_relaxed);
    m_Stamp = frameIndex + 1;
}

DynamicVBOChunkHandle DynamicVBO::GetChunkHandle()
{
    DynamicVBOChunkHandle handle;
    std::atomic<uint32_t>& counter = m_CreatedOffMainThread ? s_RenderThreadChunkId : s_MainThreadChunkId;
    handle.id = counter.fetch_add(1, std::memory_order_relaxed);
    handle.stamp =
        m_CreatedOffMainThread ? (m_Stamp | kOffMainThreadStamp) : (m_Stamp & ~kOffMainThreadStamp);
    return handle;
}

bool DynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& handle) const
{
    return handle.id != kInvalidChunkId &&
           (handle.stamp & ~kOffMainThreadStamp) == (m_Stamp & ~kOffMainThreadStamp);
}

uint32_t AdvanceDynamicVBOFrameCounter()
{
    return s_FrameCounter++;
}
