/*
 * Checks a vertex layout against what the vector kernels can take and runs the one that fits.
 * Sprite streams are described by flags and go to one of three sprite kernels; other streams must
 * have no flags and are described by offsets, which index the kernel table. Every refusal comes
 * before the first write, so the caller can still transform the stream itself.
 */
#include "Runtime/Core/Math/Kernels/TransformVertexStream.h"

#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/Core/Math/Kernels/VertexTransformKernels.h"
#include "Runtime/Core/Math/Matrix4x4.h"

namespace
{
// Must equal the fixed step of the sprite kernels, which take no stride argument.
const int kSpriteVertexSize = 20;
}

bool TransformVertexStream(void* out, const Matrix4x4f& matrix, int vertexCount, const void* sourceBase,
                           int normalOffset, int tangentOffset, int stride, const void* extra,
                           int extraStride, int extraByteCount, uint32_t flags, uint32_t colour)
{
    // An empty stream succeeds before its layout is looked at.
    if (vertexCount <= 0)
        return true;

    const unsigned char* base = static_cast<const unsigned char*>(sourceBase);
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    // The kernels advance all their source pointers by one stride, so separate extra data must
    // share it.
    const bool extraMatchesStride = extra == nullptr || extraStride == stride;

    if ((flags & kVertexStreamSprite) != 0)
    {
        const bool tangentWithoutNormal =
            (flags & kVertexStreamHasTangent) != 0 && (flags & kVertexStreamHasNormal) == 0;
        if (hasNormal || hasTangent || stride != kSpriteVertexSize || extraByteCount < 8 ||
            extraByteCount > 11 || (flags & kVertexStreamHasTexCoord) == 0 || tangentWithoutNormal ||
            !extraMatchesStride)
            return false;

        // Scaling on the right negates the matrix's X or Y column, so the flip happens in sprite
        // space and the tangent, taken from the X axis, flips too.
        Matrix4x4f m;
        CopyMatrix4x4(matrix, m);
        m.Scale(Vector3f((flags & kVertexStreamFlipX) ? -1.0f : 1.0f,
                         (flags & kVertexStreamFlipY) ? -1.0f : 1.0f, 1.0f));
        const unsigned char* end = base + static_cast<size_t>(vertexCount) * kSpriteVertexSize;
        if ((flags & kVertexStreamHasTangent) != 0 && (flags & kVertexStreamHasNormal) != 0)
            TransformSpriteVerticesWithNormalAndTangent(base, end, m, out, colour);
        else if ((flags & kVertexStreamHasNormal) != 0)
            TransformSpriteVerticesWithNormal(base, end, m, out, colour);
        else
            TransformSpriteVertices(base, end, m, out, colour);
        return true;
    }

    if (flags != 0 || extraByteCount < 0 || extraByteCount > 23 || !extraMatchesStride ||
        (hasTangent && !hasNormal) || stride <= 0)
        return false;
    // The kernels copy whole words and read the normal right after the position; anything else, or extra
    // bytes without a source, goes the general way rather than losing bytes.
    if (extraByteCount % 4 != 0 || (extraByteCount > 0 && extra == nullptr) ||
        (hasNormal && normalOffset != 12))
        return false;

    // The checks above leave extra sizes 0, 4, up to 20, hence columns 0 to 5. A normal with 8
    // extra bytes selects [1][2].
    const int row = hasTangent ? 2 : (hasNormal ? 1 : 0);
    const unsigned char* end = base + static_cast<size_t>(vertexCount) * stride;
    VertexTransformKernels[row][extraByteCount / 4](base, end, extra, matrix, out, stride,
                                                    hasTangent ? base + tangentOffset : nullptr);
    return true;
}
