#pragma once

#include <cstdint>

class GfxBuffer;

// What the device hands a buffer-writing job: the mapped ranges (null when a map failed) and their sizes.
struct GeometryJobOutput
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
};

// One job that writes into its owner's buffers; the low 24 bits of the id index the device's table.
struct GeometryJobInstruction
{
    uint32_t jobId = 0;
    GeometryJobOutput* output = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexBytes = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexBytes = 0;
};
// The command stream copies instructions as 48-byte records.
static_assert(sizeof(GeometryJobInstruction) == 48, "geometry job instructions are 48 bytes");

// One job of a dynamic-VBO job group. The caller fills the counts and stride; the device writes the
// destinations, null where the job has nothing of that kind or no chunk memory could be had.
struct GeometryJobData
{
    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexStride = 0;
};

// A dynamic-VBO job block starts with this; the rest of the block is the caller's.
struct GeometryJobBlockHeader
{
    GeometryJobData* jobs;
};
