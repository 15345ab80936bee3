#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class DynamicVBO;

// The device's record of geometry jobs in flight: buffers mapped for jobs, by job index, and the one
// dynamic-VBO chunk that jobs may still be filling.
struct GeometryJobTable
{
    struct Entry
    {
        GfxBuffer* vertexBuffer;
        GfxBuffer* indexBuffer;
        uint32_t vertexBytes;
        uint32_t indexBytes;
        JobDoneFence fence;
        // The job the entry holds until it is synced; 0 once synced.
        uint32_t jobId;
    };

    // The chunk is pending while sequence differs from syncedSequence.
    struct PendingChunk
    {
        DynamicVBOChunkHandle chunk;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        JobDoneFence fence;
        // With graphics jobs a follow-up job ends the chunk; this is its fence.
        JobDoneFence releaseFence;
        DynamicVBO* vbo = nullptr;
        uint32_t sequence = 0;
        uint32_t syncedSequence = 0;
    };

    enum
    {
        kInitialEntries = 128
    };

    explicit GeometryJobTable(MemLabelIdentifier label) : entries(label) {}

    dynamic_array<Entry> entries;
    Mutex mutex;
    PendingChunk pending;
};
