#pragma once

#include "Runtime/Images/ImageReference.h"

#include <cstdint>

class SharedTextureData;

// The level of a source chain closest in size to a width x height destination: the levels the larger
// side is above it, never past the source's last level.
int32_t BestMatchingMipLevel(const SharedTextureData& source, int32_t width, int32_t height);

// One level of one face of source into destination (decoded in software when block compressed): the
// best-matching level when matchSize is set, else level 0. Blit mode 0 copies it at its size and repeats
// its last column and row over the rest; other modes scale and convert. False when decoding failed or
// the source lacks the level's bytes.
bool ExtractMipImage(const SharedTextureData& source, ImageReference& destination, int32_t blitMode,
                     bool matchSize, int32_t face);

// The compressed blocks of the best-matching level of one face, placed in a destination of width x height
// pixels in the source's format, block row by block row.
void CopyMipBlocks(const SharedTextureData& source, uint8_t* destination, int32_t width, int32_t height,
                   int32_t face);

// Fills level `mip` of face `face` of destination from source: by block copy when asked and the
// destination is block compressed, else by ExtractMipImage with matching size (bilinear when blit is
// set, else copied and edge-extended).
void CopyPixelDataMip(const SharedTextureData& source, SharedTextureData& destination, int32_t face,
                      int32_t mip, bool blockCopy, bool blit);
