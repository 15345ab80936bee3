#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Material;

// Draws the skybox material into the GI sky cube (6 x r x r linear texels of four floats), face by face
// through a temporary render texture that is read back; the multiplier scales the gamma-encoded faces.
// False when no device, frame or render texture is to be had; every device state it changes is put back.
bool RenderSkyboxIntoCube(Material& skybox, float multiplier, const Vector3f& sunDirection, uint32_t resolution,
                          float* buffer);
