#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class MeshGeometry;
class VertexData;
struct BlendShapeData;

// One renderer's deformation for a frame, in one 64-byte aligned block: this header, the palette, then
// the active blend-shape weights. Prepared on the main thread, run once on a worker or by the device.
struct SkinJob
{
    // Written by the device when it maps the destination for an asynchronous write; replaces the
    // destination before the job runs.
    void* mappedDestination;
    void* secondMappedDestination;
    uint32_t mappedSizes[2];
    int32_t bonesPerVertex;
    // int32_t bone indices, BoneWeights2 or BoneWeights4 for 1, 2 or 4 bones per vertex.
    const void* influences;
    // Palette matrices; 0 when the job only copies or blends.
    int32_t boneCount;
    const void* source;
    void* destination;
    int32_t sourceStride;
    int32_t destinationStride;
    int32_t normalOffset;
    int32_t tangentOffset;
    uint8_t hasNormals;
    uint8_t hasTangents;
    int32_t vertexCount;
    Matrix4x4f* palette;
    float* blendWeights;
    int32_t activeBlendShapeCount;
    const BlendShapeData* blendShapes;
    // Fills the palette when the bones come from an animator; waited on before the palette is read.
    JobDoneFence boneJobFence;
    uint8_t releaseAfterRun;
    uint8_t useGPU;
    GfxBuffer* gpuInfluences;
    // Held while the device or a worker reads the mesh's vertices.
    MeshGeometry* sharedMesh;
    std::atomic<int32_t> referenceCount;
    // The device's view of a GPU job, filled when it is handed over.
    SkinMeshInfo deviceInfo;
};

// A zeroed job with one reference; a job without bones keeps one palette matrix when reserveMatrix is set.
SkinJob* CreateSkinJob(int32_t boneCount, int32_t blendCount, bool reserveMatrix);
void RetainSkinJob(SkinJob& job);
// The last release waits for the bone job, drops the mesh reference and frees the block.
void ReleaseSkinJob(SkinJob* job);

// Whether stream 0 starts with float position, then float normal and float tangent when present, packed,
// with any other channel of the stream after them: the only layout the kernels skin.
bool IsSkinnableVertexLayout(const VertexData& vertices);

// Runs a job on the calling thread: waits for its bones, blends the weighted shapes and skins.
void DeformSkinnedMesh(SkinJob& job);
// What a worker runs for an asynchronous write: the mapped destination in place, then the job, then the
// job's release when it asks for one.
void RunSkinJob(SkinJob* job);

// Kernels over the job's strides and offsets; each channel moves as 16 bytes, the last vertex through
// stack copies so nothing outside the buffers is touched.
void SkinVertices(const SkinJob& job, const void* source);
// The packed-layout kernels of the core; false for tangents without normals or another stride.
bool SkinVerticesVectorized(const SkinJob& job, const void* source);
