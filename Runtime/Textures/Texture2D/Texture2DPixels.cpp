/*
 * Reads and writes pixels in a texture's CPU copy, converting between the stored format and color
 * arrays, and fills that copy from the current render target. Each entry point checks the level
 * and image index first, then either takes an ImageReference for blitting or computes a raw
 * address with GetLevelData. Writers unshare the copy before taking an address, while readers work
 * on the shared data directly. Compressed levels have no ImageReference, so GetPixels32 sends them
 * to the software decoder. Changes stay in the CPU copy until Apply uploads them, and Apply can
 * also end further script access.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/Decompression/TextureDecompression.h"
#include "Runtime/Images/ImagePixels.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cstring>

bool IsReadPixelsFormatSupported(TextureFormat format, int32_t renderer)
{
    switch (format)
    {
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatARGBFloat:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    // Alpha8 is the one format here whose support depends on the renderer; the formats above are
    // accepted on all of them.
    case kTexFormatAlpha8:
        return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
               renderer == kGfxRendererMetal;
    default:
        return false;
    }
}

namespace
{
// The compressed formats whose levels GetPixels32 hands to the software decoder.
bool IsDecodableForPixels32(TextureFormat format)
{
    // Three range tests that rely on the order of the enum: a format added inside a range is sent
    // to the decoder as well.
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatBC6H && format <= kTexFormatATC_RGBA8) ||
           (format >= kTexFormatEAC_R && format <= kTexFormatASTC_RGBA_12x12);
}
} // namespace

// Passes when a CPU copy with positive dimensions exists. It does not look at the level, the image
// index or the amount of pixel data, which callers check themselves.
bool Texture2D::ValidatePixelAccess()
{
    if (m_TexData != nullptr && m_TexData->GetWidth() > 0 && m_TexData->GetHeight() > 0)
        return true;
    core::string message;
    // The message is chosen by cause: a copy with an empty dimension, no copy although the texture
    // is readable, or a texture that gave up its readability.
    if (m_TexData != nullptr)
        message = Format("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                         m_TexData->GetHeight());
    else if (m_IsReadable)
        message = Format("Texture '%s' has no data", GetName());
    else
        message =
            Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                   "can make the texture readable in the Texture Import Settings.",
                   GetName());
    // Logged through the once-only path because a script may repeat the same failing access every
    // frame.
    LogMessageOnce(message, kLogModeError, GetInstanceID());
    return false;
}

namespace
{
// A borrowed view into the CPU copy, valid only while that copy is held. Take it after
// UnshareTextureData, since unsharing may replace the copy.
struct LevelData
{
    uint8_t* data;
    int64_t size;
    int32_t width, height;
};

// Level mipLevel of image imageIndex of the CPU copy, and the bytes from there to the end of the copy.
LevelData GetLevelData(SharedTextureData& texData, int32_t imageIndex, int32_t mipLevel)
{
    const TextureFormat format = texData.GetFormat();
    // Skips whole images, then the levels in front of the wanted one. A 64 x 64 image at 4 bytes
    // per pixel with 7 levels takes 21844 bytes, so level 1 of image 1 starts at 21844 + 16384 =
    // 38228.
    const int64_t offset = imageIndex * texData.GetImageSize() +
                           ComputeMipChainSize(texData.GetWidth(), texData.GetHeight(), format, mipLevel);
    // Counts everything up to the end of the copy, later levels and images included, so it is an
    // upper bound for reading and not the size of one level. It is clamped to 0 below when the
    // offset lies past the data.
    const int64_t size = static_cast<int64_t>(texData.GetDataSize()) - offset;
    // Each level halves the size but never goes under one pixel: level 5 of 64 x 16 is 2 x 1.
    return {texData.GetData() + offset, std::max<int64_t>(size, 0),
            std::max(texData.GetWidth() >> mipLevel, 1), std::max(texData.GetHeight() >> mipLevel, 1)};
}
} // namespace

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int64_t colorCount,
                          const ColorRGBA* colors, int32_t mipLevel, int32_t imageIndex)
{
    // An empty rectangle returns before validation, so it logs nothing even on an unreadable
    // texture.
    if (width == 0 || height == 0 || !ValidatePixelAccess())
        return;
    if (mipLevel < 0 || mipLevel >= m_TexData->GetMipCount())
    {
        LogReport(kLogModeError, GetInstanceID(), "Invalid mip level");
        return;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "SetPixels called on an undefined image (valid values are 0 - %d",
                  m_TexData->GetImageCount() - 1);
        return;
    }
    // Has to come before GetLevelData: an address taken earlier would point into the copy other
    // owners still read.
    UnshareTextureData();
    const LevelData level = GetLevelData(*m_TexData, imageIndex, mipLevel);
    // The rectangle and colorCount have not been checked up to this point; they are handed on
    // together with the level size.
    SetImagePixels(level.data, level.width, level.height, m_TexData->GetFormat(), x, y, width, height,
                   colorCount, colors, GetInstanceID());
}

namespace
{
// The checks GetPixels and GetPixels32Rect share; the level to read, or null data to stop with result.
template <class Read>
bool ReadLevelRect(Texture2D& texture, int32_t width, int32_t height, int32_t mipLevel, int32_t imageIndex,
                   Read read)
{
    // An empty rectangle counts as success, even when the texture has no data or the indices are
    // invalid.
    if (width == 0 || height == 0)
        return true;
    if (!texture.ValidatePixelAccess())
        return false;
    SharedTextureData& texData = *texture.GetTextureData();
    if (mipLevel < 0 || mipLevel >= texData.GetMipCount())
    {
        LogReport(kLogModeError, texture.GetInstanceID(), "Invalid mip level");
        return false;
    }
    if (imageIndex < 0 || imageIndex >= texData.GetImageCount())
    {
        LogReport(kLogModeError, texture.GetInstanceID(),
                  "GetPixels called on an undefined image (valid values are 0 - %d",
                  texData.GetImageCount() - 1);
        return false;
    }
    // Reading leaves the data shared, so no duplicate is made. The callback supplies the
    // conversion and its result becomes the result of the call.
    return read(GetLevelData(texData, imageIndex, mipLevel), texData.GetFormat());
}
} // namespace

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel,
                          ColorRGBA* colors, int32_t imageIndex)
{
    return ReadLevelRect(*this, width, height, mipLevel, imageIndex,
                         [&](const LevelData& level, TextureFormat format)
                         {
                             return GetImagePixels(level.data, level.size, level.width, level.height, format,
                                                   x, y, width, height, colors, GetInstanceID());
                         });
}

bool Texture2D::GetPixels32Rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel,
                                ColorRGBA8* colors, int32_t imageIndex)
{
    return ReadLevelRect(*this, width, height, mipLevel, imageIndex,
                         [&](const LevelData& level, TextureFormat format)
                         {
                             return GetImagePixels32(level.data, level.size, level.width, level.height,
                                                     format, x, y, width, height, colors, GetInstanceID());
                         });
}

// Writes one whole level of image 0. Compressed data is refused because GetWriteImageReference
// yields no reference for it.
bool Texture2D::SetPixels32(int32_t mipLevel, const ColorRGBA8* colors, int64_t count)
{
    ImageReference level;
    if (!GetWriteImageReference(&level, 0, mipLevel))
        return false;
    // The count must match exactly, not merely suffice: level 1 of a 64 x 64 texture takes 1024
    // colors. The product is formed in 64 bits.
    if (count != static_cast<int64_t>(level.width) * level.height)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "SetPixels32 called with invalid number of pixels in the array");
        return false;
    }
    // Wraps the caller's array as an RGBA32 image with 4 bytes per pixel and no row padding. The
    // const_cast is needed because ImageReference takes a mutable pointer; the array serves only
    // as the source of the blit.
    const ImageReference source(level.width, level.height, level.width * 4, kTexFormatRGBA32,
                                const_cast<ColorRGBA8*>(colors));
    ImageReference::BlitImage(source, level, kBlitModeCopy);
    return true;
}

// Takes one of two paths for image 0: a level with an ImageReference is blitted into colors, and a
// compressed one is decoded in software. The capacity is checked on both paths before anything is
// written.
bool Texture2D::GetPixels32(int32_t mipLevel, ColorRGBA8* colors, int64_t capacity)
{
    if (m_TexData == nullptr)
        return false;
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "GetPixels32 called on a degenerate image (dimensions %dx%d)", m_TexData->GetWidth(),
                  m_TexData->GetHeight());
        return false;
    }
    // The record checks no level; one outside the chain would read past the pixels.
    if (mipLevel < 0 || mipLevel >= m_TexData->GetMipCount())
    {
        LogReport(kLogModeError, GetInstanceID(), "Invalid mip level");
        return false;
    }
    const TextureFormat format = m_TexData->GetFormat();
    // Returns true, after logging, when the array cannot hold the level. It is shared by both
    // paths because they arrive at the level size differently.
    const auto tooSmall = [&](int32_t width, int32_t height)
    {
        if (capacity >= static_cast<int64_t>(width) * height)
            return false;
        LogReport(kLogModeError, GetInstanceID(),
                  "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                  static_cast<int32_t>(capacity), width, height);
        return true;
    };
    ImageReference source;
    if (m_TexData->GetImageReference(&source, 0, mipLevel))
    {
        if (tooSmall(source.width, source.height))
            return false;
        ImageReference destination(source.width, source.height, source.width * 4, kTexFormatRGBA32, colors);
        ImageReference::BlitImage(source, destination, kBlitModeCopy);
        return true;
    }
    if (!IsDecodableForPixels32(format))
        return false;
    const int32_t side = GetDecompressionBlockSide(format);
    const LevelData level = GetLevelData(*m_TexData, 0, mipLevel);
    // A compressed level never holds less than one block, so small levels are raised to the block
    // side. Level 3 of a 16 x 16 texture with 4-pixel blocks would be 2 x 2 but is returned as 4 x
    // 4, and the caller needs room for 16 pixels, not 4.
    const int32_t width = std::max(m_TexData->GetWidth() >> mipLevel, side);
    const int32_t height = std::max(m_TexData->GetHeight() >> mipLevel, side);
    if (tooSmall(width, height))
        return false;
    uint8_t* out = reinterpret_cast<uint8_t*>(colors);
    // When the level consists of whole blocks, the decoder can write straight into the caller's
    // array.
    if (width % side == 0 && height % side == 0)
        return DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, level.data,
                                             static_cast<size_t>(level.size), width, height, out);
    // Whole blocks are decoded into a temporary image and its top-left level-size part copied.
    const int32_t paddedWidth = (width + side - 1) / side * side;
    // With 4-pixel blocks, a side of 10 becomes (10 + 3) / 4 * 4 = 12.
    const int32_t paddedHeight = (height + side - 1) / side * side;
    uint8_t* padded = static_cast<uint8_t*>(
        AllocateWithLabel(static_cast<size_t>(paddedWidth) * paddedHeight * 4, 16, kMemTempAlloc));
    const bool decoded =
        DecompressNativeTextureFormat(format, kTexFormatRGBA32, paddedWidth, paddedHeight, level.data,
                                      static_cast<size_t>(level.size), paddedWidth, paddedHeight, padded);
    // Copied row by row because the strides differ: for a width of 10 padded to 12, each row takes
    // 40 bytes out of 48.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(out + static_cast<size_t>(row) * width * 4,
                    padded + static_cast<size_t>(row) * paddedWidth * 4, static_cast<size_t>(width) * 4);
    // The temporary image is freed on success and failure alike; the decoder's result is kept
    // until then.
    FreeWithLabel(padded, kMemTempAlloc);
    return decoded;
}

void Texture2D::ReadPixels(int32_t imageIndex, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t destX, int32_t destY, int32_t options)
{
    // The destination corner must lie inside level 0. The extent is not checked here because it is
    // clipped further down.
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        LogReport(kLogModeError, GetInstanceID(), "Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        LogReport(kLogModeError, GetInstanceID(), "Negative read pixels rectangle width|height");
        return;
    }
    GfxDevice* devicePointer = GetUncheckedGfxDevice();
    if (devicePointer == nullptr)
        return;
    GfxDevice& device = *devicePointer;
    // Only reported: the read still goes ahead.
    if (!device.IsInsideFrame() && device.IsActiveRenderSurfaceBackBuffer())
        LogReport(
            kLogModeError, GetInstanceID(),
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex,
                  m_ImageCount - 1);
        return;
    }
    // The format of the CPU copy takes precedence, as that is what gets written. Without a copy
    // the texture's own format is tested, and the call then ends at the image reference below.
    const TextureFormat format = m_TexData != nullptr ? m_TexData->GetFormat() : GetTextureFormat();
    if (!IsReadPixelsFormatSupported(format, device.GetRenderer()))
    {
        LogReport(
            kLogModeError, GetInstanceID(),
            "Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or "
            "RGBAHalf");
        return;
    }
    ImageReference image;
    // Also unshares the copy, so the readback cannot change pixels that another owner is still
    // using.
    if (!GetWriteImageReference(&image, imageIndex, 0))
    {
        LogReport(kLogModeError, GetInstanceID(), "Unable to retrieve image reference");
        return;
    }
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Limits the rectangle to the room right of and below the destination corner: with an image
    // 256 wide and destX 200, at most 56 columns are read.
    width = std::min(width, image.width - destX);
    height = std::min(height, image.height - destY);
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(image, x, y, width, height, destX, destY);
    if ((options & 0xFF) != 0)
    {
        // The clipped reference covers just the rectangle that was written, so flipping it leaves
        // the rest of the image in place.
        ImageReference written = image.ClipImage(destX, destY, width, height);
        written.FlipImageY();
    }
    // RebuildMipMap goes over every image of the texture, not just imageIndex.
    if ((options & 0x100) != 0 && ((m_CreationOptions & kTextureOptionMipMaps) != 0 || HasMipMap()))
        RebuildMipMap();
}

// Starts over instead of scaling: on success the old pixels and device textures are dropped and
// one cleared image takes their place. If InitTexture refuses the size or format, the earlier
// contents remain.
bool Texture2D::Resize(int32_t width, int32_t height, TextureFormat format, bool mipMaps)
{
    if (!IsReadable())
    {
        LogReport(kLogModeError, GetInstanceID(), "Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        LogReport(kLogModeError, GetInstanceID(), "Can't resize to a compressed texture format");
        return false;
    }
    // The -1 lets InitTexture derive the number of levels from the new size.
    return InitTexture(width, height, format, mipMaps ? kTextureOptionMipMaps : 0, 1, -1, 0);
}

void Texture2D::Apply(bool updateMipMaps, bool makeNoLongerReadable)
{
    // Set before the upload so that UploadTexture already finds the final state. From then on
    // ReloadToDevice does nothing and UnloadFromDevice needs force.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Compressed textures skip the rebuild, which would only log an error, and upload the levels
    // they already have.
    if (updateMipMaps && !IsCompressedTextureFormat(GetTextureFormat()))
        ApplyWithMipMaps(false);
    else
        ApplyWithoutMipMaps();
}
