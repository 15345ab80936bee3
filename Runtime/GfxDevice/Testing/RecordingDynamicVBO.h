#pragma once

#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// A dynamic VBO that keeps every chunk's bytes and every draw with its ranges, so that tests can read
// what callers wrote and what would reach the GPU. Chunks may be ended on job threads.
class RecordingDynamicVBO final : public DynamicVBO
{
public:
    struct Chunk
    {
        DynamicVBOChunkHandle handle;
        DynamicVBOChunkRecord record;
        std::vector<unsigned char> vertices;
        // Indices as drawn: quads already turned into triangles.
        std::vector<uint16_t> indices;
        int ends = 0;
        uint32_t endedVertices = 0;
        uint32_t endedIndices = 0;
        std::thread::id endThread;
    };
    struct Draw
    {
        uint32_t chunkId;
        uint32_t requestedChannels;
        uint32_t availableChannels;
        VertexDeclaration* declaration;
        std::vector<DrawBuffersRange> ranges;
        uint32_t stride;
    };

    DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;

    // Copies, safe while jobs may still end chunks.
    std::vector<Draw> Draws() const;
    // The latest chunk of that number. Its bytes are copied too: not while a job may still write them.
    Chunk ChunkCopy(uint32_t id) const;
    // How often the latest chunk of that number was ended; safe while its job still writes.
    int Ends(uint32_t id) const;
    size_t ChunkCount() const;
    // The vertices of a chunk read as T, as far as the chunk was ended.
    template <class T>
    std::vector<T> Vertices(uint32_t id) const
    {
        const Chunk chunk = ChunkCopy(id);
        const size_t bytes =
            std::min<size_t>(chunk.vertices.size(), size_t(chunk.record.stride) * chunk.endedVertices);
        const T* first = reinterpret_cast<const T*>(chunk.vertices.data());
        return std::vector<T>(first, first + bytes / sizeof(T));
    }

    // When set, requests for vertex memory fail.
    bool refuseMemory = false;

protected:
    void* ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void SubmitChunkRanges(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                           uint32_t availableChannels, VertexDeclaration* declaration,
                           DrawBuffersRange* ranges, int rangeCount, uint32_t stride) override;
    void FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                          uint32_t indexCount) override;

private:
    Chunk* Find(const DynamicVBOChunkHandle& handle);

    mutable std::recursive_mutex m_Mutex;
    std::deque<Chunk> m_Chunks;
    std::vector<Draw> m_Draws;
};
