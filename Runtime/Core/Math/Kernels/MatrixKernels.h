#pragma once

#include <cstddef>

struct Matrix4x4f;
struct Vector4f;
struct AABB;

void CopyMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst);
void CopyTransposedMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst);

// out = lhs * rhs; out may be either input. Each column is lhs.col0 * rhs(0, j) followed by three fused
// multiply-adds of the other columns, so results are the same on every path.
void MultiplyMatrices4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
// out[i] = a[i] * b[i]; count >= 1.
void MultiplyMatrixPairs4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = base * a[i] * b[i]; count >= 1. Builds skinning matrices.
void MultiplyMatrixTriples4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                              Matrix4x4f* out, size_t count);

// The four boxes come as lanes: centres[0] holds the four x coordinates, centres[1] the y, centres[2]
// the z, and the extents (half sizes) alike. True when some array box overlaps some of the four, touching
// included; false for count 0.
bool AnyAABBOverlapsFourAABBs(const Vector4f centres[3], const Vector4f extents[3], const AABB* boxes,
                              size_t count);
