#pragma once

#include "Runtime/Images/ImageReference.h"

// An image view that owns its pixels. The buffer ends with 16 zeroed bytes: the bilinear scalers read
// one pixel past the last one they sample.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int32_t width, int32_t height, TextureFormat format);
    ~Image();

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Keeps the buffer when it is large enough (exactly the size with exactSize); else reallocates, and
    // the pixels are undefined.
    void ReformatImage(int32_t width, int32_t height, TextureFormat format, bool exactSize = false);
    void SetImage(const ImageReference& source, bool exactSize = false);

private:
    void Allocate();
    void Free();
};

// Extra bytes after the pixels of every owned image.
inline constexpr int32_t kImageAllocationMargin = 16;

// The blit entry point: a non-zero (x, y) pastes source there, clipped and unscaled; else modes 0..2 go
// to the blitter and mode 3 resamples in high quality.
void BlitImageWithOptions(ImageReference& destination, int32_t x, int32_t y, const ImageReference& source,
                          int32_t mode);
inline void BlitImageWithOptions(ImageReference& destination, const ImageReference& source, int32_t mode)
{
    BlitImageWithOptions(destination, 0, 0, source, mode);
}

// Copies block-compressed data into the top-left corner of a larger image, block row by block row.
void PadCompressedImage(TextureFormat format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                        uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                        bool clearPadding);
// DXT1 blocks to DXT5 blocks with an opaque alpha block, into rows of ceil(destinationWidth / 4) blocks.
void ExpandDXT1ToDXT5(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                      int32_t destinationWidth);
// Fills the image outside its valid top-left usedWidth x usedHeight corner by repeating the edges.
void ExtendImageEdges(ImageReference& image, int32_t usedWidth, int32_t usedHeight);
