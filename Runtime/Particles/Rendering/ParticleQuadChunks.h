#pragma once

#include <cstddef>
#include <cstdint>

// Billboards are drawn from one shared block of quad indices, so one draw covers at most this many quads.
constexpr uint32_t kMaxParticleQuadsPerDraw = 16384;

struct ParticleQuadChunk
{
    uint32_t stride;
    uint32_t vertexByteOffset;
    uint32_t vertexCount;
    uint32_t indexByteOffset;
    uint32_t indexCount;
};

// Splits one renderer's quads into draws of at most kMaxParticleQuadsPerDraw quads, each starting where
// the last one's vertices end and all reading the shared indices. Returns the chunks written (at most
// room).
size_t SplitParticleQuads(uint32_t quadCount, uint32_t stride, uint32_t vertexByteOffset,
                          uint32_t indexByteOffset, ParticleQuadChunk* out, size_t room);

// Triangles (0, 1, 2) and (0, 2, 3) of every quad, six indices each.
void WriteParticleQuadIndices(uint16_t* out, uint32_t quadCount);
