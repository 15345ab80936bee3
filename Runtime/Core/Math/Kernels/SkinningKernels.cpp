/*
 * Skins vertices on the CPU with SSE: each output vertex is the input multiplied by a weighted sum
 * of its bone matrices. DispatchSkinningKernel unpacks a job record and picks the influence type,
 * DispatchAttributes checks the stride and picks the attribute set, and Skin runs the loop. The
 * SkinVertices functions enter the same loop directly, without the stride check. No state is kept
 * between calls.
 */
#include "Runtime/Core/Math/Kernels/SkinningKernels.h"

#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstddef>
#include <cstring>
#include <immintrin.h>

namespace
{
// Four matrix columns held in registers, so one blend per vertex serves its position, normal and
// tangent.
struct BlendedMatrix
{
    __m128 c0, c1, c2, c3;
};

inline BlendedMatrix LoadMatrix(const Matrix4x4f* matrices, int32_t index)
{
    // Indices are offsets into the matrix array, read as unsigned.
    const float* m = matrices[static_cast<uint32_t>(index)].m_Data;
    // Unaligned loads, so the matrix array needs no 16-byte alignment.
    return {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

// Scales the whole matrix, translation included. The matrix is loaded even for weight 0, so an
// unused influence slot still needs a valid index.
inline BlendedMatrix Weighted(const Matrix4x4f* matrices, int32_t index, float weight)
{
    const BlendedMatrix m = LoadMatrix(matrices, index);
    const __m128 w = _mm_set1_ps(weight);
    return {_mm_mul_ps(m.c0, w), _mm_mul_ps(m.c1, w), _mm_mul_ps(m.c2, w), _mm_mul_ps(m.c3, w)};
}

inline BlendedMatrix Sum(const BlendedMatrix& a, const BlendedMatrix& b)
{
    return {_mm_add_ps(a.c0, b.c0), _mm_add_ps(a.c1, b.c1), _mm_add_ps(a.c2, b.c2), _mm_add_ps(a.c3, b.c3)};
}

// Skin picks a Blend overload by influence type. A lone index carries no weight, so its matrix is
// used unscaled.
inline BlendedMatrix Blend(const Matrix4x4f* matrices, const int32_t& index)
{
    return LoadMatrix(matrices, index);
}

inline BlendedMatrix Blend(const Matrix4x4f* matrices, const BoneWeights2& w)
{
    return Sum(Weighted(matrices, w.boneIndex[0], w.weight[0]),
               Weighted(matrices, w.boneIndex[1], w.weight[1]));
}

inline BlendedMatrix Blend(const Matrix4x4f* matrices, const BoneWeights4& w)
{
    BlendedMatrix b =
        Sum(Weighted(matrices, w.boneIndex[0], w.weight[0]), Weighted(matrices, w.boneIndex[1], w.weight[1]));
    b = Sum(b, Weighted(matrices, w.boneIndex[2], w.weight[2]));
    return Sum(b, Weighted(matrices, w.boneIndex[3], w.weight[3]));
}

// Goes through memcpy because the vertex bytes need not be aligned for a float.
inline __m128 Broadcast(const unsigned char* src)
{
    float v;
    std::memcpy(&v, src, sizeof(v));
    return _mm_set1_ps(v);
}

// Applies columns 0 to 2 only. Skin adds c3 for positions and leaves it out for normals and
// tangents, which must not shift with the bone.
inline __m128 Rotate(const BlendedMatrix& b, const unsigned char* src)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(b.c0, Broadcast(src)), _mm_mul_ps(b.c1, Broadcast(src + 4))),
                      _mm_mul_ps(b.c2, Broadcast(src + 8)));
}

// Exactly 12 bytes, straight from the register.
inline void Store3(unsigned char* dst, __m128 v)
{
    // Lanes 0 and 1 go out as 8 bytes, then movehl brings lane 2 down for the last 4. A 16-byte
    // store would spill into the next attribute, or past the buffer after the last position-only
    // vertex.
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
}

// kAttributes: 0 position, 1 with normal, 2 with normal and tangent.
template <int kAttributes, typename Influence>
void Skin(const Matrix4x4f* matrices, const void* inBegin, const void* inEnd, const Influence* influences,
          void* out)
{
    // Must agree with the sizes in DispatchAttributes; with a tangent it is 12 + 12 + 16 = 40.
    constexpr size_t kVertexSize = kAttributes == 0 ? 12 : (kAttributes == 1 ? 24 : 40);
    const unsigned char* src = static_cast<const unsigned char*>(inBegin);
    unsigned char* dst = static_cast<unsigned char*>(out);
    // Counted, so a ragged end never reads past the input or the influences.
    const size_t count = static_cast<size_t>(static_cast<const unsigned char*>(inEnd) - src) / kVertexSize;
    for (size_t i = 0; i < count; ++i, src += kVertexSize, dst += kVertexSize)
    {
        // Normals and tangents use this same matrix and are stored without normalising, so a bone
        // that scales by 2 doubles their length.
        const BlendedMatrix b = Blend(matrices, influences[i]);
        Store3(dst, _mm_add_ps(Rotate(b, src), b.c3));
        if constexpr (kAttributes >= 1)
            Store3(dst + 12, Rotate(b, src + 12));
        if constexpr (kAttributes == 2)
        {
            // Only the first three floats of the tangent are transformed; the fourth, at byte 36,
            // is copied bit for bit.
            Store3(dst + 24, Rotate(b, src + 24));
            std::memcpy(dst + 36, src + 36, 4);
        }
    }
}

// Turns the run-time flags into a template instance, which keeps attribute branches out of the
// vertex loop. Influence must match what job.influences points at, since the cast cannot check it.
template <typename Influence>
bool DispatchAttributes(const SkinningJobRecord& job, bool hasNormals, bool hasTangents, size_t count)
{
    const int attributes = hasTangents ? 2 : (hasNormals ? 1 : 0);
    const int32_t vertexSize = attributes == 0 ? 12 : (attributes == 1 ? 24 : 40);
    // The kernels step by their own vertex size, so a padded layout, such as 32 bytes for position
    // and normal, is refused before any vertex is read.
    if (job.inStride != vertexSize)
        return false;
    const unsigned char* in = static_cast<const unsigned char*>(job.inVertices);
    const unsigned char* inEnd = in + count * static_cast<size_t>(vertexSize);
    const Influence* influences = static_cast<const Influence*>(job.influences);
    __builtin_prefetch(job.boneMatrices);
    __builtin_prefetch(in);
    if (attributes == 2)
        Skin<2>(job.boneMatrices, in, inEnd, influences, job.outVertices);
    else if (attributes == 1)
        Skin<1>(job.boneMatrices, in, inEnd, influences, job.outVertices);
    else
        Skin<0>(job.boneMatrices, in, inEnd, influences, job.outVertices);
    return true;
}
} // namespace

// Like the wrappers below, fixes the attribute set by the template argument, while the type of w
// selects the Blend overload.
void SkinVertices1Bone(const Matrix4x4f* m, const void* b, const void* e, const int32_t* w, void* out)
{
    Skin<0>(m, b, e, w, out);
}
void SkinVertices1BoneNormal(const Matrix4x4f* m, const void* b, const void* e, const int32_t* w, void* out)
{
    Skin<1>(m, b, e, w, out);
}
void SkinVertices1BoneNormalTangent(const Matrix4x4f* m, const void* b, const void* e, const int32_t* w,
                                    void* out)
{
    Skin<2>(m, b, e, w, out);
}
void SkinVertices2Bones(const Matrix4x4f* m, const void* b, const void* e, const BoneWeights2* w, void* out)
{
    Skin<0>(m, b, e, w, out);
}
void SkinVertices2BonesNormal(const Matrix4x4f* m, const void* b, const void* e, const BoneWeights2* w,
                              void* out)
{
    Skin<1>(m, b, e, w, out);
}
void SkinVertices2BonesNormalTangent(const Matrix4x4f* m, const void* b, const void* e, const BoneWeights2* w,
                                     void* out)
{
    Skin<2>(m, b, e, w, out);
}
void SkinVertices4Bones(const Matrix4x4f* m, const void* b, const void* e, const BoneWeights4* w, void* out)
{
    Skin<0>(m, b, e, w, out);
}
void SkinVertices4BonesNormal(const Matrix4x4f* m, const void* b, const void* e, const BoneWeights4* w,
                              void* out)
{
    Skin<1>(m, b, e, w, out);
}
void SkinVertices4BonesNormalTangent(const Matrix4x4f* m, const void* b, const void* e, const BoneWeights4* w,
                                     void* out)
{
    Skin<2>(m, b, e, w, out);
}

bool DispatchSkinningKernel(const SkinningJobRecord& job)
{
    // Any non-zero byte counts as set: 0x0000000500000101 means normals, tangents and 5 vertices.
    const bool hasNormals = (job.flagsAndCount & 0xFF) != 0;
    const bool hasTangents = ((job.flagsAndCount >> 8) & 0xFF) != 0;
    const size_t count = static_cast<size_t>(job.flagsAndCount >> 32);
    // Tested before the bone count, so such a job fails even where the switch would have had
    // nothing to run.
    if (hasTangents && !hasNormals)
        return false;
    switch (job.bonesPerVertex)
    {
    case 1:
        return DispatchAttributes<int32_t>(job, hasNormals, hasTangents, count);
    case 2:
        return DispatchAttributes<BoneWeights2>(job, hasNormals, hasTangents, count);
    case 4:
        return DispatchAttributes<BoneWeights4>(job, hasNormals, hasTangents, count);
    default:
        return true;
    }
}
