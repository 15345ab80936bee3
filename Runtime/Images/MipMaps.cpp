/*
 * Fills a mip chain in place, walking from the largest level to the smallest, each output becoming
 * the next input. BuildMipMaps halves flat levels with a bilinear blit; for volumes it halves two
 * neighbouring slices, one into the output and one into a scratch slice, and averages the pair
 * into the output. Depth never grows along the chain, so once it reaches 1 the flat path handles
 * the remaining levels.
 */
#include "Runtime/Images/MipMaps.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Images/ImageReference.h"

#include <algorithm>
#include <cstring>

namespace
{
// Both views use tightly packed rows. A format that images may not carry gives empty views, and
// the blit then writes nothing.
void HalveSlice(uint8_t* from, int32_t w, int32_t h, uint8_t* to, int32_t w2, int32_t h2, TextureFormat format,
                int32_t bytes)
{
    const ImageReference source(w, h, w * bytes, format, from);
    ImageReference destination(w2, h2, w2 * bytes, format, to);
    ImageReference::BlitImage(source, destination, kBlitModeBilinear);
}

// destination = the average of destination and other, value by value.
void AverageSlices(uint8_t* destination, const uint8_t* other, size_t bytes, TextureFormat format)
{
    if (IsHalfTextureFormat(format))
    {
        // Going through memcpy asks no alignment of the byte buffers.
        for (size_t i = 0; i + 2 <= bytes; i += 2)
        {
            uint16_t a, b;
            std::memcpy(&a, destination + i, 2);
            std::memcpy(&b, other + i, 2);
            const uint16_t average = FloatToHalf((HalfToFloat(a) + HalfToFloat(b)) * 0.5f);
            std::memcpy(destination + i, &average, 2);
        }
    }
    else if (IsFloatTextureFormat(format))
    {
        for (size_t i = 0; i + 4 <= bytes; i += 4)
        {
            float a, b;
            std::memcpy(&a, destination + i, 4);
            std::memcpy(&b, other + i, 4);
            const float average = (a + b) * 0.5f;
            std::memcpy(destination + i, &average, 4);
        }
    }
    else
    {
        // The sum is taken as int, so 255 and 254 give 509 and then 254 without wrapping; odd sums
        // round down.
        for (size_t i = 0; i < bytes; ++i)
            destination[i] = static_cast<uint8_t>((destination[i] + other[i]) >> 1);
    }
}
} // namespace

void BuildMipMaps(uint8_t* data, int32_t width, int32_t height, int32_t depth, TextureFormat format)
{
    if (width == 0 || height == 0)
    {
        LogReport(kLogModeWarning, 0, "Invalid width (%d) or height (%d) used for creating mipmaps.", width, height);
        return;
    }
    const int32_t bytes = GetBytesFromTextureFormat(format);
    const int32_t levels = CalculateMipMapCount3D(width, height, depth);
    if (levels < 2)
        return;
    uint8_t* slice = nullptr;
    int32_t w = width, h = height, d = depth;
    uint8_t* level = data;
    for (int32_t i = 0; i < levels - 1; ++i)
    {
        const int32_t w2 = std::max(w / 2, 1), h2 = std::max(h / 2, 1), d2 = std::max(d / 2, 1);
        const size_t levelBytes = static_cast<size_t>(w) * h * d * bytes;
        // Levels follow one another without padding: for 4 x 2 x 2 pixels of 4 bytes, level 1
        // starts at byte 64 and level 2 at byte 72.
        uint8_t* next = level + levelBytes;
        if (d < 2)
            HalveSlice(level, w, h, next, w2, h2, format, bytes);
        else if (bytes > 0)
        {
            const size_t sliceBytes = static_cast<size_t>(w) * h * bytes;
            const size_t halfSliceBytes = static_cast<size_t>(w2) * h2 * bytes;
            // One scratch slice for the call: the largest halved slice is the first.
            if (slice == nullptr)
                slice = static_cast<uint8_t*>(AllocateWithLabel(halfSliceBytes + bytes, 16, kMemTempAlloc));
            for (int32_t j = 0; j < d2; ++j)
            {
                uint8_t* out = next + halfSliceBytes * j;
                // With an odd depth the last slice is not read: depth 3 gives d2 = 1, which uses
                // slices 0 and 1.
                HalveSlice(level + sliceBytes * (2 * j), w, h, out, w2, h2, format, bytes);
                HalveSlice(level + sliceBytes * (2 * j + 1), w, h, slice, w2, h2, format, bytes);
                AverageSlices(out, slice, halfSliceBytes, format);
            }
        }
        level = next;
        w = w2;
        h = h2;
        d = d2;
    }
    if (slice != nullptr)
        FreeWithLabel(slice, kMemTempAlloc);
}
