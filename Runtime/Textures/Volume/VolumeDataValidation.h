#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

// Whether stored array and volume descriptions fit the bytes read: sizes in range, a known format, a
// mip count within the chain, and (when bytes were stored) every slice's chain, or the volume's chain,
// inside them. A byte count of 0 (streamed data) passes once the description does.
bool IsValidStoredArray(int32_t width, int32_t height, int32_t slices, TextureFormat format, int32_t mipCount,
                        uint64_t bytesPerSlice, uint32_t byteCount);
bool IsValidStoredVolume(int32_t width, int32_t height, int32_t depth, TextureFormat format, int32_t mipCount,
                         uint32_t byteCount);
