/*
 * Cuts a run of particle quads into draws small enough for 16-bit indices and fills the index
 * block those draws share.
 */
#include "Runtime/Particles/Rendering/ParticleQuadChunks.h"

#include <algorithm>

size_t SplitParticleQuads(uint32_t quadCount, uint32_t stride, uint32_t vertexByteOffset,
                          uint32_t indexByteOffset, ParticleQuadChunk* out, size_t room)
{
    size_t written = 0;
    uint64_t offset = vertexByteOffset;
    for (uint32_t done = 0; done < quadCount && written < room;)
    {
        const uint32_t quads = std::min(quadCount - done, kMaxParticleQuadsPerDraw);
        out[written++] = {stride, uint32_t(offset), 4 * quads, indexByteOffset, 6 * quads};
        // For 20000 quads of stride 36, the second chunk starts 4 * 16384 * 36 = 2359296 bytes
        // later and holds 3616 quads.
        offset += uint64_t(4) * quads * stride;
        done += quads;
    }
    return written;
}

void WriteParticleQuadIndices(uint16_t* out, uint32_t quadCount)
{
    // Quad 16383 ends at vertex 65535, the largest 16-bit index; one more would wrap to 0.
    quadCount = std::min(quadCount, kMaxParticleQuadsPerDraw);
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        const uint16_t base = uint16_t(4 * q);
        uint16_t* tri = out + 6 * size_t(q);
        tri[0] = base;
        tri[1] = uint16_t(base + 1);
        tri[2] = uint16_t(base + 2);
        tri[3] = base;
        tri[4] = uint16_t(base + 2);
        tri[5] = uint16_t(base + 3);
    }
}
