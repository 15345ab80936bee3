/*
 * Compiles one set of vertex kernel bodies twice, with and without fused multiply-add, and chooses
 * between the two at run time. Callers come in through the kernel table or the three sprite
 * functions; both lead to small entry templates that ask KernelsUseFusedMultiplyAdd once per call,
 * not per vertex, and forward the arguments.
 */
#include "Runtime/Core/Math/Kernels/VertexTransformKernels.h"

#include "Runtime/Core/Math/Kernels/FusedKernelTarget.h"
#include "Runtime/Core/Math/Kernels/KernelFeatures.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <immintrin.h>

// Each pass sets both macros before the include and undefines them after it, because the second
// pass gives them other values. The separate namespaces let templates of the same name exist side
// by side.
PLIMO_BEGIN_FMA_TARGET
#define PLIMO_KERNEL_FMA 1
#define PLIMO_KERNEL_NAMESPACE FusedVertexKernels
#include "Runtime/Core/Math/Kernels/VertexTransformKernelBodies.inl"
#undef PLIMO_KERNEL_NAMESPACE
#undef PLIMO_KERNEL_FMA
PLIMO_END_FMA_TARGET

#define PLIMO_KERNEL_FMA 0
#define PLIMO_KERNEL_NAMESPACE PortableVertexKernels
#include "Runtime/Core/Math/Kernels/VertexTransformKernelBodies.inl"
#undef PLIMO_KERNEL_NAMESPACE
#undef PLIMO_KERNEL_FMA

namespace
{
// kColumn counts 4-byte words while the kernel bodies take bytes, so column 3 instantiates a
// 12-byte copy. The signature must stay that of VertexTransformKernel for the table to compile.
template <int kRow, int kColumn>
void VertexKernelEntry(const void* positionsBegin, const void* positionsEnd, const void* extraBegin,
                       const Matrix4x4f& matrix, void* out, int stride, const void* tangentsBegin)
{
    if (KernelsUseFusedMultiplyAdd())
        FusedVertexKernels::TransformVertices<kRow, kColumn * 4>(positionsBegin, positionsEnd, extraBegin,
                                                           matrix.m_Data, out, stride, tangentsBegin);
    else
        PortableVertexKernels::TransformVertices<kRow, kColumn * 4>(positionsBegin, positionsEnd, extraBegin,
                                                              matrix.m_Data, out, stride, tangentsBegin);
}

// kKind is 0 for position alone, 1 with a normal, 2 with normal and tangent.
template <int kKind>
void SpriteKernelEntry(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                       uint32_t colour)
{
    if (KernelsUseFusedMultiplyAdd())
        FusedVertexKernels::TransformSprite<kKind>(inBegin, inEnd, matrix.m_Data, out, colour);
    else
        PortableVertexKernels::TransformSprite<kKind>(inBegin, inEnd, matrix.m_Data, out, colour);
}
} // namespace

// Entry [r][c] must be VertexKernelEntry<r, c>, since callers compute the indices and nothing
// checks them. The external linkage of this const array comes from its extern declaration in the
// header.
const VertexTransformKernel VertexTransformKernels[3][6] = {
    {VertexKernelEntry<0, 0>, VertexKernelEntry<0, 1>, VertexKernelEntry<0, 2>, VertexKernelEntry<0, 3>,
     VertexKernelEntry<0, 4>, VertexKernelEntry<0, 5>},
    {VertexKernelEntry<1, 0>, VertexKernelEntry<1, 1>, VertexKernelEntry<1, 2>, VertexKernelEntry<1, 3>,
     VertexKernelEntry<1, 4>, VertexKernelEntry<1, 5>},
    {VertexKernelEntry<2, 0>, VertexKernelEntry<2, 1>, VertexKernelEntry<2, 2>, VertexKernelEntry<2, 3>,
     VertexKernelEntry<2, 4>, VertexKernelEntry<2, 5>},
};

// The entry templates are local to this file, so these three functions give them names that other
// files can link to.
void TransformSpriteVertices(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                             uint32_t colour)
{
    SpriteKernelEntry<0>(inBegin, inEnd, matrix, out, colour);
}

void TransformSpriteVerticesWithNormal(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix,
                                       void* out, uint32_t colour)
{
    SpriteKernelEntry<1>(inBegin, inEnd, matrix, out, colour);
}

void TransformSpriteVerticesWithNormalAndTangent(const void* inBegin, const void* inEnd,
                                                 const Matrix4x4f& matrix, void* out, uint32_t colour)
{
    SpriteKernelEntry<2>(inBegin, inEnd, matrix, out, colour);
}
