#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

struct ColorRGBA8;

// A non-owning view of a rectangle of CPU pixels in one texture format: row y starts at
// data + y x rowBytes. Pixels are kept only for a positive size and a format that images may carry;
// otherwise the view is empty, and every operation on an empty view does nothing.
struct ImageReference
{
    TextureFormat format = kTexFormatNone;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* data = nullptr;

    ImageReference() = default;
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, TextureFormat format, void* data);

    bool IsValidImage() const { return data != nullptr; }
    uint8_t* GetRowPtr(int32_t y) const { return data + static_cast<intptr_t>(y) * rowBytes; }

    // A view of a sub-rectangle, cut to the image; a negative origin moves to the edge without shortening.
    ImageReference ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void FlipImageY();
    // channelMask bit 0 writes the colour channels, bit 1 the alpha channel. Float and half images are
    // refused with an error.
    void ClearImage(const ColorRGBA8& color, int32_t channelMask = 3);
    // Copies source into destination, converting the format; modes 1 (point) and 2 (bilinear) rescale
    // the whole source onto the whole destination, mode 0 copies the top-left overlap.
    static void BlitImage(const ImageReference& source, ImageReference& destination, int32_t mode);
};

enum BlitMode : int32_t
{
    kBlitModeCopy = 0,
    kBlitModePoint = 1,
    kBlitModeBilinear = 2,
    kBlitModeHighQuality = 3,
};
