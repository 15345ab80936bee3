#pragma once

#include "Runtime/Core/Math/Rect.h"

#include <cstdint>

class RenderTexture;
class Texture;

// Blends two cubemaps into every mip of the target (only the first when the target makes its own mips),
// t clamped to 0..1. False, drawing nothing, while "Hidden/CubeBlend" cannot be found.
bool BlendCubemaps(Texture* a, Texture* b, RenderTexture* target, float t);

enum CubemapFilterFlags : uint32_t
{
    // The work cubemap already holds the mip before the first one of this call.
    kCubemapFilterWorkHoldsPreviousMip = 1u << 0,
};

// Blurs the mip chain of the source into progressively wider reflections, ping-ponging through work (a
// second cube of the same size). The face mask (bits 0..5) and the mip range select the work of this call,
// so one cubemap can be filtered over several frames; finish asks for the final pass once the smallest mip
// is blurred. 1 when this call completed face 5, 0 when more calls are needed, -1 (drawing nothing) for a
// null cube or while "Hidden/CubeCopy" or "Hidden/CubeBlur" cannot be found.
int FilterCubemapMips(RenderTexture* source, RenderTexture* work, uint32_t flags, uint32_t faceMask, int firstMip,
                      int lastMip, bool finish);

// The mip level of the work cube that the final pass samples for mip u of a cube of the given size.
float GetCubemapFilterSampleLevel(int u, int size);

// The whole display as viewport, with a pixel projection over it and an identity view.
void SetupDisplayPixelViewport(int displayIndex);
// The rectangle rounded to whole pixels as the device viewport.
void SetViewportFromRect(const Rectf& rect);

// Forgets (without destroying) the cached cube materials at runtime clean-up.
void ForgetCubemapFilterMaterials();
