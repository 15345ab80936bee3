#pragma once

#include "Runtime/Textures/ImageDecoding/ImageDecoder.h"

struct png_struct_def;
struct png_info_def;

// PNG through libpng. Produces RGBA32, ARGB32 and BGRA32: palettes, grey, fewer and 16-bit samples
// are widened or narrowed to 8-bit RGB, transparency becomes alpha and a missing alpha is opaque.
class PngDecoder final : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format) override;

private:
    void Destroy();

    png_struct_def* m_Png = nullptr;
    png_info_def* m_Info = nullptr;
    // Clear: chunks with bad CRCs are used as they are, for every load.
    bool m_CheckCrc = false;
};
