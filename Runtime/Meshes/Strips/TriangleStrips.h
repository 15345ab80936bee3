#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Triangles of a strip are the windows (s[i], s[i+1], s[i+2]); windows that repeat an index only join
// strip pieces and are never counted or emitted.
uint32_t CountTrianglesInStrip(const uint16_t* strip, uint32_t count);

// Writes the strip's triangles, three indices each, swapping the first two at odd window positions so
// every triangle keeps the strip's winding. The destination holds 3 x CountTrianglesInStrip entries.
void Destripify(const uint16_t* strip, uint32_t count, uint16_t* out);
void Destripify(const uint16_t* strip, uint32_t count, uint32_t* out);

// Append forms: the array grows by 3 x CountTrianglesInStrip and the triangles follow its old contents.
void Destripify(const uint16_t* strip, uint32_t count, dynamic_array<uint16_t>& out);
void Destripify(const uint16_t* strip, uint32_t count, dynamic_array<uint32_t>& out);

// One strip for a whole triangle list (whole triangles only), held in an array whose capacity is exactly
// the strip's length; or false with the output empty: for no indices, for a list that is not
// edge-manifold, or when the triangles do not join into one strip.
bool Stripify(const uint32_t* indices, uint32_t indexCount, dynamic_array<uint32_t>& out);
