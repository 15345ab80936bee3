#pragma once

#include "Runtime/Images/Decompression/ASTCDecoder.h"
#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

// Whether texture data must be decoded on the CPU before upload: a block-compressed format the device
// cannot sample.
bool NeedsSoftwareDecompression(TextureFormat format);
// The console line that says so, by format family.
void WarnSoftwareDecompression(TextureFormat format);

// The formats a texture may be created in at run time: 1..27, 30..36 and 41..63.
bool IsValidTextureFormat(TextureFormat format);
// 0 for block-compressed formats, else the bytes of one pixel: the spare bytes after texture pixels.
int32_t GetUncompressedBytesPerPixel(TextureFormat format);
// Extra bytes after the pixels of every owned image.
int32_t GetImageAllocationMargin();
