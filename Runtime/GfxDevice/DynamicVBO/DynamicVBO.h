#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

// A caller's sub-range of a chunk: baseVertex is the base vertex of an indexed chunk or the first vertex
// of a non-indexed one; firstIndexByte is a byte offset into the chunk's indices.
struct DynamicVBODrawRange
{
    uint32_t stride;
    uint32_t baseVertex;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
};

// What a dynamic VBO keeps about one chunk between its begin, end and submission.
struct DynamicVBOChunkRecord
{
    bool hasIndices = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
};

// The device's streaming vertex and index memory for geometry rebuilt every frame: a caller begins a
// chunk, writes into it, ends it with what it really wrote and submits it, all in one frame. A handle is
// good for the frame it was stamped in; the next begin renews a stale one.
class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Vertex memory of stride x vertexCount bytes and room for indexCount 16-bit indices. Quads on a
    // device without them are written into scratch indices and become triangles at the end. False, with
    // null pointers and the chunk finished empty, when the memory cannot be had.
    virtual bool BeginChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                    DynamicVBOChunkHandle* handle);
    virtual void EndChunk(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount);
    // Without ranges the whole chunk is drawn; a chunk with nothing in it is not.
    virtual void SubmitChunk(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                             uint32_t availableChannels, VertexDeclaration* declaration,
                             const DynamicVBODrawRange* ranges, int rangeCount);
    // The device's start of a frame, given the frame that ended.
    virtual void StartFrame(uint32_t frame);
    virtual DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle& handle, bool create) = 0;

    bool IsHandleValid(const DynamicVBOChunkHandle& handle) const;
    DynamicVBOChunkHandle NewChunkHandle();
    bool GetLastRequestSucceeded() const { return m_LastRequestSucceeded; }
    // The device whose geometry jobs may be filling a chunk: it finishes them before a chunk is handed
    // out or drawn.
    void SetOwnerDevice(GfxDevice* device) { m_OwnerDevice = device; }
    bool UsesThreadedCounters() const { return m_UsesThreadedCounters; }

    // The main frame step: chunk numbers restart and the frame number moves on; gives the previous one.
    static uint32_t AdvanceFrame();

protected:
    virtual void* ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) = 0;
    virtual void* ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) = 0;
    virtual void SubmitChunkRanges(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                                   uint32_t availableChannels, VertexDeclaration* declaration,
                                   DrawBuffersRange* ranges, int rangeCount, uint32_t stride) = 0;
    virtual void FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                                  uint32_t indexCount) = 0;

    void CompleteGeometryJobChunk();

    dynamic_array<uint16_t> m_QuadScratch;
    GfxDevice* m_OwnerDevice = nullptr;
    bool m_LastRequestSucceeded;
    bool m_UsesThreadedCounters;
};

// Quads (a, b, c, d) to triangles (a, b, c, a, c, d); without source indices quad k is 4k .. 4k + 3. The
// count is rounded down to whole quads.
void ConvertQuadsToTriangles(uint16_t* destination, const uint16_t* source, uint32_t count);
