/*
 * Checks a stored texture description with plain range and size tests, ordered so that each later
 * calculation works on values already bounded.
 */
#include "Runtime/Textures/Texture2D/TextureDataValidation.h"

#include "Runtime/Textures/Base/DecompressionChecks.h"

#include <algorithm>
#include <climits>

namespace
{
const int32_t kMaxStoredSize = 16384;
}

bool IsValidStoredTexture2D(int32_t width, int32_t height, TextureFormat format, int32_t mipCount,
                            int32_t completeImageSize, int32_t imageCount, uint32_t byteCount)
{
    if (width < 0 || height < 0 || width > kMaxStoredSize || height > kMaxStoredSize)
        return false;
    if (!IsValidTextureFormat(format) && format != kTexFormatDXT1Crunched && format != kTexFormatDXT5Crunched)
        return false;
    // The inner maximum keeps one level acceptable for a texture of size 0.
    if (mipCount < 1 || mipCount > std::max(CalculateMipMapCount3D(width, height, 1), 1))
        return false;
    if (imageCount < 1 || completeImageSize < 0)
        return false;
    if (completeImageSize < ComputeMipChainSize(width, height, format, mipCount))
        return false;
    // Computed in 64 bits, as 65536 bytes x 65536 images would wrap to 0 in 32. The next test also
    // leaves room for one extra pixel below INT32_MAX.
    const int64_t total = static_cast<int64_t>(completeImageSize) * imageCount;
    if (total + GetUncompressedBytesPerPixel(format) > INT32_MAX)
        return false;
    return byteCount == 0 || static_cast<int64_t>(byteCount) == total;
}
