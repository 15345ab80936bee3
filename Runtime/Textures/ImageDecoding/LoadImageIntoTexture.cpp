#include "Runtime/Textures/ImageDecoding/LoadImageIntoTexture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Textures/ImageDecoding/ImageLoading.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cstring>

// X red, W white.
#define W 255, 255, 255
#define X 255, 0, 0
const uint8_t MissingImagePixels[192] = {
    W, W, W, X, X, W, W, W, //
    W, W, W, X, X, W, W, W, //
    W, W, W, W, W, W, W, W, //
    W, W, W, X, X, W, W, W, //
    W, W, W, W, X, X, W, W, //
    W, X, X, W, W, X, X, W, //
    W, X, X, W, W, X, X, W, //
    W, W, X, X, X, X, W, W, //
};
#undef W
#undef X

bool DecodeImageIntoTexture(Texture2D& texture, const uint8_t* data, uint64_t size, bool compress,
                            bool makeNonReadable)
{
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    compress = compress && IsFormatSampleable(GetGraphicsCaps(),
                                              GetGraphicsFormatFromTextureFormat(kTexFormatDXT5, false),
                                              kFormatQueryExact);
    texture.UnshareTextureData();
    bool loaded = false;
    if (data != nullptr && size != 0)
    {
        if (data[0] == 0xFF)
            loaded = LoadJpegIntoTexture(texture, data, size, compress, kTexFormatRGB24, scratch);
        else if (data[0] == 0x89)
            loaded = LoadPngIntoTexture(texture, data, size, compress, kTexFormatARGB32, scratch);
    }
    if (!loaded)
    {
        if (!texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, -1, 0))
            return false;
        texture.UnshareTextureData();
        std::memcpy(texture.GetTextureData()->GetData(), MissingImagePixels, sizeof(MissingImagePixels));
    }
    // Compressing the decoded pixels into the texture is not done here: such a load fails.
    const TextureFormat format = texture.GetTextureFormat();
    if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        return false;
    if (makeNonReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    return true;
}

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, uint64_t size, bool compress,
                          bool makeNonReadable)
{
    if (!DecodeImageIntoTexture(texture, data, size, compress, makeNonReadable))
        return false;
    texture.ApplyWithMipMaps(false);
    return true;
}
