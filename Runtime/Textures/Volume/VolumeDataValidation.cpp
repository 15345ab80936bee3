/*
 * Checks stored descriptions of arrays and volumes before their pixels are loaded. Both functions
 * test the sides and format first, then the mip count, and last the bytes, so the size
 * calculations run on values already in range.
 */
#include "Runtime/Textures/Volume/VolumeDataValidation.h"

#include "Runtime/Textures/Base/DecompressionChecks.h"
#include "Runtime/Textures/Volume/Texture3D.h"

#include <algorithm>

namespace
{
const int32_t kMaxStoredArraySide = 16384;
const int32_t kMaxStoredVolumeSide = 2048;

// The two crunched formats are accepted here in addition to those IsValidTextureFormat passes.
bool IsKnownFormat(TextureFormat format)
{
    return IsValidTextureFormat(format) || format == kTexFormatDXT1Crunched ||
           format == kTexFormatDXT5Crunched;
}
} // namespace

bool IsValidStoredArray(int32_t width, int32_t height, int32_t slices, TextureFormat format, int32_t mipCount,
                        uint64_t bytesPerSlice, uint32_t byteCount)
{
    if (width < 0 || height < 0 || slices < 0 || width > kMaxStoredArraySide ||
        height > kMaxStoredArraySide || !IsKnownFormat(format))
        return false;
    // Raising the chain length to at least 1 lets a description with a side of 0 pass with one
    // level.
    if (mipCount < 1 || mipCount > std::max(CalculateMipMapCount3D(width, height, 1), 1))
        return false;
    if (byteCount == 0)
        return true;
    const uint64_t chain = static_cast<uint64_t>(ComputeMipChainSize(width, height, format, mipCount));
    // A slice may be larger than its chain, but the slices together must lie inside the data: 3
    // slices of 256 bytes need 768.
    return bytesPerSlice >= chain && bytesPerSlice * static_cast<uint64_t>(slices) <= byteCount;
}

bool IsValidStoredVolume(int32_t width, int32_t height, int32_t depth, TextureFormat format, int32_t mipCount,
                         uint32_t byteCount)
{
    if (width < 0 || height < 0 || depth < 0 || width > kMaxStoredVolumeSide ||
        height > kMaxStoredVolumeSide || depth > kMaxStoredVolumeSide || !IsKnownFormat(format))
        return false;
    if (mipCount < 1 || mipCount > std::max(CalculateMipMapCount3D(width, height, depth), 1))
        return false;
    return byteCount == 0 || static_cast<uint64_t>(ComputeVolumeMipChainSize(mipCount, width, height, depth,
                                                                             format)) <= byteCount;
}
