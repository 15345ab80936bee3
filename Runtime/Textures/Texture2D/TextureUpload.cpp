/*
 * Uploads a 2D mip chain after leaving out its largest levels. The master limit is applied first
 * and the device's maximum size may then drop more; the data pointer, byte count and level count
 * are all shifted by the same number of levels.
 */
#include "Runtime/Textures/Texture2D/TextureUpload.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"

#include <algorithm>

namespace
{
// The smallest side a limited texture keeps.
const int32_t kMinimumLimitedSize = 8;
const int32_t kColorSpaceSRGB = 1;
} // namespace

int32_t GetLevelsDroppedByLimit(int32_t width, int32_t height, int32_t mipCount, int32_t limit)
{
    // For 64 x 64 with 7 levels and a limit of 5, the loop steps back from 5 to 3, where the side
    // is 8. A 4 x 4 texture drops nothing.
    int32_t dropped = std::max(0, std::min(limit, mipCount - 1));
    while (dropped > 0 &&
           ((width >> dropped) < kMinimumLimitedSize || (height >> dropped) < kMinimumLimitedSize))
        --dropped;
    return dropped;
}

void UploadTexture2DImage(GfxDevice& device, TextureID texture, const uint8_t* data, int32_t width,
                          int32_t height, TextureFormat format, int32_t mipCount, uint32_t uploadFlags,
                          TextureUsageMode usage, TextureColorSpace colorSpace, int32_t masterTextureLimit)
{
    const int64_t totalSize = ComputeMipChainSize(width, height, format, mipCount);
    int32_t dropped = GetLevelsDroppedByLimit(width, height, mipCount, masterTextureLimit);
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    // The device maximum overrides the minimum side kept above, but the last level stays.
    while (dropped < mipCount - 1 &&
           (std::max(width >> dropped, 1) > maxSize || std::max(height >> dropped, 1) > maxSize))
        ++dropped;
    int32_t levelWidth = std::max(width >> dropped, 1);
    int32_t levelHeight = std::max(height >> dropped, 1);

    const bool sRGB = colorSpace == kColorSpaceSRGB;
    // Reached when even the last level is too large, for example a single 8192 level on a 4096
    // device.
    if (levelWidth > maxSize || levelHeight > maxSize)
    {
        static const uint8_t kFallbackTexel[4] = {255, 128, 128, 255};
        device.UploadTexture2D(texture, kTexDim2D, kFallbackTexel, sizeof(kFallbackTexel), 1, 1,
                               GetGraphicsFormatFromTextureFormat(kTexFormatARGB32, sRGB), 1, uploadFlags,
                               usage, colorSpace);
        return;
    }
    // Size of the dropped levels: dropping one from an 8 x 8 RGBA32 chain starts 256 bytes in.
    const int64_t skipped = ComputeMipChainSize(width, height, format, dropped);
    device.UploadTexture2D(texture, kTexDim2D, data + skipped, static_cast<int>(totalSize - skipped),
                           levelWidth, levelHeight, GetGraphicsFormatFromTextureFormat(format, sRGB),
                           mipCount - dropped, uploadFlags, usage, colorSpace);
}
