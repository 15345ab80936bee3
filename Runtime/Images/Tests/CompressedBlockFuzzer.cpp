#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Images/Decompression/TextureDecompression.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Block data from texture files is decoded in software for devices that cannot sample it and for pixel
// reads. Any bytes, at any size the header gives, must decode within the data and the destination. The
// header: format selector, width and height (1..256 each), destination extra columns and rows, and a
// rectangle for the partial decode; the rest is block data.

namespace
{
const TextureFormat kFormats[] = {
    kTexFormatETC_RGB4,       kTexFormatETC2_RGB,       kTexFormatETC2_RGBA1,    kTexFormatETC2_RGBA8,
    kTexFormatPVRTC_RGB2,     kTexFormatPVRTC_RGBA2,    kTexFormatPVRTC_RGB4,    kTexFormatPVRTC_RGBA4,
    kTexFormatASTC_RGB_4x4,   kTexFormatASTC_RGB_5x5,   kTexFormatASTC_RGB_6x6,  kTexFormatASTC_RGB_8x8,
    kTexFormatASTC_RGB_10x10, kTexFormatASTC_RGB_12x12, kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGBA_12x12,
    kTexFormatDXT5,           kTexFormatEAC_RG,
};
const size_t kHeaderSize = 9;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const TextureFormat format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int32_t width = 1 + data[1];
    const int32_t height = 1 + data[2];
    const int32_t dstWidth = width + data[3] % 8 - 4 > 0 ? width + data[3] % 8 - 4 : 1;
    const int32_t dstHeight = height + data[4] % 8 - 4 > 0 ? height + data[4] % 8 - 4 : 1;
    const uint8_t* blocks = data + kHeaderSize;
    const size_t blockBytes = size - kHeaderSize;

    std::vector<uint8_t> destination(static_cast<size_t>(dstWidth) * dstHeight * 4);
    DecompressNativeTextureFormat(format, kTexFormatRGBA32, width, height, blocks, blockBytes, dstWidth,
                                  dstHeight, destination.data());

    // A rectangle inside the image.
    const int32_t x = data[5] % width, y = data[6] % height;
    const int32_t w = 1 + data[7] % (width - x), h = 1 + data[8] % (height - y);
    DecompressedRect rect = DecompressTextureRect(blocks, blockBytes, width, height, format, x, y, w, h);
    if (rect.pixels != nullptr)
    {
        // Every pixel the caller may read of the rectangle lies in the region.
        const uint8_t* last =
            rect.pixels + ((static_cast<size_t>(y % rect.blockSide + h - 1) * rect.regionWidth +
                            x % rect.blockSide + w - 1) *
                           4);
        volatile uint8_t sink = last[3];
        (void)sink;
        FreeDecompressedRect(rect);
    }
    return 0;
}
