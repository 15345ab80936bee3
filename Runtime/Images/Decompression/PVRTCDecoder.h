#pragma once

#include <cstddef>
#include <cstdint>

// A PVRTC image (2 or 4 bits per pixel, Morton-ordered 8-byte blocks of 8x4 or 4x4 pixels, at least
// two blocks per axis) to RGBA32 rows of dstWidth x 4 bytes, clipped to dstWidth x dstHeight. Blocks
// whose index lies past srcSize read as zero.
void DecodePVRTCImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                      bool twoBitsPerPixel, int32_t dstWidth, int32_t dstHeight);
