/*
 * Rebuilds three-component normals from pixels that keep only x and y, deriving z from the unit
 * length.
 */
#include "Runtime/Images/NormalMapUnpacking.h"

#include <algorithm>
#include <cmath>

void UnpackNormalMapPixels(uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i, pixels += 4)
    {
        const float x = pixels[3] / 255.0f * 2.0f - 1.0f;
        const float y = pixels[1] / 255.0f * 2.0f - 1.0f;
        const float zSquared = 1.0f - x * x - y * y;
        uint32_t z = 0;
        // Stored x and y can exceed unit length together; z then stays 0 instead of taking the
        // root of a negative number.
        if (zSquared >= 0.0f)
            z = std::min(static_cast<uint32_t>(std::sqrt(zSquared) * 255.0f), 255u);
        // Red must take x before alpha is overwritten.
        pixels[0] = pixels[3];
        pixels[2] = static_cast<uint8_t>(z);
        pixels[3] = 255;
    }
}

void UnpackNormalMapImage(ImageReference& image)
{
    if (image.IsValidImage())
        UnpackNormalMapPixels(image.data, static_cast<size_t>(image.width) * image.height);
}
