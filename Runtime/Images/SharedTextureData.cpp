/*
 * Allocates a texture's CPU pixels and locates single mip levels inside them. The constructor
 * records the sizes and may leave the store empty; later lookups turn an image index and mip level
 * into an address or an image view by arithmetic alone. Stored textures and upload descriptions
 * share the same two helpers, so both follow one layout. Views hold no reference, so the pixels
 * must be kept alive while a view is in use.
 */
#include "Runtime/Images/SharedTextureData.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

SharedTextureData::SharedTextureData(MemLabelIdentifier label, int32_t width, int32_t height, TextureFormat format,
                                     int64_t imageSize, int32_t imageCount, int32_t mipCount, bool fill,
                                     bool allocate)
    : ThreadSharedData(label), m_Data(label), m_Width(width), m_Height(height), m_Format(format),
      m_ImageSize(imageSize), m_ImageCount(imageCount), m_MipCount(mipCount)
{
    if (!allocate)
        return;
    // Pixel data stays below 2^31 bytes; a larger or negative request gets no storage rather than a
    // wrapped size.
    const int64_t bytes = imageSize * static_cast<int64_t>(imageCount) + GetBytesFromTextureFormat(format);
    // A request refused here keeps its recorded sizes but has no pixels, which GetImageReference
    // answers with false.
    if (imageSize < 0 || imageCount < 0 || bytes <= 0 || bytes > INT32_MAX)
        return;
    if (!m_Data.resize_uninitialized(static_cast<size_t>(bytes), true))
        return;
    if (fill)
        std::memset(m_Data.data(), 0xCD, m_Data.size());
}

SharedTextureData* SharedTextureData::Create(MemLabelIdentifier label, int32_t width, int32_t height,
                                             TextureFormat format, int64_t imageSize, int32_t imageCount,
                                             int32_t mipCount, bool fill, bool allocate)
{
    // The record and its pixel store are given the same label.
    return PLIMO_NEW(SharedTextureData, label)(label, width, height, format, imageSize, imageCount, mipCount,
                                               fill, allocate);
}

namespace
{
uint8_t* MipData(uint8_t* pixels, int64_t imageSize, int32_t width, int32_t height, TextureFormat format,
                 int32_t imageIndex, int32_t mipLevel)
{
    // Skips whole images, then the levels larger than mipLevel: for 4 x 4 pixels of 4 bytes, level
    // 2 lies 64 + 16 = 80 bytes into its image.
    return pixels + imageIndex * imageSize + ComputeMipChainSize(width, height, format, mipLevel);
}

ImageReference MakeImageReference(uint8_t* pixels, int64_t imageSize, int32_t width, int32_t height,
                                  TextureFormat format, int32_t imageIndex, int32_t mipLevel)
{
    // Halving stops at 1: an 8 x 2 image at level 2 is 2 x 1, not 2 x 0.
    const int32_t mipWidth = std::max(width >> mipLevel, 1);
    const int32_t mipHeight = std::max(height >> mipLevel, 1);
    uint8_t* data = MipData(pixels, imageSize, width, height, format, imageIndex, mipLevel);
    return ImageReference(mipWidth, mipHeight, GetRowBytesFromWidthAndFormat(mipWidth, format), format, data);
}
} // namespace

bool SharedTextureData::GetImageReference(ImageReference* image, int32_t imageIndex, int32_t mipLevel) const
{
    // Block-compressed data has no rows of single pixels for a view to address.
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format))
        return false;
    *image = MakeImageReference(const_cast<uint8_t*>(m_Data.data()), m_ImageSize, m_Width, m_Height, m_Format,
                                imageIndex, mipLevel);
    return true;
}

ImageReference SharedTextureData::GetImageReference(int32_t imageIndex, int32_t mipLevel) const
{
    ImageReference image;
    // On refusal the view stays default-constructed, so callers can tell by IsValidImage.
    GetImageReference(&image, imageIndex, mipLevel);
    return image;
}

ImageReference TextureUploadImageDesc::GetImageReference(int32_t imageIndex, int32_t mipLevel) const
{
    return MakeImageReference(pixels, imageSize, width, height, format, imageIndex, mipLevel);
}

uint8_t* TextureUploadImageDesc::GetMipData(int32_t imageIndex, int32_t mipLevel) const
{
    return MipData(pixels, imageSize, width, height, format, imageIndex, mipLevel);
}
