/*
 * Finds one mip level of one face inside a texture's CPU data and moves it into an image, a block
 * buffer or a level of another texture. The source level is normally picked by size, and LocateMip
 * then turns face and level into a byte span checked against the data size. Plain formats go
 * straight to PlaceImage; compressed ones are decoded into a scratch image first, or copied as
 * blocks. A failed lookup or decode leaves the destination as it was.
 */
#include "Runtime/Textures/Base/TextureMipExtraction.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/Decompression/TextureDecompression.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/SharedTextureData.h"
#include "Runtime/Textures/Base/Texture.h"

#include <algorithm>

namespace
{
// Size and dimensions are filled in even when the lookup fails, so only bytes tells whether the
// level was found.
struct MipSpan
{
    const uint8_t* bytes = nullptr;
    int64_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where a level of a face lies, or no bytes when the data does not hold it whole.
MipSpan LocateMip(const SharedTextureData& source, int32_t face, int32_t mip)
{
    MipSpan span;
    const TextureFormat format = source.GetFormat();
    // Each side halves per level and stops at 1: level 7 of a 256 x 64 texture is 2 x 1, since 64
    // >> 7 gives 0.
    span.width = std::max(1, source.GetWidth() >> mip);
    span.height = std::max(1, source.GetHeight() >> mip);
    span.size = ComputeTextureSize(span.width, span.height, format);
    if (face < 0 || face >= source.GetImageCount() || mip < 0 || mip >= source.GetMipCount())
        return span;
    // Faces follow one another, each with its whole mip chain, so the start is the faces before
    // this one plus the levels before this one. The 64-bit face keeps the product from overflowing
    // 32 bits.
    const int64_t start = int64_t(face) * source.GetImageSize() +
                          ComputeMipChainSize(source.GetWidth(), source.GetHeight(), format, mip);
    if (start < 0 || span.size <= 0 || uint64_t(start + span.size) > source.GetDataSize())
        return span;
    // The cast only obtains the pointer. CopyPixelDataMip does write through its span, but takes
    // it from a destination that is not const.
    span.bytes = const_cast<SharedTextureData&>(source).GetData() + start;
    return span;
}

int32_t RoundUpToBlocks(int32_t value)
{
    return (value + 3) & ~3;
}

bool BlockGridFits(TextureFormat format, int32_t width, int32_t height)
{
    // The block copy counts bytes by its own grid; where a level is smaller than that grid (the 2-bit
    // families) it is left alone rather than overrun.
    const int64_t side = GetCompressedBlockSide(format);
    // Partial blocks count as whole ones: with a side of 4, a 5 x 3 level takes 2 x 1 blocks.
    const int64_t grid =
        ((width + side - 1) / side) * ((height + side - 1) / side) * GetCompressedBlockBytes(format);
    return grid <= ComputeTextureSize(width, height, format);
}

void PlaceImage(const ImageReference& source, ImageReference& destination, int32_t blitMode)
{
    if (blitMode != kBlitModeCopy)
    {
        ImageReference::BlitImage(source, destination, blitMode);
        return;
    }
    ImageReference::BlitImage(source, destination, kBlitModeCopy);
    // The smaller of both sizes is the area the copy filled; a 2 x 2 level in a 4 x 4 destination
    // passes 2 and 2, and the rest is filled from its edges.
    ExtendImageEdges(destination, std::min(source.width, destination.width),
                     std::min(source.height, destination.height));
}
} // namespace

int32_t BestMatchingMipLevel(const SharedTextureData& source, int32_t width, int32_t height)
{
    const int32_t drop = GetMipLevelsToDrop(source.GetWidth(), source.GetHeight(), width, height);
    // A 256 x 256 source with 4 levels asked for 16 x 16 would drop 4 levels, and is held at level
    // 3, which is 32 x 32. The outer max keeps a mip count of 0 from giving -1.
    return std::max(0, std::min(drop, source.GetMipCount() - 1));
}

bool ExtractMipImage(const SharedTextureData& source, ImageReference& destination, int32_t blitMode,
                     bool matchSize, int32_t face)
{
    const int32_t mip = matchSize ? BestMatchingMipLevel(source, destination.width, destination.height) : 0;
    const MipSpan span = LocateMip(source, face, mip);
    if (span.bytes == nullptr)
        return false;
    const TextureFormat format = source.GetFormat();
    if (!IsCompressedTextureFormat(format))
    {
        const ImageReference image(span.width, span.height, GetRowBytesFromWidthAndFormat(span.width, format),
                                   format, const_cast<uint8_t*>(span.bytes));
        PlaceImage(image, destination, blitMode);
        return true;
    }
    // Decoded into whole blocks; only the level's own size is placed.
    const bool halfTarget =
        format == kTexFormatBC6H &&
        IsFormatSampleable(GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(kTexFormatRGBAHalf, false),
                           kFormatQueryExact);
    // BC6H stores half-float colour, so it is decoded to half floats where the device can sample
    // them; everything else goes to 8-bit channels.
    const TextureFormat decoded = halfTarget ? kTexFormatRGBAHalf : kTexFormatRGBA32;
    Image scratch(RoundUpToBlocks(span.width), RoundUpToBlocks(span.height), decoded);
    if (!DecompressNativeTextureFormat(format, decoded, scratch.width, scratch.height, span.bytes,
                                       size_t(span.size), scratch.width, scratch.height, scratch.data))
        return false;
    // A 2 x 2 level is decoded as 4 x 4, so the region has the level's size but must step by the
    // scratch image's row bytes.
    const ImageReference region(span.width, span.height, scratch.rowBytes, decoded, scratch.data);
    PlaceImage(region, destination, blitMode);
    return true;
}

void CopyMipBlocks(const SharedTextureData& source, uint8_t* destination, int32_t width, int32_t height,
                   int32_t face)
{
    const TextureFormat format = source.GetFormat();
    const int32_t mip = BestMatchingMipLevel(source, width, height);
    const MipSpan span = LocateMip(source, face, mip);
    // Both grids are tested because the copy reads one and writes the other. The destination's
    // length is not passed in, so the caller must provide room for a width x height level.
    if (span.bytes == nullptr || destination == nullptr || !BlockGridFits(format, span.width, span.height) ||
        !BlockGridFits(format, width, height))
        return;
    PadCompressedImage(format, span.bytes, span.width, span.height, destination, width, height, true);
}

void CopyPixelDataMip(const SharedTextureData& source, SharedTextureData& destination, int32_t face,
                      int32_t mip, bool blockCopy, bool blit)
{
    if (destination.GetWidth() == 0 || destination.GetHeight() == 0)
        return;
    const MipSpan target = LocateMip(destination, face, mip);
    if (target.bytes == nullptr)
        return;
    uint8_t* bytes = const_cast<uint8_t*>(target.bytes);
    const TextureFormat format = destination.GetFormat();
    if (IsCompressedTextureFormat(format))
    {
        // CopyMipBlocks measures both sides in the source's format, so a block copy presupposes
        // that the destination shares it. Without blockCopy a compressed level stays unchanged.
        if (blockCopy)
            CopyMipBlocks(source, bytes, target.width, target.height, face);
        return;
    }
    ImageReference image(target.width, target.height, GetRowBytesFromWidthAndFormat(target.width, format),
                         format, bytes);
    // The source level is matched by size, not by number: level 1 of a 64 x 64 destination is
    // filled from level 2 of a 128 x 128 source, both 32 x 32.
    ExtractMipImage(source, image, blit ? kBlitModeBilinear : kBlitModeCopy, true, face);
}
