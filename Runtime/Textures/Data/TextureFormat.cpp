/*
 * Computes the byte sizes of images and the offsets of their mip levels from a format number.
 * CalculateImageSize sends plain formats through a bytes-per-pixel table and block formats through
 * a block layout, and CalculateMipOffset adds up its results level by level.
 */
#include "Runtime/Textures/Data/TextureFormat.h"

#include <algorithm>

// Tests numeric ranges of the format enum, so a block format added outside them would be sized by
// the bytes-per-pixel table.
bool IsCompressedTextureFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 36) || (format >= 41 && format <= 59);
}

int32_t GetBytesFromTextureFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatR16:
    case kTexFormatRGBA4444:
    case kTexFormatRHalf:
    case kTexFormatYUY2:
        return 2;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatRGHalf:
    case kTexFormatRFloat:
    case kTexFormatRGB9e5Float:
        return 4;
    case kTexFormatRGBAHalf:
    case kTexFormatRGFloat:
        return 8;
    case kTexFormatRGBAFloat:
        return 16;
    default:
        // Block formats and unknown values have no whole number of bytes per pixel here, so row
        // and image sizes based on this come out as 0.
        return 0;
    }
}

// Rows are tightly packed, with no alignment: 5 pixels of RGB24 take 15 bytes.
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format)
{
    return width * GetBytesFromTextureFormat(format);
}

namespace
{
// Block width, block height and bytes per block of the block formats.
void GetBlockLayout(int32_t format, int32_t* blockWidth, int32_t* blockHeight, int32_t* blockBytes)
{
    *blockWidth = 4;
    *blockHeight = 4;
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatDXT1Crunched:
    case kTexFormatBC4:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        *blockBytes = 8;
        return;
    // An 8 by 4 block in 8 bytes works out at 2 bits per pixel.
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        *blockWidth = 8;
        *blockBytes = 8;
        return;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        *blockBytes = 8;
        return;
    default:
        break;
    }
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
    {
        static const int32_t kASTCBlock[6] = {4, 5, 6, 8, 10, 12};
        // The RGB and RGBA variants follow each other in the same order of six sizes, so the
        // remainder picks the size: offset 8 gives index 2, a 6 by 6 block.
        const int32_t size = kASTCBlock[(format - kTexFormatASTC_RGB_4x4) % 6];
        *blockWidth = size;
        *blockHeight = size;
    }
    *blockBytes = 16;
}
} // namespace

int64_t CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widening before the multiplication keeps large images from overflowing 32 bits.
    if (!IsCompressedTextureFormat(format))
        return static_cast<int64_t>(width) * height * GetBytesFromTextureFormat(format);
    int32_t blockWidth, blockHeight, blockBytes;
    GetBlockLayout(format, &blockWidth, &blockHeight, &blockBytes);
    // PVRTC images are at least two blocks in each direction.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
    {
        // A 4 by 4 image in the 4-bit format is treated as 8 by 8: 4 blocks, 32 bytes.
        width = std::max(width, blockWidth * 2);
        height = std::max(height, blockHeight * 2);
    }
    // Rounds up, because a partly filled block is stored whole: a 10 by 10 DXT1 image has 3 by 3
    // blocks, 72 bytes.
    const int64_t blocksX = (width + blockWidth - 1) / blockWidth;
    const int64_t blocksY = (height + blockHeight - 1) / blockHeight;
    return blocksX * blocksY * blockBytes;
}

int64_t CalculateMipOffset(int32_t width, int32_t height, int32_t format, int32_t mipLevel)
{
    if (width == 0 || height == 0 || mipLevel < 1)
        return 0;
    int64_t offset = 0;
    // Sums the levels before the requested one, each side halving but staying at least 1. For 8 by
    // 8 DXT1, level 2 starts at 32 + 8 = 40.
    for (int32_t level = 0; level < mipLevel; ++level)
        offset += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
    return offset;
}
