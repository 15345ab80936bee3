#include "Runtime/Textures/ImageDecoding/ImageLoading.h"

#include "Runtime/Textures/ImageDecoding/JpegDecoder.h"
#include "Runtime/Textures/ImageDecoding/PngDecoder.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

bool PrepareTextureForDecode(Texture2D& texture, TextureFormat format, int32_t width, int32_t height,
                             ImageReference* image)
{
    const bool mipMaps = (texture.GetCreationOptions() & kTextureOptionMipMaps) != 0 || texture.HasMipMap();
    const SharedTextureData* data = texture.GetTextureData();
    const bool sameSize = data != nullptr && data->GetDataSize() != 0 && texture.GetDataWidth() == width &&
                          texture.GetDataHeight() == height;
    if (!sameSize || texture.GetTextureFormat() != format)
    {
        // Compressed data is not written by the decoder, so it is cleared rather than left undefined.
        const int32_t clear = IsCompressedTextureFormat(format) ? 0 : kTextureOptionDontClearPixels;
        if (!texture.InitTexture(width, height, format, (mipMaps ? kTextureOptionMipMaps : 0) | clear, 1, -1,
                                 0))
            return false;
    }
    if (IsCompressedTextureFormat(format))
        return texture.GetTextureData() != nullptr;
    return texture.GetWriteImageReference(image, 0, 0);
}

namespace
{
bool LoadIntoTexture(ImageDecoder& decoder, Texture2D& texture, const uint8_t* data, uint64_t size,
                     bool compress, TextureFormat format, dynamic_array<uint8_t>& scratch)
{
    decoder.OpenMemory(data, size);
    const int32_t width = static_cast<int32_t>(decoder.GetWidth());
    const int32_t height = static_cast<int32_t>(decoder.GetHeight());
    ImageReference image;
    if (!PrepareTextureForDecode(texture, compress ? kTexFormatDXT5 : format, width, height, &image))
        return false;
    if (compress)
    {
        const int32_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
        scratch.resize_uninitialized(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
        decoder.Decode(scratch.data(), rowBytes, true, format);
    }
    else
        decoder.Decode(image.data, image.rowBytes, true, image.format);
    return !decoder.IsFailed();
}
} // namespace

bool LoadPngIntoTexture(Texture2D& texture, const uint8_t* data, uint64_t size, bool compress,
                        TextureFormat format, dynamic_array<uint8_t>& scratch)
{
    PngDecoder decoder;
    return LoadIntoTexture(decoder, texture, data, size, compress, format, scratch);
}

bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* data, uint64_t size, bool compress,
                         TextureFormat format, dynamic_array<uint8_t>& scratch)
{
    JpegDecoder decoder;
    return LoadIntoTexture(decoder, texture, data, size, compress, format, scratch);
}
