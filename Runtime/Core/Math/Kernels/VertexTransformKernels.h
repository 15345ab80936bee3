#pragma once

#include <cstdint>

struct Matrix4x4f;

// Transforms interleaved vertices from positionsBegin up to positionsEnd (a whole number of strides).
// Each source vertex starts with its position; a normal, when transformed, follows it directly. The
// extra bytes and the tangent are read through their own pointers, which advance by the same stride.
// Output is tightly packed: position, [normal], extra bytes, [tangent].
typedef void (*VertexTransformKernel)(const void* positionsBegin, const void* positionsEnd,
                                      const void* extraBegin, const Matrix4x4f& matrix, void* out, int stride,
                                      const void* tangentsBegin);

// Row: 0 position, 1 position and normal, 2 position, normal and tangent. Column c copies 4c extra bytes.
extern const VertexTransformKernel VertexTransformKernels[3][6];

// Sprite vertices are 20 bytes (position, texture coordinates); the loop runs while the input is below
// end. Outputs: position, colour, uv (24 bytes); position, normal, colour, uv (36); the same followed by
// a tangent (52). The normal is the matrix's -Z axis and the tangent its X axis with w = -1, both as they
// are in the matrix (not normalised).
typedef void (*SpriteTransformKernel)(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix,
                                      void* out, uint32_t colour);
void TransformSpriteVertices(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                             uint32_t colour);
void TransformSpriteVerticesWithNormal(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix,
                                       void* out, uint32_t colour);
void TransformSpriteVerticesWithNormalAndTangent(const void* inBegin, const void* inEnd,
                                                 const Matrix4x4f& matrix, void* out, uint32_t colour);
