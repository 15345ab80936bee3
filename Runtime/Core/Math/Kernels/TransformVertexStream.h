#pragma once

#include <cstdint>

struct Matrix4x4f;

enum TransformVertexStreamFlags : uint32_t
{
    kVertexStreamHasNormal = 0x1,
    kVertexStreamHasTexCoord = 0x2,
    kVertexStreamHasTangent = 0x8,
    kVertexStreamSprite = 0x20,
    kVertexStreamFlipX = 0x40,
    kVertexStreamFlipY = 0x80,
};

// Chooses the vector kernel for a CPU vertex transform: the sprite kernels or an entry of
// VertexTransformKernels. Offsets below 0 mean the attribute is absent. Answers false, having written
// nothing, for the layouts no kernel serves; the caller then takes its general transform path.
bool TransformVertexStream(void* out, const Matrix4x4f& matrix, int vertexCount, const void* sourceBase,
                           int normalOffset, int tangentOffset, int stride, const void* extra,
                           int extraStride, int extraByteCount, uint32_t flags, uint32_t colour);
