/*
 * Checks how a run of particle quads is cut into draws that share one block of 16-bit indices, and
 * the pattern written into that block.
 */
#include "Runtime/Particles/Rendering/ParticleQuadChunks.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ParticleQuadChunks, DrawsSplitAtTheSharedIndexBlock)
{
    ParticleQuadChunk chunks[4];
    // A block covers 16384 quads, as 4 * 16384 = 65536 vertices is all a 16-bit index can address,
    // so 20000 splits into 16384 and 3616.
    ASSERT_EQ(SplitParticleQuads(20000, 36, 1000, 64, chunks, 4), 2u);
    EXPECT_EQ(chunks[0].vertexCount, 4u * 16384);
    EXPECT_EQ(chunks[0].indexCount, 6u * 16384);
    EXPECT_EQ(chunks[0].vertexByteOffset, 1000u);
    EXPECT_EQ(chunks[1].vertexCount, 4u * 3616);
    EXPECT_EQ(chunks[1].indexCount, 6u * 3616);
    EXPECT_EQ(chunks[1].vertexByteOffset, 1000u + 4u * 16384 * 36);
    EXPECT_EQ(chunks[1].indexByteOffset, 64u) << "every draw reads the same indices";
    EXPECT_EQ(SplitParticleQuads(16384, 36, 0, 0, chunks, 4), 1u);
    EXPECT_EQ(SplitParticleQuads(0, 36, 0, 0, chunks, 4), 0u);
    EXPECT_EQ(SplitParticleQuads(40000, 36, 0, 0, chunks, 2), 2u) << "no more than the room";

    // The extra last element is a sentinel that shows a write past the third quad.
    std::vector<uint16_t> indices(6 * 3 + 1, 0xFFFF);
    WriteParticleQuadIndices(indices.data(), 3);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 12, indices.end()),
              (std::vector<uint16_t>{8, 9, 10, 8, 10, 11, 0xFFFF}));
    EXPECT_EQ(indices[5], 3);
}
