#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

// Rebuilds levels 1..n-1 of the mip chain at data from level 0, each level from the one before. The
// buffer holds the whole chain, rows tightly packed, volume slices consecutive.
void BuildMipMaps(uint8_t* data, int32_t width, int32_t height, int32_t depth, TextureFormat format);
