/*
 * Turns block-compressed pixels into RGBA32, either a whole image at once or just the blocks that
 * cover a rectangle. DecompressTextureRect rounds the rectangle out to block edges, finds each
 * strip of blocks in the source and hands it to DecompressNativeTextureFormat, which picks the
 * decoder by format. PVRTC skips the strips and is decoded whole. The returned pixels stay
 * allocated until FreeDecompressedRect is called.
 */
#include "Runtime/Images/Decompression/TextureDecompression.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Images/Decompression/ASTCDecoder.h"
#include "Runtime/Images/Decompression/ETCDecoder.h"
#include "Runtime/Images/Decompression/PVRTCDecoder.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsPVRTC(TextureFormat format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

int32_t ASTCFootprint(TextureFormat format)
{
    // The RGB and RGBA formats run through the same six sizes, so the remainder picks the side:
    // offset 8 gives index 2, a 6x6 footprint. Outside the range the result is 0, which callers
    // use as the test for ASTC.
    static const int32_t kSides[6] = {4, 5, 6, 8, 10, 12};
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
        return kSides[(format - kTexFormatASTC_RGB_4x4) % 6];
    return 0;
}

int32_t RoundUp(int32_t value, int32_t side)
{
    // Rounds up by integer division: 13 with side 4 becomes 16, while 12 stays 12.
    return (value + side - 1) / side * side;
}
} // namespace

bool DecompressNativeTextureFormat(TextureFormat format, TextureFormat, int32_t width, int32_t height,
                                   const uint8_t* src, size_t srcSize, int32_t dstWidth, int32_t dstHeight,
                                   uint8_t* dst)
{
    if (dst == nullptr || dstWidth <= 0 || dstHeight <= 0)
        return false;
    // The clear comes before the source checks, so a missing source still leaves dst zeroed.
    std::memset(dst, 0, static_cast<size_t>(dstWidth) * dstHeight * 4);
    if (src == nullptr || width <= 0 || height <= 0)
        return false;
    switch (format)
    {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        DecodePVRTCImage(dst, src, srcSize, width, height, true, dstWidth, dstHeight);
        return true;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        DecodePVRTCImage(dst, src, srcSize, width, height, false, dstWidth, dstHeight);
        return true;
    case kTexFormatETC_RGB4:
    case kTexFormatETC2_RGB:
        DecodeETCImage(dst, src, srcSize, width, height, dstWidth, dstHeight);
        return true;
    case kTexFormatETC2_RGBA1:
        DecodeETC2PunchThroughImage(dst, src, srcSize, width, height, dstWidth, dstHeight);
        return true;
    case kTexFormatETC2_RGBA8:
        DecodeETC2RGBA8Image(dst, src, srcSize, width, height, dstWidth, dstHeight);
        return true;
    default:
        break;
    }
    // Side 0 drops through to the false result. Unlike the cases above, ASTC returns the decoder's
    // own verdict.
    if (const int32_t side = ASTCFootprint(format))
        return DecodeASTCImage(dst, src, srcSize, width, height, side, dstWidth, dstHeight);
    return false;
}

int32_t GetDecompressionBlockSide(TextureFormat format)
{
    if (IsPVRTC(format))
        return 8;
    if (const int32_t side = ASTCFootprint(format))
        return side;
    return GetTextureFormatBlockSize(format);
}

DecompressedRect DecompressTextureRect(const uint8_t* src, size_t srcSize, int32_t texWidth,
                                       int32_t texHeight, TextureFormat format, int32_t x, int32_t y,
                                       int32_t width, int32_t height)
{
    DecompressedRect rect;
    if (src == nullptr || texWidth <= 0 || texHeight <= 0 || width <= 0 || height <= 0 || x < 0 || y < 0)
        return rect;
    // PVRTC blocks are in Morton order, so a row of blocks is not one run of bytes and the strip
    // loop below cannot address it.
    if (IsPVRTC(format))
    {
        rect.blockSide = rect.regionWidth = texWidth;
        rect.pixels = static_cast<uint8_t*>(
            AllocateWithLabel(static_cast<size_t>(texWidth) * texHeight * 4, 16, kMemTempAlloc));
        rect.decoded = DecompressNativeTextureFormat(format, kTexFormatRGBA32, texWidth, texHeight, src,
                                                     srcSize, texWidth, texHeight, rect.pixels);
        return rect;
    }
    // ASTC rows are footprint-high, not one pixel as the size table's block side says.
    const int32_t side =
        ASTCFootprint(format) != 0 ? ASTCFootprint(format) : GetTextureFormatBlockSize(format);
    // With side 6, x = 7 and width 8 give regionX 6; the right edge 15 rounds up to 18, so
    // regionWidth is 12.
    const int32_t regionX = x / side * side, regionY = y / side * side;
    const int32_t regionWidth = RoundUp(x + width, side) - regionX;
    const int32_t regionHeight = RoundUp(y + height, side) - regionY;
    rect.blockSide = side;
    rect.regionWidth = regionWidth;
    const size_t stripBytes = static_cast<size_t>(regionWidth) * side * 4;
    rect.pixels =
        static_cast<uint8_t*>(AllocateWithLabel(stripBytes * (regionHeight / side), 16, kMemTempAlloc));
    rect.decoded = true;
    for (int32_t strip = 0; strip < regionHeight / side; ++strip)
    {
        // The first term counts the bytes of the block rows above this strip, the second those of
        // the blocks left of regionX. The max keeps a texture narrower than a block at one full
        // block per row.
        const int64_t offset = ComputeTextureSize(std::max(texWidth, side), regionY + strip * side, format) +
                               ComputeTextureSize(regionX, side, format);
        uint8_t* out = rect.pixels + strip * stripBytes;
        // A strip that starts past the data is zeroed here, since the decoder that would clear it
        // is not called. The loop goes on, so the other strips still get their pixels.
        if (offset < 0 || static_cast<size_t>(offset) >= srcSize)
        {
            std::memset(out, 0, stripBytes);
            rect.decoded = false;
            continue;
        }
        rect.decoded &=
            DecompressNativeTextureFormat(format, kTexFormatRGBA32, regionWidth, side, src + offset,
                                          srcSize - static_cast<size_t>(offset), regionWidth, side, out);
    }
    return rect;
}

void FreeDecompressedRect(DecompressedRect& rect)
{
    // The label must match the one used for the allocation.
    FreeWithLabel(rect.pixels, kMemTempAlloc);
    rect.pixels = nullptr;
}
