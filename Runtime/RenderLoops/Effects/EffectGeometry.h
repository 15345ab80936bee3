#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// Position, colour and first texture coordinate: the vertex of halos and flare elements.
struct EffectVertex
{
    Vector3f position;
    ColorRGBA8 color;
    float uv[2];
};
static_assert(sizeof(EffectVertex) == 24, "effect vertices are 24 bytes");

// Channel mask of EffectVertex: position, colour and the first texture coordinate.
constexpr uint32_t kEffectVertexChannels = 13;

// Right and up axes of a basis at `from` looking at `to`, world up as the reference unless it runs along
// the view direction, then (1, 0, 0).
void EffectBasisTowards(const Vector3f& from, const Vector3f& to, bool useWorldUp, const Vector3f& up,
                        Vector3f& right, Vector3f& outUp);

// r, g and b from sRGB to linear, re-packed to bytes; alpha as it was.
ColorRGBA8 EffectColorToLinear(ColorRGBA8 color);
