#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"

#include <cstdint>

class GfxDevice;
class GfxBuffer;

// The dynamic VBO that places chunks in the device's own buffers. Buffers are made as chunks ask for
// them; until the device can make and map buffers, every chunk request fails and nothing is drawn.
class GenericDynamicVBO final : public DynamicVBO
{
public:
    // Mode 1 sizes each buffer to its chunk; mode 2 shares power-of-two buffers of at least the minimum
    // sizes between the chunks of a frame.
    GenericDynamicVBO(GfxDevice& device, int usageMode, uint32_t minVertexBufferSize,
                      uint32_t minIndexBufferSize);
    ~GenericDynamicVBO() override;

    void ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t actualVertices,
                      uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, uint32_t channelMask, uint32_t stride,
                   VertexDeclaration* declaration, const DrawBuffersRange* ranges, int rangeCount) override;
    // Writing starts again at the front of the first buffer.
    void HandleFrame(uint32_t frameIndex) override;

    GfxDevice& GetDevice() const { return m_Device; }
    int GetUsageMode() const { return m_UsageMode; }
    uint32_t GetMinVertexBufferSize() const { return m_MinVertexBufferSize; }
    uint32_t GetMinIndexBufferSize() const { return m_MinIndexBufferSize; }
    uint32_t GetVertexWriteOffset() const { return m_VertexWriteOffset; }
    uint32_t GetIndexWriteOffset() const { return m_IndexWriteOffset; }
    int64_t GetCurrentVertexBuffer() const { return m_CurrentVertexBuffer; }
    int64_t GetCurrentIndexBuffer() const { return m_CurrentIndexBuffer; }

protected:
    void* AcquireVertexMemory(size_t bytes) override;
    void* AcquireIndexMemory(size_t bytes) override;

private:
    GfxDevice& m_Device;
    int32_t m_UsageMode;
    dynamic_array<GfxBuffer*> m_VertexBuffers;
    dynamic_array<GfxBuffer*> m_IndexBuffers;
    uint32_t m_VertexWriteOffset = 0;
    uint32_t m_IndexWriteOffset = 0;
    // -1 until the first chunk.
    int64_t m_CurrentVertexBuffer = -1;
    int64_t m_CurrentIndexBuffer = -1;
    uint32_t m_MinVertexBufferSize;
    uint32_t m_MinIndexBufferSize;
};
