/*
 * Offers copy, transpose and product entry points for 4x4 matrices, and an overlap test of four
 * boxes at once against a list. The kernel bodies are compiled twice, in two namespaces: once for
 * processors with fused multiply-add and once for the build's own target. Each product call asks
 * KernelsUseFusedMultiplyAdd which set to run, so a batch is decided once rather than per matrix.
 */
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Kernels/FusedKernelTarget.h"
#include "Runtime/Core/Math/Kernels/KernelFeatures.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>

// The headers stay above the marker: an inline function compiled below it could use fused
// instructions, and the linker might keep that copy for callers on processors without them.
PLIMO_BEGIN_FMA_TARGET
#define PLIMO_KERNEL_FMA 1
#define PLIMO_KERNEL_NAMESPACE FusedMatrixKernels
#include "Runtime/Core/Math/Kernels/MatrixKernelBodies.inl"
#undef PLIMO_KERNEL_NAMESPACE
#undef PLIMO_KERNEL_FMA
PLIMO_END_FMA_TARGET

#define PLIMO_KERNEL_FMA 0
#define PLIMO_KERNEL_NAMESPACE PortableMatrixKernels
#include "Runtime/Core/Math/Kernels/MatrixKernelBodies.inl"
#undef PLIMO_KERNEL_NAMESPACE
#undef PLIMO_KERNEL_FMA

void CopyMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst)
{
    // memmove permits src and dst to be the same matrix.
    std::memmove(dst.m_Data, src.m_Data, sizeof(dst.m_Data));
}

void CopyTransposedMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst)
{
    // All sixteen values are in registers before the first store, so a matrix can be transposed
    // onto itself.
    __m128 c0 = _mm_loadu_ps(src.m_Data + 0);
    __m128 c1 = _mm_loadu_ps(src.m_Data + 4);
    __m128 c2 = _mm_loadu_ps(src.m_Data + 8);
    __m128 c3 = _mm_loadu_ps(src.m_Data + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(dst.m_Data + 0, c0);
    _mm_storeu_ps(dst.m_Data + 4, c1);
    _mm_storeu_ps(dst.m_Data + 8, c2);
    _mm_storeu_ps(dst.m_Data + 12, c3);
}

void MultiplyMatrices4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    if (KernelsUseFusedMultiplyAdd())
        FusedMatrixKernels::MultiplyMatrices(lhs.m_Data, rhs.m_Data, out.m_Data);
    else
        PortableMatrixKernels::MultiplyMatrices(lhs.m_Data, rhs.m_Data, out.m_Data);
}

void MultiplyMatrixPairs4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    if (KernelsUseFusedMultiplyAdd())
        FusedMatrixKernels::MultiplyPairs(a, b, out, count);
    else
        PortableMatrixKernels::MultiplyPairs(a, b, out, count);
}

void MultiplyMatrixTriples4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                              Matrix4x4f* out, size_t count)
{
    if (KernelsUseFusedMultiplyAdd())
        FusedMatrixKernels::MultiplyTriples(base.m_Data, a, b, out, count);
    else
        PortableMatrixKernels::MultiplyTriples(base.m_Data, a, b, out, count);
}

bool AnyAABBOverlapsFourAABBs(const Vector4f centres[3], const Vector4f extents[3], const AABB* boxes,
                              size_t count)
{
    // Each vector holds one axis of four boxes, so a lane stands for one box. The load relies on
    // the four floats of Vector4f lying in a row from x.
    const __m128 cx = _mm_loadu_ps(&centres[0].x);
    const __m128 cy = _mm_loadu_ps(&centres[1].x);
    const __m128 cz = _mm_loadu_ps(&centres[2].x);
    const __m128 ex = _mm_loadu_ps(&extents[0].x);
    const __m128 ey = _mm_loadu_ps(&extents[1].x);
    const __m128 ez = _mm_loadu_ps(&extents[2].x);
    const __m128 signMask = _mm_set1_ps(-0.0f);
    for (size_t i = 0; i < count; ++i)
    {
        const AABB& box = boxes[i];
        // Clearing the sign bit gives the distance between centres. Touching counts as overlap:
        // centres 5 and 2 with extents 2 and 1 give 3 <= 3.
        const __m128 dx = _mm_andnot_ps(signMask, _mm_sub_ps(cx, _mm_set1_ps(box.m_Center.x)));
        const __m128 dy = _mm_andnot_ps(signMask, _mm_sub_ps(cy, _mm_set1_ps(box.m_Center.y)));
        const __m128 dz = _mm_andnot_ps(signMask, _mm_sub_ps(cz, _mm_set1_ps(box.m_Center.z)));
        // Ordered comparisons: a NaN makes its lane fail.
        const __m128 inX = _mm_cmple_ps(dx, _mm_add_ps(ex, _mm_set1_ps(box.m_Extent.x)));
        const __m128 inY = _mm_cmple_ps(dy, _mm_add_ps(ey, _mm_set1_ps(box.m_Extent.y)));
        const __m128 inZ = _mm_cmple_ps(dz, _mm_add_ps(ez, _mm_set1_ps(box.m_Extent.z)));
        // One lane has to pass on all three axes; different boxes passing on different axes do not
        // make a hit.
        if (_mm_movemask_ps(_mm_and_ps(_mm_and_ps(inX, inY), inZ)) != 0)
            return true;
    }
    return false;
}
