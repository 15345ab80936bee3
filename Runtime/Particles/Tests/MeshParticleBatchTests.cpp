/*
 * Checks how particles are packed into batches that 16-bit indices can address, how a seed picks a
 * particle's mesh, and how size limits become a line over view depth. The batch tests fill in a
 * table's mesh counts, build it from an array of seeds and read back running totals: entry b holds
 * the particles, vertices and indices reached at the end of batch b. Building again on the same
 * table starts afresh, so one table serves several cases.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Rendering/MeshParticleBatches.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(MeshParticleBatches, BatchesStayBelowTheSixteenBitLimit)
{
    MeshParticleBatchTable table;
    table.meshCount = 1;
    table.meshVertexCount[0] = 40000;
    table.meshIndexCount[0] = 60000;
    const std::vector<uint32_t> seeds(14, 5u);
    {
        LogCapture log;
        // Two particles together would need 80000 vertices, more than 16 bits can index, so each
        // of the three closes a batch of its own.
        BuildMeshParticleBatches(table, seeds.data(), 3);
        ASSERT_EQ(table.boundaryCount, 3);
        EXPECT_EQ(table.boundaryParticle[0], 1);
        EXPECT_EQ(table.boundaryParticle[1], 2);
        EXPECT_EQ(table.boundaryParticle[2], 3);
        EXPECT_EQ(table.boundaryVertex[1], 80000);
        EXPECT_EQ(table.boundaryIndex[2], 180000);
        EXPECT_EQ(table.largestVertexCount, 40000);
        EXPECT_TRUE(log.Entries().empty());
    }

    LogCapture log;
    // 14 * 40000 is 560000 vertices. The table stops at eight batches, and 8 * 65535 is the 524280
    // in the message.
    BuildMeshParticleBatches(table, seeds.data(), 14);
    EXPECT_EQ(table.boundaryCount, 8);
    EXPECT_EQ(table.boundaryParticle[7], 8) << "the particles past the eighth batch are dropped";
    EXPECT_TRUE(log.Contains("Mesh particle system has too many vertices - some particles will be ignored "
                             "(560000 exceeds limit of 524280)"));

    // Small meshes share one batch.
    table.meshVertexCount[0] = 24;
    table.meshIndexCount[0] = 36;
    BuildMeshParticleBatches(table, seeds.data(), 14);
    ASSERT_EQ(table.boundaryCount, 1);
    EXPECT_EQ(table.boundaryVertex[0], 14 * 24);
}

TEST(MeshParticleBatches, SeveralMeshesAreChosenStablyPerParticle)
{
    std::vector<int> counts(3);
    for (uint32_t seed = 0; seed < 3000; ++seed)
    {
        const int mesh = PickMeshParticleMesh(seed, 3);
        ASSERT_GE(mesh, 0);
        ASSERT_LT(mesh, 3);
        EXPECT_EQ(mesh, PickMeshParticleMesh(seed, 3));
        ++counts[size_t(mesh)];
    }
    for (int c : counts)
        EXPECT_GT(c, 800) << "each mesh gets about a third";
    EXPECT_EQ(PickMeshParticleMesh(12345, 1), 0);

    MeshParticleBatchTable table;
    table.meshCount = 2;
    table.meshVertexCount[0] = 10;
    table.meshVertexCount[1] = 100;
    const std::vector<uint32_t> seeds{1, 2, 3, 4, 5, 6};
    BuildMeshParticleBatches(table, seeds.data(), seeds.size());
    // Six particles need at most 600 vertices, so they share batch 0 and its total is the sum over
    // the picked meshes.
    int32_t expected = 0;
    for (uint32_t s : seeds)
        expected += int32_t(table.meshVertexCount[PickMeshParticleMesh(s, 2)]);
    EXPECT_EQ(table.boundaryVertex[0], expected);
    EXPECT_EQ(table.largestVertexCount, 100);
}

TEST(ParticleSizeLimits, PerspectiveOrthographicAndNonFinite)
{
    ParticleRenderData data;
    // The perspective slope is -(limit * 200 / 100), so 0.1 gives -0.2. It is negative because
    // depth is negative in front of the camera.
    SetParticleSizeLimits(data, 0.1f, 0.5f, 200.0f, 100.0f, false);
    EXPECT_FLOAT_EQ(data.minSizeSlope, -0.2f);
    EXPECT_FLOAT_EQ(data.maxSizeSlope, -1.0f);
    EXPECT_EQ(data.minSizeOffset, 0.0f);
    // At view depth -10 the limits are 2 and 10 world units.
    EXPECT_FLOAT_EQ(data.maxSizeOffset + data.maxSizeSlope * -10.0f, 10.0f);

    // Orthographic limits ignore depth: 0.1 * 20 is 2 and 0.5 * 20 is 10, held in the offsets.
    SetParticleSizeLimits(data, 0.1f, 0.5f, 20.0f, 100.0f, true);
    EXPECT_FLOAT_EQ(data.minSizeOffset, 2.0f);
    EXPECT_FLOAT_EQ(data.maxSizeOffset, 10.0f);
    EXPECT_EQ(data.maxSizeSlope, 0.0f);

    // A zero divisor, like the non-finite limits below, falls back to 0 for the minimum and -1 for
    // the maximum.
    SetParticleSizeLimits(data, 0.1f, 0.5f, 200.0f, 0.0f, false);
    EXPECT_EQ(data.minSizeSlope, 0.0f);
    EXPECT_EQ(data.maxSizeSlope, -1.0f);
    SetParticleSizeLimits(data, std::numeric_limits<float>::infinity(), std::nanf(""), 20.0f, 100.0f, true);
    EXPECT_EQ(data.minSizeOffset, 0.0f);
    EXPECT_EQ(data.maxSizeOffset, -1.0f);
}
