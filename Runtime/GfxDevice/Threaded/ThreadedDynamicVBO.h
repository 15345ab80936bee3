#pragma once

#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"

class GfxDeviceClient;

// The main thread's dynamic VBO behind a threaded client: chunks are written into main-thread staging
// memory, their bytes travel through the command stream when the chunk is ended, and the render thread
// copies them into a chunk of the real device's dynamic VBO, sized by what was written, and draws it
// there. When the client runs direct every operation goes to the real device's dynamic VBO at once.
class ThreadedDynamicVBO final : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    bool BeginChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                    DynamicVBOChunkHandle* handle) override;
    void EndChunk(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;
    void SubmitChunk(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                     uint32_t availableChannels, VertexDeclaration* declaration,
                     const DynamicVBODrawRange* ranges, int rangeCount) override;
    // Chunks keep no record here: the render thread's dynamic VBO has them.
    DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle&, bool) override { return nullptr; }

    bool IsChunkLocked() const { return m_ChunkLocked; }
    size_t GetVertexStagingSize() const { return m_VertexStaging.size(); }
    size_t GetIndexStagingSize() const { return m_IndexStaging.size(); }

protected:
    void* ReserveVertexMemory(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void* ReserveIndexMemory(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void SubmitChunkRanges(const DynamicVBOChunkHandle&, uint32_t, uint32_t, VertexDeclaration*,
                           DrawBuffersRange*, int, uint32_t) override
    {
    }
    void FinishChunkWrite(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    // The real device's dynamic VBO when the client runs direct, else null.
    DynamicVBO* DirectVBO() const;
    void FreeStaging();

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t, 32> m_VertexStaging;
    dynamic_array<uint16_t, 32> m_IndexStaging;
    uint32_t m_ActualVertices = 0;
    uint32_t m_ActualIndices = 0;
    uint32_t m_Stride = 0;
    uint32_t m_Topology = 0;
    bool m_ChunkLocked = false;
};
