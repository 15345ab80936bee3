#pragma once

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/Color.h"

#include <cstdint>

class Material;
struct ImageReference;

// The sky's light as a cube of 6 x r x r linear texels of four floats, faces +X, -X, +Y, -Y, +Z, -Z.
// False without a buffer, or when the sky cannot be drawn into it.
bool RenderGIEnvironment(uint32_t resolution, float* buffer);
// One colour into every texel.
void FillEnvironmentFlat(const ColorRGBA& colour, uint32_t resolution, float* buffer);
// One read-back face (four bytes or four floats a texel, alpha first; other formats are ignored) into
// the cube, the multiplier applied to gamma-encoded values.
void StoreEnvironmentFace(float* buffer, float multiplier, const ImageReference& image, int32_t face,
                          bool gammaEncoded);
// Whatever goes into the cube; equal environments give equal values.
Hash128 ComputeEnvironmentHash();
// The material's saved values that reach its GI look (not its textures themselves); zero without one.
Hash128 ComputeMaterialHashForGI(const Material* material);
