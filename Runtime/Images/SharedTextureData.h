#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/Images/ImageReference.h"

#include <atomic>
#include <cstdint>

// The reference-counted CPU copy of a texture's pixels: the texture holds one reference, uploads that
// read the pixels take more; the last release frees the pixels and the record under the record's label.
// Image k starts at k x image size; inside an image the mip levels follow one another from the largest.
class SharedTextureData final : public ThreadSharedData
{
public:
    // With allocate, room for every image plus one pixel, filled with 0xCD when asked.
    SharedTextureData(MemLabelIdentifier label, int32_t width, int32_t height, TextureFormat format,
                      int64_t imageSize, int32_t imageCount, int32_t mipCount, bool fill, bool allocate);

    SharedTextureData(const SharedTextureData&) = delete;
    SharedTextureData& operator=(const SharedTextureData&) = delete;

    static SharedTextureData* Create(MemLabelIdentifier label, int32_t width, int32_t height, TextureFormat format,
                                     int64_t imageSize, int32_t imageCount, int32_t mipCount, bool fill,
                                     bool allocate);

    // False, output untouched, when there are no pixels or the format is block-compressed. Neither the
    // image index nor the mip level is checked.
    bool GetImageReference(ImageReference* image, int32_t imageIndex, int32_t mipLevel) const;
    ImageReference GetImageReference(int32_t imageIndex, int32_t mipLevel) const;

    uint8_t* GetData() { return m_Data.data(); }
    size_t GetDataSize() const { return m_Data.size(); }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    int64_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }

private:
    ~SharedTextureData() override = default;

    dynamic_array<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    TextureFormat m_Format;
    int64_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
};

// One of the two image sets a texture upload command describes.
struct TextureUploadImageDesc
{
    uint8_t* pixels = nullptr;
    int64_t imageSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageCount = 0;
    TextureFormat format = kTexFormatNone;
    int32_t mipCount = 0;

    // No emptiness check. Block-compressed levels have no image view, only their first byte.
    ImageReference GetImageReference(int32_t imageIndex, int32_t mipLevel) const;
    uint8_t* GetMipData(int32_t imageIndex, int32_t mipLevel) const;
};
