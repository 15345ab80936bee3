#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// Merges vertices of equal position before a mesh collider's collision data is built. positions
// keep the first of each set of equal ones, in order; indices are rewritten through remap, which
// maps every old vertex to its kept one. False (nothing changed, remap the identity) when no two
// vertices are equal. Equality is float equality within a hash bucket of the bit patterns (the hash
// drops the sign bit, so -0 and +0 meet); a NaN never matches. At most 65536 vertices: indices are
// 16-bit.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap);
