/*
 * Deforms a mesh's vertices on the CPU: blend shapes first, then bones, from a job that carries
 * its own palette and weights in one memory block. RunSkinJob puts the mapped destination in place
 * and calls DeformSkinnedMesh, which waits for the bones, morphs into a temporary buffer if
 * needed, and tries the vectorized kernels before falling back to SkinVertices. The fallback picks
 * a template by bones per vertex and by channels present. Jobs are reference counted, and the last
 * release tears the block down.
 */
#include "Runtime/Meshes/Skinning/SkinJob.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Kernels/SkinningKernels.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Skinning/BlendShapeApplication.h"
#include "Runtime/Meshes/VertexData/VertexData.h"

#include <cstring>
#include <immintrin.h>
#include <new>

namespace
{
constexpr size_t kJobAlignment = 64;

// Rounds the header up to a multiple of 64 so the palette behind it starts aligned: a header of
// 200 bytes would take (200 + 63) & ~63 = 256.
size_t HeaderSize()
{
    return (sizeof(SkinJob) + kJobAlignment - 1) & ~(kJobAlignment - 1);
}

// The four columns of a weighted sum of bone matrices, with the translation in c3. Summing the
// matrices first means that each vertex is transformed once, however many bones it has.
struct Blended
{
    __m128 c0, c1, c2, c3;
};

inline Blended Load(const Matrix4x4f* palette, int32_t index, float weight)
{
    const float* m = palette[static_cast<uint32_t>(index)].m_Data;
    const __m128 w = _mm_set1_ps(weight);
    return {_mm_mul_ps(_mm_loadu_ps(m), w), _mm_mul_ps(_mm_loadu_ps(m + 4), w),
            _mm_mul_ps(_mm_loadu_ps(m + 8), w), _mm_mul_ps(_mm_loadu_ps(m + 12), w)};
}

inline void Accumulate(Blended& into, const Blended& b)
{
    into.c0 = _mm_add_ps(into.c0, b.c0);
    into.c1 = _mm_add_ps(into.c1, b.c1);
    into.c2 = _mm_add_ps(into.c2, b.c2);
    into.c3 = _mm_add_ps(into.c3, b.c3);
}

inline Blended Blend(const Matrix4x4f* palette, const int32_t& index)
{
    return Load(palette, index, 1.0f);
}

// Weights are used as given and not normalised, so a sum other than 1 scales the vertex.
inline Blended Blend(const Matrix4x4f* palette, const BoneWeights2& w)
{
    Blended b = Load(palette, w.boneIndex[0], w.weight[0]);
    Accumulate(b, Load(palette, w.boneIndex[1], w.weight[1]));
    return b;
}

inline Blended Blend(const Matrix4x4f* palette, const BoneWeights4& w)
{
    Blended b = Load(palette, w.boneIndex[0], w.weight[0]);
    for (int i = 1; i < 4; ++i)
        Accumulate(b, Load(palette, w.boneIndex[i], w.weight[i]));
    return b;
}

// The 3x3 part times xyz; the fourth lane keeps the source's fourth float.
inline __m128 Rotate(const Blended& b, __m128 v)
{
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(b.c0, x), _mm_mul_ps(b.c1, y)), _mm_mul_ps(b.c2, z));
}

// Rotate leaves a matrix product in the fourth lane, while the bytes there belong to whatever
// follows the three floats. With result (1, 2, 3, 9) and source (5, 6, 7, 8), zw is (3, 3, 8, 8)
// and the return value is (1, 2, 3, 8).
inline __m128 KeepW(__m128 result, __m128 source)
{
    // Lanes x, y, z from the result, w from the source.
    const __m128 zw = _mm_shuffle_ps(result, source, _MM_SHUFFLE(3, 3, 2, 2));
    return _mm_shuffle_ps(result, zw, _MM_SHUFFLE(2, 0, 1, 0));
}

// kChannels: 0 position, 1 with normal, 2 with normal and tangent.
template <int kChannels, typename Influence>
inline void SkinOne(const Matrix4x4f* palette, const Influence& influence, const unsigned char* src,
                    unsigned char* dst, int32_t normalOffset, int32_t tangentOffset)
{
    const Blended b = Blend(palette, influence);
    const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(src));
    // This store also covers the 4 bytes after the position, so the normal must be written
    // afterwards, and the tangent after that. Because those 4 bytes get their source value back,
    // the normal is still intact when source and destination are the same buffer.
    _mm_storeu_ps(reinterpret_cast<float*>(dst), KeepW(_mm_add_ps(Rotate(b, p), b.c3), p));
    if constexpr (kChannels >= 1)
    {
        const __m128 n = _mm_loadu_ps(reinterpret_cast<const float*>(src + normalOffset));
        _mm_storeu_ps(reinterpret_cast<float*>(dst + normalOffset), KeepW(Rotate(b, n), n));
    }
    if constexpr (kChannels == 2)
    {
        const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(src + tangentOffset));
        // The kept fourth float is the tangent's own w, which must not be transformed.
        _mm_storeu_ps(reinterpret_cast<float*>(dst + tangentOffset), KeepW(Rotate(b, t), t));
    }
}

template <int kChannels, typename Influence>
void SkinGeneric(const SkinJob& job, const void* source)
{
    const Influence* influences = static_cast<const Influence*>(job.influences);
    const unsigned char* src = static_cast<const unsigned char*>(source);
    unsigned char* dst = static_cast<unsigned char*>(job.destination);
    const size_t inStride = size_t(job.sourceStride);
    const size_t outStride = size_t(job.destinationStride);
    const int32_t count = job.vertexCount;
    if (count <= 0)
        return;
    // Ascending order matters: with a 12-byte stride, each store spills 4 bytes into the next
    // vertex, which the next step then overwrites.
    for (int32_t i = 0; i < count - 1; ++i)
        SkinOne<kChannels>(job.palette, influences[i], src + size_t(i) * inStride, dst + size_t(i) * outStride,
                           job.normalOffset, job.tangentOffset);
    // The last vertex's 16-byte loads and stores would reach past both buffers: skin it on the stack.
    alignas(16) unsigned char in[256 + 16] = {};
    // Room for a 256-byte vertex plus the overhang of a 16-byte access. A normal at offset 12 in a
    // 24-byte vertex, for example, is accessed up to byte 28.
    alignas(16) unsigned char out[256 + 16] = {};
    const size_t last = size_t(count - 1);
    std::memcpy(in, src + last * inStride, inStride);
    // Bytes no kernel writes keep the source's.
    std::memcpy(out, in, inStride);
    SkinOne<kChannels>(job.palette, influences[last], in, out, job.normalOffset, job.tangentOffset);
    std::memcpy(dst + last * outStride, out, outStride < inStride ? outStride : inStride);
}

// Turns the runtime flags into a template argument, so the vertex loop carries no channel
// branches. Tangents without normals take the position-only kernel.
template <typename Influence>
void SkinGenericChannels(const SkinJob& job, const void* source)
{
    if (job.hasNormals && job.hasTangents)
        SkinGeneric<2, Influence>(job, source);
    else if (job.hasNormals)
        SkinGeneric<1, Influence>(job, source);
    else
        SkinGeneric<0, Influence>(job, source);
}
} // namespace

// Lays out header, palette and weights back to back; with 64-byte matrices, 2 bones put the
// weights 128 bytes after the palette. Only the pointers are set: the caller fills the contents,
// as well as boneCount and activeBlendShapeCount, which stay zero here.
SkinJob* CreateSkinJob(int32_t boneCount, int32_t blendCount, bool reserveMatrix)
{
    const int32_t matrices = boneCount == 0 && reserveMatrix ? 1 : boneCount;
    const size_t size = HeaderSize() + size_t(matrices) * sizeof(Matrix4x4f) + size_t(blendCount) * sizeof(float);
    unsigned char* block = static_cast<unsigned char*>(AllocateWithLabel(size, kJobAlignment, kMemTempJobAlloc));
    SkinJob* job = new (block) SkinJob();
    job->releaseAfterRun = 1;
    job->referenceCount.store(1, std::memory_order_relaxed);
    if (matrices > 0)
        job->palette = reinterpret_cast<Matrix4x4f*>(block + HeaderSize());
    if (blendCount > 0)
        job->blendWeights = reinterpret_cast<float*>(block + HeaderSize() + size_t(matrices) * sizeof(Matrix4x4f));
    return job;
}

void RetainSkinJob(SkinJob& job)
{
    // Relaxed is enough because the caller already holds a reference, so the job cannot go away
    // meanwhile.
    job.referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseSkinJob(SkinJob* job)
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder. The
    // acquire-release order makes the other holders' writes visible before the teardown.
    if (job == nullptr || job->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The bone job writes into the palette inside this block, so freeing before it ends would
    // leave it writing to released memory.
    if (!job->boneJobFence.IsEmpty())
        WaitForJobFence(job->boneJobFence);
    if (job->sharedMesh != nullptr)
        job->sharedMesh->Release();
    // The job was built by placement new, so its destructor is called by hand before the raw block
    // is freed.
    job->~SkinJob();
    FreeWithLabel(job, kMemTempJobAlloc);
}

bool IsSkinnableVertexLayout(const VertexData& vertices)
{
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    if (!vertices.HasChannel(kVertexChannelPosition) || position.stream != 0 || position.offset != 0 ||
        position.format != kComponentFormatFloat || position.dimension != 3)
        return false;
    // Running end of the packed floats. Position, normal and tangent must sit at 0, 12 and 24 and
    // end at 40; without a normal, the tangent must sit at 12 and the end is 28.
    uint32_t packed = 12;
    const auto follows = [&](int channel, uint8_t dimension) {
        if (!vertices.HasChannel(channel))
            return true;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (info.stream != 0 || info.offset != packed || info.format != kComponentFormatFloat ||
            info.dimension != dimension)
            return false;
        packed += 4u * dimension;
        return true;
    };
    if (!follows(kVertexChannelNormal, 3) || !follows(kVertexChannelTangent, 4))
        return false;
    // Other channels of the stream come after the skinned ones; their bytes are copied through.
    const VertexStream& stream = vertices.GetStream(0);
    // A foreign channel starting before the packed end would share bytes with the skinned ones.
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if ((stream.channelMask & (1u << channel)) != 0 && vertices.GetChannel(channel).offset < packed &&
            channel != kVertexChannelPosition && channel != kVertexChannelNormal && channel != kVertexChannelTangent)
            return false;
    return stream.stride >= packed;
}

void SkinVertices(const SkinJob& job, const void* source)
{
    // Bytes of a vertex no kernel writes (tangents without normals have no kernel, other channels of the
    // stream none either) are the source's, never what the destination held before.
    const int32_t skinnedBytes = job.hasNormals ? (job.hasTangents ? 40 : 24) : 12;
    if (job.sourceStride > skinnedBytes && source != job.destination && job.sourceStride == job.destinationStride)
        std::memcpy(job.destination, source, size_t(job.sourceStride) * size_t(job.vertexCount));
    // The bone count determines the element type behind influences, so the two must match or the
    // array is walked with the wrong step.
    switch (job.bonesPerVertex)
    {
    case 1:
        SkinGenericChannels<int32_t>(job, source);
        break;
    case 2:
        SkinGenericChannels<BoneWeights2>(job, source);
        break;
    case 4:
        SkinGenericChannels<BoneWeights4>(job, source);
        break;
    default:
        break;
    }
}

bool SkinVerticesVectorized(const SkinJob& job, const void* source)
{
    // The record has room for a single stride, so differing ones are left to SkinVertices.
    if (job.sourceStride != job.destinationStride)
        return false;
    SkinningJobRecord record;
    record.bonesPerVertex = job.bonesPerVertex;
    record.inStride = job.sourceStride;
    record.inVertices = source;
    record.outVertices = job.destination;
    record.influences = job.influences;
    record.boneMatrices = job.palette;
    // Bit 0 flags normals, bit 8 tangents, and the upper 32 bits hold the vertex count: 100
    // vertices with both give 0x0000006400000101.
    record.flagsAndCount = uint64_t(job.hasNormals ? 1 : 0) | (uint64_t(job.hasTangents ? 1 : 0) << 8) |
                           (uint64_t(uint32_t(job.vertexCount)) << 32);
    return DispatchSkinningKernel(record);
}

void DeformSkinnedMesh(SkinJob& job)
{
    if (!job.boneJobFence.IsEmpty())
        WaitForJobFence(job.boneJobFence);
    if (job.destination == nullptr || job.vertexCount <= 0)
        return;
    const size_t bytes = size_t(job.sourceStride) * size_t(job.vertexCount);
    if (job.boneCount == 0 && job.activeBlendShapeCount == 0)
    {
        std::memcpy(job.destination, job.source, bytes);
        return;
    }
    const void* source = job.source;
    void* blended = nullptr;
    if (job.activeBlendShapeCount > 0)
    {
        // Morphing into a temporary leaves the mesh's own vertices untouched, and the bones then
        // act on the morphed shape.
        blended = AllocateWithLabel(bytes, 16, kMemTempJobAlloc);
        BlendShapeInputs inputs;
        inputs.vertices = job.source;
        inputs.stride = job.sourceStride;
        inputs.normalOffset = job.normalOffset;
        inputs.tangentOffset = job.tangentOffset;
        inputs.hasNormals = job.hasNormals != 0;
        inputs.hasTangents = job.hasTangents != 0;
        inputs.vertexCount = job.vertexCount;
        inputs.weights = job.blendWeights;
        // Weights are matched to channels by position, so this count covers the first channels
        // rather than a picked set.
        inputs.channelCount = job.activeBlendShapeCount;
        inputs.shapes = job.blendShapes;
        ApplyBlendShapes(inputs, blended);
        source = blended;
        if (job.boneCount == 0)
            std::memcpy(job.destination, blended, bytes);
    }
    // The fallback runs only when the vectorized kernels decline the job.
    if (job.boneCount > 0 && !SkinVerticesVectorized(job, source))
        SkinVertices(job, source);
    FreeWithLabel(blended, kMemTempJobAlloc);
}

void RunSkinJob(SkinJob* job)
{
    // Must precede the deformation, which does nothing while the destination is null.
    if (job->mappedDestination != nullptr)
        job->destination = job->mappedDestination;
    DeformSkinnedMesh(*job);
    // This gives up the reference CreateSkinJob handed out, so the job may be gone afterwards;
    // whoever needs it longer must retain it before the run.
    if (job->releaseAfterRun)
        ReleaseSkinJob(job);
}
