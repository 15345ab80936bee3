#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstddef>
#include <cstdint>

// Software decoding of the block formats a device may be unable to sample, into RGBA32 pixels.

// Decodes a width x height image of format (srcSize bytes at src) into dst, rows of dstWidth x 4 bytes,
// dstWidth x dstHeight pixels. The destination is cleared first, so a format without a decoder (DXT,
// BC, ATC, EAC, crunched) leaves it zero and answers false. The destination format is always RGBA32.
bool DecompressNativeTextureFormat(TextureFormat format, TextureFormat destinationFormat, int32_t width,
                                   int32_t height, const uint8_t* src, size_t srcSize, int32_t dstWidth,
                                   int32_t dstHeight, uint8_t* dst);

// The side that decoded sizes are rounded up to: 4 for the 4x4 block formats, the footprint for ASTC,
// 8 for PVRTC (two blocks on the short side; 2 bpp decodes its 16 x 8 minimum and keeps what is asked),
// 1 for the rest.
int32_t GetDecompressionBlockSide(TextureFormat format);

// The decoded region that covers a rectangle of an image: pixels (RGBA32, rows of regionWidth pixels,
// under the TempAlloc label, freed by the caller) start at the block corner at or before (x, y); the
// rectangle's pixel (i, j) is region pixel (x mod blockSide + i, y mod blockSide + j). PVRTC decodes the
// whole image (blockSide = regionWidth = texWidth). pixels is null when nothing could be decoded.
struct DecompressedRect
{
    uint8_t* pixels = nullptr;
    int32_t blockSide = 0;
    int32_t regionWidth = 0;
    bool isFloat = false;
    bool decoded = false;
};
DecompressedRect DecompressTextureRect(const uint8_t* src, size_t srcSize, int32_t texWidth,
                                       int32_t texHeight, TextureFormat format, int32_t x, int32_t y,
                                       int32_t width, int32_t height);
void FreeDecompressedRect(DecompressedRect& rect);
