/*
 * Answers questions about texture formats by comparing enum values with fixed ranges and asking
 * the device caps what can be sampled.
 */
#include "Runtime/Textures/Base/DecompressionChecks.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"

namespace
{
// Both ends are included.
bool InRange(TextureFormat format, int32_t first, int32_t last)
{
    return format >= first && format <= last;
}
} // namespace

bool NeedsSoftwareDecompression(TextureFormat format)
{
    // An uncompressed format gives false even if the device cannot sample it, as there are no
    // blocks to decode.
    if (!IsCompressedTextureFormat(format))
        return false;
    return !IsFormatSampleable(GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(format, false),
                               kFormatQueryExact);
}

void WarnSoftwareDecompression(TextureFormat format)
{
    struct Family
    {
        int32_t first, last;
        const char* name;
    };
    // The ranges do not overlap, so the order of the rows does not matter: format 35 prints ATC. A
    // format in no row is reported by its number instead.
    static const Family kFamilies[] = {
        {10, 12, "DXT"},  {30, 33, "PVRTC"}, {34, 34, "ETC"},      {35, 36, "ATC"},     {41, 44, "EAC"},
        {45, 47, "ETC2"}, {48, 59, "ASTC"},  {24, 25, "BC6H/BC7"}, {26, 27, "BC4/BC5"}, {28, 29, "Crunch"},
    };
    for (const Family& family : kFamilies)
    {
        if (InRange(format, family.first, family.last))
        {
            ConsolePrintf("WARNING: %s texture format is not supported, decompressing texture\n",
                          family.name);
            return;
        }
    }
    ConsolePrintf("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n",
                  static_cast<int>(format));
}

bool IsValidTextureFormat(TextureFormat format)
{
    // The gaps leave out 28 and 29, which the table above names Crunch, and 37 to 40.
    return InRange(format, 1, 27) || InRange(format, 30, 36) || InRange(format, 41, 63);
}

int32_t GetUncompressedBytesPerPixel(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

int32_t GetImageAllocationMargin()
{
    return kImageAllocationMargin;
}
