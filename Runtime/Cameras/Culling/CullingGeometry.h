#pragma once

#include "Runtime/Core/Math/Vector4.h"

// Plane tests shared by culling. A plane is (normal x, y, z; distance w) with the normal pointing into
// the volume: a point p is inside when n . p + w >= 0. A sphere is (centre x, y, z; radius).

// Room callers give the packed planes: a camera's six planes with room to spare.
constexpr int kMaxPackedCullingPlanes = 12;

// Regroups planes four at a time into {normal x of the four; normal y; normal z; w}; a last block of
// fewer than four is filled with copies of the last plane. Returns the plane count rounded up to a
// multiple of four (0 for none); at most kMaxPackedCullingPlanes planes are taken.
int PackPlanesSoA(const Vector4f* planes, int count, Vector4f* packed);

// Outside when, for some plane, n . c + w < -radius (touching counts as inside). True for no planes.
bool IntersectSpherePackedPlanes(const Vector4f& sphere, const Vector4f* packed, int packedCount);
