#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

// Whether a stored texture description can carry pixels: sizes 0..16384, a known (or crunched)
// format, 1 to the full chain of mip levels, a positive image count, an image size that holds the chain
// and a total that fits 32 bits. byteCount must be 0 (streamed) or exactly image size x image count.
bool IsValidStoredTexture2D(int32_t width, int32_t height, TextureFormat format, int32_t mipCount,
                            int32_t completeImageSize, int32_t imageCount, uint32_t byteCount);
