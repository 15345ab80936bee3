#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class MeshGeometry;
class ParticleBuffer;
struct MeshParticleBatchTable;
struct ParticleRenderData;
struct ParticleRenderScratch;
struct ParticleWriterSettings;
struct StreamLocationTable;

// One mesh a job draws particles with: its triangle list and its shared geometry, on which the job holds
// a reference.
struct ParticleMeshEntry
{
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    const MeshGeometry* geometry = nullptr;
    uint32_t vertexCount = 0;
};

// The orientation of one mesh particle: the axis columns before size scaling.
struct MeshParticleOrientation
{
    Vector3f axes[3];
};

// Appends one particle's transformed copy of the mesh at *cursor in the layout of the settings' streams
// and advances the cursor. T carries mesh space (plus pivotOffset) to world with the particle's size; R
// turns normals, tangents and the velocity stream. With custom streams on, records is the job's stream
// record block (recordStride bytes per particle) whose per-particle slots this fills.
void WriteMeshParticleVertices(const ParticleMeshEntry& mesh, size_t particle, const ParticleRenderData& data,
                               ColorRGBA8 color, const ParticleWriterSettings& settings, const Matrix4x4f& T,
                               const MeshParticleOrientation& R, const Vector3f& pivotOffset,
                               const ParticleBuffer& buffer, uint32_t recordStride,
                               const StreamLocationTable& table, uint8_t** cursor);

// As above, with the coordinate sets of the sheet's channel mask showing the particle's frame (set 0) or
// the next frame (sets 1 and up).
void WriteMeshParticleVerticesUVAnimated(const ParticleMeshEntry& mesh, size_t particle,
                                         const ParticleRenderData& data, const ParticleRenderScratch& scratch,
                                         ColorRGBA8 color, const ParticleWriterSettings& settings,
                                         const Matrix4x4f& T, const MeshParticleOrientation& R,
                                         const Vector3f& pivotOffset, const ParticleBuffer& buffer,
                                         uint32_t recordStride, const StreamLocationTable& table,
                                         uint8_t** cursor);

// The whole job of a mesh-mode system: every particle of the batch table, in draw order, as a transformed
// mesh copy, and its triangles as 16-bit indices counted from its batch's first vertex. alignToDirection:
// the shape module turns particles along their direction, so 3-D rotations turn the other way. False only
// when the stream records could not be allocated; nothing is written then.
bool WriteMeshParticles(uint8_t* vertices, uint16_t* indices, const ParticleRenderData& data,
                        const ParticleWriterSettings& settings, const ParticleMeshEntry* meshes, int meshCount,
                        const MeshParticleBatchTable& batches, const ParticleBuffer& buffer,
                        const ParticleRenderScratch& scratch, bool alignToDirection);
