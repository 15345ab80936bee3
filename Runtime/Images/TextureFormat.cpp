/*
 * Answers size, class and mip questions about texture formats, nearly all from the rows of
 * kTextureFormatInfo. GetTextureFormatInfo is the bounds-checked way in, and the class predicates
 * go through HasClass on top of it. Sizes build up from one image to one mip level to a whole
 * chain, in 64-bit arithmetic.
 */
#include "Runtime/Images/TextureFormat.h"

#include "Runtime/Images/TextureFormatTable.h"

#include <algorithm>

namespace
{
// The image-only formats 1000..1002.
const int32_t kImageOnlyBytes[3] = {4, 1, 2};

// Rounds up for non-negative values: 10 over 4 gives 13 / 4 = 3.
int64_t CeilDiv(int64_t value, int64_t divisor)
{
    return (value + divisor - 1) / divisor;
}
} // namespace

const TextureFormatInfo* GetTextureFormatInfo(TextureFormat format)
{
    if (format < 0 || format >= kTexFormatTotalCount)
        return nullptr;
    return &kTextureFormatInfo[format];
}

int32_t GetBytesFromTextureFormat(TextureFormat format)
{
    if (const TextureFormatInfo* info = GetTextureFormatInfo(format))
        return info->bytesPerPixel;
    // The formats from 1000 up have no table row, so their bytes come from a small array indexed
    // from 1000; a number in neither range counts as 0 bytes.
    if (format >= kTexFormatABGR32 && format <= kTexFormatARGB1555)
        return kImageOnlyBytes[format - kTexFormatABGR32];
    return 0;
}

int32_t GetRowBytesFromWidthAndFormat(int32_t width, TextureFormat format)
{
    return width * GetBytesFromTextureFormat(format);
}

namespace
{
bool HasClass(TextureFormat format, uint8_t classBit)
{
    const TextureFormatInfo* info = GetTextureFormatInfo(format);
    // A format without a row belongs to no class, so the predicates answer false instead of
    // reading past the table.
    return info != nullptr && (info->classes & classBit) != 0;
}
} // namespace

int32_t GetTextureFormatBlockSize(TextureFormat format)
{
    return HasClass(format, kTexClassBlock4) ? 4 : 1;
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return HasClass(format, kTexClassCompressed);
}

bool IsValidImageFormat(TextureFormat format)
{
    // These two lie outside the table, where HasClass is false, so they have to be named.
    return HasClass(format, kTexClassImage) || format == kTexFormatABGR32 || format == kTexFormatARGB1555;
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    return HasClass(format, kTexClassAlpha);
}

bool IsFloatTextureFormat(TextureFormat format)
{
    return HasClass(format, kTexClassFloat);
}

bool IsHalfTextureFormat(TextureFormat format)
{
    return HasClass(format, kTexClassHalf);
}

bool IsHDRTextureFormat(TextureFormat format)
{
    return HasClass(format, kTexClassHDR);
}

int64_t ComputeTextureSize(int32_t width, int32_t height, TextureFormat format)
{
    if (width < 1 || height < 1)
        return 0;
    const TextureFormatInfo* info = GetTextureFormatInfo(format);
    // Without a row, the size is plain rows of pixels: a 4x4 image of format 1002 takes 4 * 8 = 32
    // bytes.
    if (info == nullptr)
        return static_cast<int64_t>(height) * GetRowBytesFromWidthAndFormat(width, format);
    switch (info->sizing)
    {
    case kSizeBlocks:
        // Partial blocks count as whole ones: 10x6 in DXT1 is 3 * 2 blocks of 8 bytes, 48 in all.
        return CeilDiv(width, info->blockWidth) * CeilDiv(height, info->blockHeight) * info->blockAmount;
    case kSizeBits:
        // A bit count over at least the minimum footprint, not rounded to whole blocks.
        return (static_cast<int64_t>(std::max<int32_t>(width, info->blockWidth)) *
                    std::max<int32_t>(height, info->blockHeight) * info->blockAmount +
                7) /
               8;
    default:
        return static_cast<int64_t>(height) * width * info->bytesPerPixel;
    }
}

int64_t ComputeMipLevelSize(int32_t width, int32_t height, TextureFormat format, int32_t level)
{
    // A side that shifts down to 0 is held at 1, so 8x2 at level 2 is sized as 2x1.
    return ComputeTextureSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
}

int64_t ComputeMipChainSize(int32_t width, int32_t height, TextureFormat format, int32_t levelCount)
{
    int64_t size = 0;
    for (int32_t level = 0; level < levelCount; ++level)
        size += ComputeMipLevelSize(width, height, format, level);
    return size;
}

int64_t ComputeTextureSizeWithMips(int32_t width, int32_t height, TextureFormat format)
{
    return ComputeMipChainSize(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

// Halves the search three times, by 16, 8 and 4 bits, then looks up the remaining nibble. For 300
// the shift by 8 leaves 1, giving 8 + 0 = 8.
int32_t HighestBit(uint32_t value)
{
    static const int8_t kNibble[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    int32_t base = 0;
    if (value >> 16)
    {
        value >>= 16;
        base += 16;
    }
    if (value >> 8)
    {
        value >>= 8;
        base += 8;
    }
    if (value >> 4)
    {
        value >>= 4;
        base += 4;
    }
    return value == 0 ? -1 : base + kNibble[value];
}

int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth)
{
    const int32_t highest = std::max({HighestBit(static_cast<uint32_t>(width)),
                                      HighestBit(static_cast<uint32_t>(height)),
                                      HighestBit(static_cast<uint32_t>(depth))});
    // The largest side decides, so 256x16 has 9 levels; HighestBit's -1 for zero makes an all-zero
    // size come out as 0.
    return highest + 1;
}

int32_t GetCompressedBlockSide(TextureFormat format)
{
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return kTextureFormatInfo[format].blockWidth;
    return 4;
}

int32_t GetCompressedBlockBytes(TextureFormat format)
{
    const TextureFormatInfo* info = GetTextureFormatInfo(format);
    if (info == nullptr || (info->classes & kTexClassBlock4) == 0)
        return 16;
    // 4x4 families: counted per block, or four bits per pixel for the half-size bit-counted ones.
    if (info->sizing == kSizeBlocks)
        return info->blockAmount;
    // Four bits over 16 pixels make 8 bytes, as for ETC_RGB4; eight bits make 16, as for EAC_RG.
    return info->sizing == kSizeBits && info->blockAmount == 4 ? 8 : 16;
}

bool IsDepthRenderTextureFormat(RenderTextureFormat format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowmap;
}

bool IsHDRRenderTextureFormat(RenderTextureFormat format)
{
    switch (format)
    {
    case kRTFormatARGBHalf:
    case kRTFormatARGBFloat:
    case kRTFormatRGFloat:
    case kRTFormatRGHalf:
    case kRTFormatRFloat:
    case kRTFormatRHalf:
    case kRTFormatRGB111110Float:
        return true;
    default:
        return false;
    }
}
