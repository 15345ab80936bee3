#pragma once

#include <cstdint>

class Texture2D;

// Turns a PNG (first byte 0x89) or JPEG (first byte 0xFF) held in memory into the texture's pixels and
// uploads them, rebuilding the mip maps first when the texture has them. Anything that does not decode
// gives an 8x8 RGB24 question-mark picture instead, and still true; false only when not even that can
// be made, or when compression is asked for (the decoded pixels are not compressed here).
// makeNonReadable drops the CPU copy's readability as Apply does.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, uint64_t size, bool compress,
                          bool makeNonReadable);
// The same without the upload.
bool DecodeImageIntoTexture(Texture2D& texture, const uint8_t* data, uint64_t size, bool compress,
                            bool makeNonReadable);

// The placeholder's 8 rows of 8 RGB24 pixels, bottom row first.
extern const uint8_t MissingImagePixels[192];
