#pragma once

#include "Runtime/Textures/ImageDecoding/ImageDecoder.h"

struct jpeg_decompress_struct;
struct JpegErrorManager;

// JPEG through libjpeg-turbo. Produces RGB24, BGR24, RGBA32, BGRA32 and ARGB32 (alpha always opaque).
// Data that ends early is completed with end-of-image markers, so a cut-off picture still decodes.
class JpegDecoder final : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, TextureFormat format) override;

private:
    void ReleaseDecompressor();

    jpeg_decompress_struct* m_Decompressor = nullptr;
    JpegErrorManager* m_ErrorManager = nullptr;
};
