/*
 * Gives an image view an owned pixel buffer and adds the operations that sit above the row
 * blitter. An owned image records its description first and allocates from it, so a description
 * without pixels leaves it empty. Blits are sorted here into pasting at an offset, high-quality
 * resampling through temporary images, and the plain modes handed on to the blitter. The last
 * helpers work on raw compressed blocks or repeat an image's edge pixels.
 */
#include "Runtime/Images/Image.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Images/ImageBlitter.h"
#include "Runtime/Images/ImageResize.h"

#include <algorithm>
#include <cstring>

// The description is recorded even when it is unusable, but the pointer is then not taken.
// ClipImage relies on this to return a view without pixels for a zero width or height.
ImageReference::ImageReference(int32_t width_, int32_t height_, int32_t rowBytes_, TextureFormat format_,
                               void* data_)
    : format(format_), width(width_), height(height_), rowBytes(rowBytes_)
{
    if (width_ > 0 && height_ > 0 && IsValidImageFormat(format_))
        data = static_cast<uint8_t*>(data_);
}

// Clamps the origin first, then cuts the extent at the far edge. With width 100, x 90 and
// clipWidth 20, left is 90 and w is min(110, 100) - 90 = 10. A negative origin becomes 0 and the
// requested extent is kept. The result shares these pixels and the parent's rowBytes, so it must
// not outlive them.
ImageReference ImageReference::ClipImage(int32_t x, int32_t y, int32_t clipWidth, int32_t clipHeight) const
{
    if (!IsValidImage())
    {
        ImageReference empty;
        empty.format = format;
        return empty;
    }
    const int32_t left = x >= 0 ? std::min(x, width) : 0;
    const int32_t w = std::min(clipWidth + left, width) - left;
    const int32_t top = std::clamp(y, 0, height);
    const int32_t h = std::min(clipHeight + top, height) - top;
    return ImageReference(w >= 1 ? w : 0, h >= 1 ? h : 0, rowBytes, format,
                          data + left * GetBytesFromTextureFormat(format) + static_cast<intptr_t>(rowBytes) * top);
}

Image::Image(int32_t width_, int32_t height_, TextureFormat format_)
{
    format = format_;
    width = width_;
    height = height_;
    rowBytes = GetRowBytesFromWidthAndFormat(width_, format_);
    Allocate();
}

Image::~Image()
{
    Free();
}

// Expects that no buffer is held, since the pointer is overwritten. An unusable description
// returns early with data untouched, which is why ReformatImage calls Free first. The margin alone
// is cleared; the pixels are undefined.
void Image::Allocate()
{
    if (width <= 0 || height <= 0 || !IsValidImageFormat(format))
        return;
    const size_t pixels = static_cast<size_t>(rowBytes) * height;
    data = static_cast<uint8_t*>(AllocateWithLabel(pixels + kImageAllocationMargin, 16, kMemNewDelete));
    std::memset(data + pixels, 0, kImageAllocationMargin);
}

void Image::Free()
{
    if (data != nullptr)
        FreeWithLabel(data, kMemNewDelete);
    // Reset so that an Allocate that returns early leaves the image empty, and a second Free does
    // nothing.
    data = nullptr;
}

void Image::ReformatImage(int32_t width_, int32_t height_, TextureFormat format_, bool exactSize)
{
    // The capacity is not stored, so it is judged from the old description, which must be measured
    // before the fields change. With 4-byte pixels, 256 bytes of rows measure 260; shrinking to
    // 128 bytes (132) keeps the buffer, but growing back compares 132 with 260 and reallocates.
    const int64_t oldMeasure = static_cast<int64_t>(height) * rowBytes + GetBytesFromTextureFormat(format);
    format = format_;
    width = width_;
    height = height_;
    rowBytes = GetRowBytesFromWidthAndFormat(width_, format_);
    const int64_t newMeasure = static_cast<int64_t>(height) * rowBytes + GetBytesFromTextureFormat(format);
    // A kept buffer must also suit the new description: an empty one never becomes an image.
    const bool describesPixels = width > 0 && height > 0 && IsValidImageFormat(format);
    const bool fits = exactSize ? oldMeasure == newMeasure : oldMeasure >= newMeasure;
    if (fits && data != nullptr && describesPixels)
        return;
    Free();
    Allocate();
}

// Takes over size and format first, so the blit is a plain row copy. A source without pixels
// passes on its description only. source must not view this image's own buffer, because
// ReformatImage may free it before the copy.
void Image::SetImage(const ImageReference& source, bool exactSize)
{
    if (&source == this)
        return;
    ReformatImage(source.width, source.height, source.format, exactSize);
    if (IsValidImage() && source.IsValidImage())
        ImageReference::BlitImage(source, *this, kBlitModeCopy);
}

namespace
{
// The working format of a high-quality resample: one the resampler takes, preferably one of the two.
TextureFormat ChooseHighQualityFormat(TextureFormat source, TextureFormat destination)
{
    static const TextureFormat kCandidates[] = {kTexFormatAlpha8,  kTexFormatRGB24,    kTexFormatBGR24,
                                                kTexFormatRGBA32,  kTexFormatBGRA32,   kTexFormatARGB32,
                                                kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    for (TextureFormat candidate : kCandidates)
    {
        if (candidate == source)
            return candidate;
        // The destination's format may not drop the source's alpha before resampling. For RGBA32
        // to RGB24, the RGB24 candidate is passed over and the loop goes on to RGBA32.
        if (candidate == destination && (!HasAlphaTextureFormat(source) || HasAlphaTextureFormat(destination)))
            return candidate;
    }
    // Reached when neither format was accepted above: packed 16-bit formats widen to 8-bit
    // channels. The 4444 tests come before RGB565 so that a pair of both keeps its alpha.
    if (source == kTexFormatARGB4444 || destination == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (source == kTexFormatRGBA4444 || destination == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    if (source == kTexFormatRGB565 || destination == kTexFormatRGB565)
        return kTexFormatRGB24;
    return kTexFormatNone;
}

void BlitHighQuality(ImageReference& destination, const ImageReference& source)
{
    if (source.width == destination.width && source.height == destination.height)
    {
        ImageReference::BlitImage(source, destination, kBlitModeCopy);
        return;
    }
    // Without a format the resampler takes, the destination stays as it is.
    const TextureFormat work = ChooseHighQualityFormat(source.format, destination.format);
    if (work == kTexFormatNone)
        return;
    const bool sourceIsWork = source.format == work;
    const bool destinationIsWork = destination.format == work;
    // The resampler needs both sides in the working format. A side that differs gets a temporary
    // image, converted before or after the resample and freed at the end of its scope.
    if (!sourceIsWork && !destinationIsWork)
    {
        Image from(source.width, source.height, work);
        Image to(destination.width, destination.height, work);
        ImageReference::BlitImage(source, from, kBlitModeCopy);
        ResizeImageHighQuality(from, to);
        ImageReference::BlitImage(to, destination, kBlitModeCopy);
    }
    else if (!destinationIsWork)
    {
        Image to(destination.width, destination.height, work);
        ResizeImageHighQuality(source, to);
        ImageReference::BlitImage(to, destination, kBlitModeCopy);
    }
    else if (!sourceIsWork)
    {
        Image from(source.width, source.height, work);
        ImageReference::BlitImage(source, from, kBlitModeCopy);
        ResizeImageHighQuality(from, destination);
    }
    else
        ResizeImageHighQuality(source, destination);
}
} // namespace

void BlitImageWithOptions(ImageReference& destination, int32_t x, int32_t y, const ImageReference& source,
                          int32_t mode)
{
    if (!source.IsValidImage() || !destination.IsValidImage())
        return;
    // An offset takes precedence over mode. At (0, 0) the mode decides, so a scaling mode
    // stretches the source over the whole destination instead of pasting it.
    if (x != 0 || y != 0)
        BlitImageAt(source, destination, x, y);
    else if (mode == kBlitModeHighQuality)
        BlitHighQuality(destination, source);
    else
        ImageReference::BlitImage(source, destination, mode);
}

void PadCompressedImage(TextureFormat format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                        uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                        bool clearPadding)
{
    const int32_t side = GetCompressedBlockSide(format);
    const int32_t blockBytes = GetCompressedBlockBytes(format);
    // Partial blocks count as whole ones: with 4-pixel blocks, a width of 5 takes (5 + 3) / 4 = 2
    // blocks. The destination needs at least as many block rows as the source, since the loop runs
    // over the source's; extra source width is cut by copied.
    const size_t sourceRow = static_cast<size_t>((sourceWidth + side - 1) / side) * blockBytes;
    const size_t destinationRow = static_cast<size_t>((destinationWidth + side - 1) / side) * blockBytes;
    const int32_t sourceRows = (sourceHeight + side - 1) / side;
    const int32_t destinationRows = (destinationHeight + side - 1) / side;
    const size_t copied = std::min(sourceRow, destinationRow);
    for (int32_t row = 0; row < sourceRows; ++row)
    {
        uint8_t* out = destination + row * destinationRow;
        std::memcpy(out, source + row * sourceRow, copied);
        if (clearPadding)
            std::memset(out + copied, 0, destinationRow - copied);
    }
    if (clearPadding && destinationRows > sourceRows)
        std::memset(destination + sourceRows * destinationRow, 0, (destinationRows - sourceRows) * destinationRow);
}

void ExpandDXT1ToDXT5(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                      int32_t destinationWidth)
{
    // Source blocks are read as one tight run, while each destination row starts at its own
    // stride. A source 6 wide has 2 blocks; with destinationWidth 16 a row is 64 bytes, of which
    // 32 are written and the rest left alone.
    const int32_t blocksX = (sourceWidth + 3) / 4;
    const int32_t blocksY = (sourceHeight + 3) / 4;
    const size_t destinationRow = static_cast<size_t>((destinationWidth + 3) / 4) * 16;
    for (int32_t by = 0; by < blocksY; ++by)
    {
        uint8_t* out = destination + by * destinationRow;
        for (int32_t bx = 0; bx < blocksX; ++bx, out += 16, source += 8)
        {
            // Both alpha endpoints 255 and every index on them: fully opaque.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source, 8);
        }
    }
}

void ExtendImageEdges(ImageReference& image, int32_t usedWidth, int32_t usedHeight)
{
    if (!image.IsValidImage() || usedWidth < 1 || usedHeight < 1)
        return;
    const int32_t bytes = GetBytesFromTextureFormat(image.format);
    const int32_t rows = std::min(usedHeight, image.height);
    // Columns are filled before rows, so the last used row is complete when it is copied down, and
    // the corner is filled too. With 3x2 used of 4x4, column 3 repeats column 2 in rows 0 and 1,
    // then rows 2 and 3 copy row 1.
    if (usedWidth < image.width)
    {
        for (int32_t y = 0; y < rows; ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            const uint8_t* edge = row + (usedWidth - 1) * bytes;
            for (int32_t x = usedWidth; x < image.width; ++x)
                std::memcpy(row + x * bytes, edge, bytes);
        }
    }
    const size_t rowLength = static_cast<size_t>(image.width) * bytes;
    for (int32_t y = usedHeight; y < image.height; ++y)
        std::memcpy(image.GetRowPtr(y), image.GetRowPtr(usedHeight - 1), rowLength);
}
