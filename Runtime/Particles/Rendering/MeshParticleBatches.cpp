/*
 * Cuts a run of mesh particles into index batches and decides, from seed alone, which mesh each
 * one draws. The builder adds up the picked meshes' sizes and records a running total at each cut,
 * so the geometry writer has to repeat the same pick to stay in step with those totals.
 */
#include "Runtime/Particles/Rendering/MeshParticleBatches.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"

namespace
{
constexpr uint32_t kMeshChoiceSalt = 0xBC524E5Fu;
}

int PickMeshParticleMesh(uint32_t particleSeed, int meshCount)
{
    if (meshCount <= 1)
        return 0;
    const float r = ModuleRandom01(particleSeed, kMeshChoiceSalt);
    const float n = float(meshCount);
    // Both ends of a share are closed and the first match wins, so a draw on a border goes to the
    // lower mesh: with four meshes, r = 0.5 gives mesh 1, not 2.
    for (int mesh = 0; mesh < meshCount; ++mesh)
    {
        if (float(mesh) / n <= r && r <= float(mesh + 1) / n)
            return mesh;
    }
    return 0;
}

void BuildMeshParticleBatches(MeshParticleBatchTable& table, const uint32_t* particleSeeds,
                              size_t particleCount)
{
    table.boundaryCount = 0;
    table.largestVertexCount = 0;
    for (int m = 0; m < table.meshCount; ++m)
    {
        if (int32_t(table.meshVertexCount[m]) > table.largestVertexCount)
            table.largestVertexCount = int32_t(table.meshVertexCount[m]);
    }
    // Without meshes the table keeps zero boundaries, which WriteMeshParticles takes as nothing to
    // draw.
    if (table.meshCount == 0)
        return;
    uint64_t vertices = 0, indices = 0, batchVertices = 0;
    for (size_t p = 0; p < particleCount; ++p)
    {
        const int mesh = PickMeshParticleMesh(particleSeeds[p], table.meshCount);
        // The particle is tested before it is added, so it opens the next batch when it doesn't
        // fit. With a 24-vertex mesh, 2730 particles make 65520 vertices and the next would make
        // 65544, so the cut falls at particle 2730.
        const uint32_t meshVertices = table.meshVertexCount[mesh];
        // A batch holds at least one particle, so an oversized mesh cannot record empty batches.
        if (batchVertices != 0 && batchVertices + meshVertices >= MeshParticleBatchTable::kBatchVertexLimit)
        {
            const int b = table.boundaryCount++;
            table.boundaryParticle[b] = int32_t(p);
            table.boundaryVertex[b] = int32_t(vertices);
            table.boundaryIndex[b] = int32_t(indices);
            if (table.boundaryCount == MeshParticleBatchTable::kMaxBatches)
            {
                LogReport(
                    kLogModeWarning, 0,
                    "Mesh particle system has too many vertices - some particles will be ignored (%zu "
                    "exceeds "
                    "limit of %d)",
                    particleCount * size_t(table.meshVertexCount[0]),
                    int(MeshParticleBatchTable::kMaxBatches * MeshParticleBatchTable::kBatchVertexLimit));
                return;
            }
            batchVertices = 0;
        }
        batchVertices += meshVertices;
        vertices += meshVertices;
        indices += table.meshIndexCount[mesh];
    }
    // The loop records a boundary where a new batch begins, so the last batch is closed here; with
    // no particles this leaves one empty batch.
    const int b = table.boundaryCount++;
    table.boundaryParticle[b] = int32_t(particleCount);
    table.boundaryVertex[b] = int32_t(vertices);
    table.boundaryIndex[b] = int32_t(indices);
}
