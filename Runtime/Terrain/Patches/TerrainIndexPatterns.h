#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Triangles of a 17 x 17 vertex patch for an edge mask: bit 0 left (-x), 1 right (+x), 2 top (+y),
// 3 bottom (-y); a set bit draws that side at full resolution, a clear bit stitches it to a neighbour
// of half the vertex density. Vertex (x, y) is index 17 * x + y.
namespace TerrainIndexPatterns
{
constexpr int32_t kMaskCount = 16;
constexpr uint32_t kRegularMask = 15;

// The plain triangle list, appended to out.
void BuildTriangles(uint32_t edgeMask, dynamic_array<uint32_t>& out);

// The same list as one strip; empty when the strip builder cannot make one.
void BuildStrip(uint32_t edgeMask, dynamic_array<uint16_t>& out);

// What a mask's shared index buffer holds: the strip turned back into a list.
void BuildDrawList(uint32_t edgeMask, dynamic_array<uint16_t>& out);
} // namespace TerrainIndexPatterns
