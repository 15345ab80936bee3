#pragma once

#include <cstddef>
#include <cstdint>

// How mesh particles are split into batches of fewer than 65535 vertices, so that each batch's 16-bit
// indices count from its own first vertex. Batch i runs from boundary i-1 (or the start) to boundary i.
struct MeshParticleBatchTable
{
    static constexpr int kMaxBatches = 8;
    static constexpr int kMaxMeshes = 4;
    static constexpr uint32_t kBatchVertexLimit = 65535;

    uint16_t meshCount = 0;
    uint16_t boundaryCount = 0;
    int32_t boundaryParticle[kMaxBatches] = {};
    // Vertices and indices written before that particle.
    int32_t boundaryVertex[kMaxBatches] = {};
    int32_t boundaryIndex[kMaxBatches] = {};
    uint32_t meshVertexCount[kMaxMeshes] = {};
    uint32_t meshIndexCount[kMaxMeshes] = {};
    int32_t largestVertexCount = 0;
};

// The mesh a particle draws when the renderer has several: a stable draw from the particle's seed.
int PickMeshParticleMesh(uint32_t particleSeed, int meshCount);

// Walks the particles with the table's meshes (meshCount and the per-mesh counts set) and records the
// boundaries. Particles past the eighth batch are dropped with a warning.
void BuildMeshParticleBatches(MeshParticleBatchTable& table, const uint32_t* particleSeeds,
                              size_t particleCount);
