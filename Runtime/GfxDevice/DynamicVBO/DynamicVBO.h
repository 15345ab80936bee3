#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// The device's streaming vertex and index buffer: callers take a chunk for one draw, fill it, release it
// with what they really wrote and draw it. A chunk handle is good for the frame it was stamped in.
class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Vertex memory of stride x vertexCount bytes and 2 x indexCount bytes of indices; a handle stamped
    // for another frame is re-stamped first. False, with null pointers, when the buffer has no room.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                          GfxPrimitiveType topology, DynamicVBOChunkHandle* handle);
    virtual void ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t actualVertices,
                              uint32_t actualIndices) = 0;
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, uint32_t channelMask, uint32_t stride,
                           VertexDeclaration* declaration, const DrawBuffersRange* ranges,
                           int rangeCount) = 0;
    // Start of a frame's use: chunks from here on carry frameIndex + 1.
    virtual void HandleFrame(uint32_t frameIndex);

    DynamicVBOChunkHandle GetChunkHandle();
    bool IsHandleValid(const DynamicVBOChunkHandle& handle) const;
    bool IsChunkLocked() const { return m_ChunkLocked; }
    bool IsCreatedOffMainThread() const { return m_CreatedOffMainThread; }

protected:
    // The concrete buffer's memory for one chunk; null when it has none.
    virtual void* AcquireVertexMemory(size_t bytes) = 0;
    virtual void* AcquireIndexMemory(size_t bytes) = 0;

    dynamic_array<uint8_t> m_Scratch;
    bool m_ChunkLocked;
    bool m_CreatedOffMainThread;
    uint32_t m_Stamp;
};

// The frame counter of the dynamic VBOs; the device step advances it once a frame and answers the value
// the frame uses.
uint32_t AdvanceDynamicVBOFrameCounter();
