/*
 * Converts a run of consecutive images between graphics formats by wrapping each source and
 * destination slice in an image reference and letting the blitter translate the pixels. The pitch
 * variant does the work, and the plain one forwards to it with a tightly packed destination row.
 */
#include "Runtime/Images/ImageDataConversion.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Images/ImageReference.h"

namespace
{
int32_t TightRowBytes(int32_t width, GraphicsFormat format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // Multiplies before dividing so the integer division comes last: 10 pixels at 4 bytes per
    // 1-wide block give 40. A zero block width yields 0 instead of a division by zero.
    return desc.blockWidth == 0 ? 0 : width * desc.blockSize / desc.blockWidth;
}
} // namespace

void ConvertImageDataWithPitch(GraphicsFormat sourceFormat, const uint8_t* source, GraphicsFormat destinationFormat,
                               uint8_t* destination, int32_t destinationRowBytes, int32_t width, int32_t height,
                               int32_t count)
{
    if (IsCompressedFormat(sourceFormat))
        return;
    const TextureFormat from = GetTextureFormatFromGraphicsFormat(sourceFormat);
    const TextureFormat to = GetTextureFormatFromGraphicsFormat(destinationFormat);
    const int32_t sourceRowBytes = TightRowBytes(width, sourceFormat);
    const uint64_t sourceSize = ComputeGraphicsFormatImageSize(width, height, sourceFormat);
    const uint64_t destinationSize = ComputeGraphicsFormatImageSize(width, height, destinationFormat);
    for (int32_t i = 0; i < count; ++i)
    {
        // The cast only satisfies the reference's constructor; this image is const and serves as
        // the blit source.
        const ImageReference in(width, height, sourceRowBytes, from, const_cast<uint8_t*>(source));
        ImageReference out(width, height, destinationRowBytes, to, destination);
        // An invalid pair is skipped, yet both pointers still advance, so later images keep their
        // positions.
        if (in.IsValidImage() && out.IsValidImage())
            ImageReference::BlitImage(in, out, kBlitModeCopy);
        source += sourceSize;
        destination += destinationSize;
    }
}

void ConvertImageData(GraphicsFormat sourceFormat, const uint8_t* source, GraphicsFormat destinationFormat,
                      uint8_t* destination, int32_t width, int32_t height, int32_t count)
{
    ConvertImageDataWithPitch(sourceFormat, source, destinationFormat, destination,
                              TightRowBytes(width, destinationFormat), width, height, count);
}

void WarnFormatDecompressed(GraphicsFormat format)
{
    ConsolePrintf("WARNING: %s format is not supported, decompressing texture\n",
                  GetGraphicsFormatName(format).c_str());
}
