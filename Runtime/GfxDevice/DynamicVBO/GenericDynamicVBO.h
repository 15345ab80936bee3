#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"

#include <cstdint>

class GfxDevice;
class GfxBuffer;

// The dynamic VBO that places chunks in device buffers, mapped for writing and drawn from where they lie.
class GenericDynamicVBO final : public DynamicVBO
{
public:
    // Usage mode 2 shares power-of-two buffers of at least the minimum sizes between a frame's chunks;
    // the other modes give each chunk the next buffer from its start.
    GenericDynamicVBO(GfxDevice& device, int usageMode, uint32_t minVertexBufferSize,
                      uint32_t minIndexBufferSize);
    ~GenericDynamicVBO() override;

    void StartFrame(uint32_t frame) override;
    DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;

    GfxDevice& GetDevice() const { return m_Device; }
    int GetUsageMode() const { return m_UsageMode; }
    uint32_t GetMinVertexBufferSize() const { return m_MinVertexBufferSize; }
    uint32_t GetMinIndexBufferSize() const { return m_MinIndexBufferSize; }
    uint32_t GetVertexWriteOffset() const { return m_VertexWriteOffset; }
    uint32_t GetIndexWriteOffset() const { return m_IndexWriteOffset; }
    int64_t GetCurrentVertexBuffer() const { return m_CurrentVertexBuffer; }
    int64_t GetCurrentIndexBuffer() const { return m_CurrentIndexBuffer; }
    size_t GetVertexBufferCount() const { return m_VertexBuffers.size(); }
    size_t GetIndexBufferCount() const { return m_IndexBuffers.size(); }

protected:
    void* ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void SubmitChunkRanges(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                           uint32_t availableChannels, VertexDeclaration* declaration, DrawBuffersRange* ranges,
                           int rangeCount, uint32_t stride) override;
    void FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;

private:
    struct BufferList
    {
        dynamic_array<GfxBuffer*>& buffers;
        uint32_t& writeOffset;
        int64_t& current;
        uint32_t minimumSize;
        GfxBufferTarget target;
    };
    void* Reserve(size_t bytes, DynamicVBOChunkRecord* record, BufferList list, GfxBuffer** recordBuffer);
    bool EnsureBuffer(size_t index, size_t size, GfxBufferTarget target, dynamic_array<GfxBuffer*>& list);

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
    // Chunk records of the main counters' two frame parities, and of the threaded counters.
    dynamic_array<DynamicVBOChunkRecord> m_Records[3];
};
