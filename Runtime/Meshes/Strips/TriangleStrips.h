#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Appends a strip's triangles: each window of three pairwise different indices, with the first two
// swapped at odd window positions so every triangle keeps the strip's winding.
void ExpandTriangleStrip(const uint16_t* strip, uint32_t count, dynamic_array<uint32_t>& out);

// One strip for a whole triangle list (whole triangles only), or false with the output empty: for no
// indices, for a list that is not edge-manifold, or when the triangles do not join into one strip.
bool StripifyTriangleList(const uint32_t* indices, uint32_t indexCount, dynamic_array<uint32_t>& out);
