#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Images/ImageReference.h"

#include <cstdint>

class Texture2D;

// Sizes the texture for a decoded picture: re-initialised (keeping its mip-map setting) unless it
// already holds pixels of that size and format. When the format is uncompressed, image is its
// writable level 0. False when the texture cannot be initialised or keeps no pixels.
bool PrepareTextureForDecode(Texture2D& texture, TextureFormat format, int32_t width, int32_t height,
                             ImageReference* image);

// Decode a PNG or JPEG held in memory into level 0 of the texture, bottom row first, in format (ARGB32
// is what PNG is asked for, RGB24 what JPEG is). With compress the texture becomes DXT5 of the
// picture's size and the pixels go to scratch instead. False when the data does not decode.
bool LoadPngIntoTexture(Texture2D& texture, const uint8_t* data, uint64_t size, bool compress,
                        TextureFormat format, dynamic_array<uint8_t>& scratch);
bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* data, uint64_t size, bool compress,
                         TextureFormat format, dynamic_array<uint8_t>& scratch);
