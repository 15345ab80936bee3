/*
 * Reads and writes rectangles of texture pixels as colors. Both read entry points share one
 * template, which validates the rectangle, then either decodes uncompressed pixels in place or
 * decompresses the blocks around the rectangle and copies the wanted part out. Writing takes float
 * colors only, and does all its checks before touching the texture. In both directions the color
 * array is packed row by row, without gaps, whatever the texture's width.
 */
#include "Runtime/Images/ImagePixels.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Images/Decompression/TextureDecompression.h"
#include "Runtime/Images/RGB9e5.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kReadFormatError =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, "
    "Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kWriteFormatError =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

bool IsETCFamily(TextureFormat format)
{
    // The range test depends on the enumerators from ETC2_RGB to ETC2_RGBA8 staying contiguous;
    // the ASTC and PVRTC tests below rely on their order in the same way.
    return format == kTexFormatETC_RGB4 || (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8);
}

bool IsASTC(TextureFormat format)
{
    return format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12;
}

bool IsPVRTC(TextureFormat format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// The read checks up to the format: the size first, then one bounds message, the last that applies.
bool CheckReadRect(int32_t texWidth, int32_t texHeight, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t instanceID)
{
    if (width <= 0 || height <= 0)
    {
        LogReport(kLogModeError, instanceID, "Width and height must be positive");
        return false;
    }
    char message[255];
    // An empty string means that no bound was violated; the test after the four checks relies on
    // it.
    message[0] = '\0';
    // The sums are 64-bit so that a large offset cannot wrap: x = 2147483647 with width 1 gives
    // 2147483648, which still compares greater than the texture width.
    const int64_t right = static_cast<int64_t>(x) + width, top = static_cast<int64_t>(y) + height;
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (right > texWidth)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, width,
                      texWidth);
    if (top > texHeight)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y,
                      height, texHeight);
    if (message[0] != '\0')
    {
        LogReport(kLogModeError, instanceID, "%s", message);
        return false;
    }
    return true;
}

// Keep this list in step with ReadFloatPixel and ReadBytePixel. The float reader decodes whatever
// it has no case for as RGB9e5, so a format added only here would be read as a shared-exponent
// word.
bool IsReadableUncompressed(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
    case kTexFormatRGB9e5Float:
        return true;
    default:
        return false;
    }
}

// Decodes one pixel to floats. Channels the format doesn't store become 1, so Alpha8 reads as
// white with the stored alpha and RGB formats read as opaque. Half and float values pass through
// unclamped.
ColorRGBA ReadFloatPixel(const uint8_t* p, TextureFormat format)
{
    const float k = 255.0f;
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA(1.0f, 1.0f, 1.0f, p[0] / k);
    case kTexFormatRGB24:
        return ColorRGBA(p[0] / k, p[1] / k, p[2] / k, 1.0f);
    case kTexFormatRGBA32:
        return ColorRGBA(p[0] / k, p[1] / k, p[2] / k, p[3] / k);
    case kTexFormatARGB32:
        return ColorRGBA(p[1] / k, p[2] / k, p[3] / k, p[0] / k);
    case kTexFormatBGRA32:
        return ColorRGBA(p[2] / k, p[1] / k, p[0] / k, p[3] / k);
    case kTexFormatRGB565:
    {
        uint16_t w;
        // Copying the bytes out avoids an unaligned or aliased 16-bit load, since p is just a byte
        // address inside a row.
        std::memcpy(&w, p, 2);
        // Each field is divided by its own maximum: the word 0xF800 has 31 in the top five bits
        // and 0 elsewhere, giving red 1, green 0 and blue 0.
        return ColorRGBA((w >> 11) * (1.0f / 31.0f), ((w >> 5) & 63) * (1.0f / 63.0f),
                         (w & 31) * (1.0f / 31.0f), 1.0f);
    }
    case kTexFormatRGBAHalf:
    {
        uint16_t h[4];
        std::memcpy(h, p, 8);
        return ColorRGBA(HalfToFloat(h[0]), HalfToFloat(h[1]), HalfToFloat(h[2]), HalfToFloat(h[3]));
    }
    case kTexFormatRGBAFloat:
    {
        ColorRGBA c;
        // Relies on ColorRGBA being four consecutive floats in r, g, b, a order, the same layout
        // as the stored pixel.
        std::memcpy(&c, p, 16);
        return c;
    }
    default: // RGB9e5Float
    {
        uint32_t w;
        std::memcpy(&w, p, 4);
        ColorRGBA c(0, 0, 0, 1.0f);
        DecodeRGB9e5(w, &c.r, &c.g, &c.b);
        return c;
    }
    }
}

// The byte formats are only reordered here, so their values come through exactly, without a trip
// through floats.
ColorRGBA8 ReadBytePixel(const uint8_t* p, TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA8(255, 255, 255, p[0]);
    case kTexFormatRGB24:
        return ColorRGBA8(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32:
        return ColorRGBA8(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA8(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32:
        return ColorRGBA8(p[2], p[1], p[0], p[3]);
    case kTexFormatRGB565:
    {
        uint16_t w;
        std::memcpy(&w, p, 2);
        const uint32_t r = w >> 11, g = (w >> 5) & 63, b = w & 31;
        // The top bits are repeated in the low ones so that the full range is reached: red 31
        // becomes 248 | 7 = 255, while 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
        return ColorRGBA8(static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                          static_cast<uint8_t>(b << 3 | b >> 2), 255);
    }
    // RGBAHalf, RGBAFloat and RGB9e5 have no byte form to copy, so they are decoded to floats
    // first and then converted.
    default:
    {
        ColorRGBA8 out;
        ColorRGBAToColorRGBA8(out, ReadFloatPixel(p, format));
        return out;
    }
    }
}

// The Convert and ReadPixel overloads are chosen by the output pointer's type, which lets
// GetPixels use one body for float and byte colors.
inline void Convert(const uint8_t* rgba, ColorRGBA* out)
{
    const float k = 255.0f;
    *out = ColorRGBA(rgba[0] / k, rgba[1] / k, rgba[2] / k, rgba[3] / k);
}
inline void Convert(const uint8_t* rgba, ColorRGBA8* out)
{
    // Needs ColorRGBA8 to hold its four bytes in r, g, b, a order, matching the decompressed
    // pixels.
    std::memcpy(out, rgba, 4);
}
inline void ReadPixel(const uint8_t* p, TextureFormat format, ColorRGBA* out)
{
    *out = ReadFloatPixel(p, format);
}
inline void ReadPixel(const uint8_t* p, TextureFormat format, ColorRGBA8* out)
{
    *out = ReadBytePixel(p, format);
}

// Fills colors with width * height entries, row by row from y upwards. The array's length isn't
// passed in, so the caller must provide that much room.
template <class Color>
bool GetPixels(const uint8_t* data, int64_t dataSize, int32_t texWidth, int32_t texHeight,
               TextureFormat format, int32_t x, int32_t y, int32_t width, int32_t height, Color* colors,
               int32_t instanceID)
{
    if (!CheckReadRect(texWidth, texHeight, x, y, width, height, instanceID))
        return false;
    if (!IsCompressedTextureFormat(format))
    {
        if (!IsReadableUncompressed(format))
        {
            LogReport(kLogModeError, instanceID, "%s", kReadFormatError);
            return false;
        }
        const int32_t bytes = GetBytesFromTextureFormat(format);
        const int64_t rowBytes = GetRowBytesFromWidthAndFormat(texWidth, format);
        for (int32_t j = 0; j < height; ++j)
        {
            // The stride comes from the full texture width, not the rectangle's, so j steps
            // through texture rows while x only shifts within a row.
            const uint8_t* row = data + (y + j) * rowBytes + static_cast<int64_t>(x) * bytes;
            for (int32_t i = 0; i < width; ++i)
                ReadPixel(row + i * bytes, format, colors++);
        }
        return true;
    }
    // PVRTC is accepted only when the rectangle is the entire texture; ETC and ASTC accept any
    // rectangle that passed the bounds check.
    const bool whole = x == 0 && y == 0 && width == texWidth && height == texHeight;
    if (!(IsETCFamily(format) || IsASTC(format) || (IsPVRTC(format) && whole)))
    {
        LogReport(
            kLogModeError, instanceID,
            "Cannot access pixel data of compressed texture formats which cannot be partially decompressed "
            "(such as Crunch).");
        return false;
    }
    // A negative size is turned into 0 before the cast, because as size_t it would become a huge
    // length.
    DecompressedRect rect = DecompressTextureRect(data, dataSize > 0 ? static_cast<size_t>(dataSize) : 0,
                                                  texWidth, texHeight, format, x, y, width, height);
    // Returns without logging anything here, and colors hasn't been written to.
    if (rect.pixels == nullptr)
        return false;
    // The decompressed region starts on a block boundary, so the rectangle begins some pixels
    // inside it: with 4-pixel blocks, x = 6 lies at column 2 of the region. Rows there are
    // regionWidth pixels apart, 4 bytes each.
    const int32_t offsetX = x % rect.blockSide, offsetY = y % rect.blockSide;
    for (int32_t j = 0; j < height; ++j)
    {
        const uint8_t* row =
            rect.pixels + (static_cast<size_t>(offsetY + j) * rect.regionWidth + offsetX) * 4;
        for (int32_t i = 0; i < width; ++i)
            Convert(row + i * 4, colors++);
    }
    // The decompressed buffer is released only once its last row has been copied.
    FreeDecompressedRect(rect);
    return true;
}

inline uint8_t Quantize(float v, float scale)
{
    // Written so that NaN fails the first comparison and becomes 0, which keeps the cast to an
    // integer defined.
    const float clamped = v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
    // Adding 0.5 rounds to nearest: 0.5 at scale 31 gives 15.5 + 0.5 = 16.
    return static_cast<uint8_t>(clamped * scale + 0.5f);
}

// Encodes one color, dropping the channels the format has no room for. Byte formats and RGB565 are
// limited to their normalized range, while float formats store the values unchanged.
void WritePixel(uint8_t* p, TextureFormat format, const ColorRGBA& c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = NormalizedFloatToByte(c.a);
        break;
    case kTexFormatRGB24:
        p[0] = NormalizedFloatToByte(c.r), p[1] = NormalizedFloatToByte(c.g),
        p[2] = NormalizedFloatToByte(c.b);
        break;
    case kTexFormatRGBA32:
        p[0] = NormalizedFloatToByte(c.r), p[1] = NormalizedFloatToByte(c.g),
        p[2] = NormalizedFloatToByte(c.b);
        p[3] = NormalizedFloatToByte(c.a);
        break;
    case kTexFormatARGB32:
        p[0] = NormalizedFloatToByte(c.a), p[1] = NormalizedFloatToByte(c.r),
        p[2] = NormalizedFloatToByte(c.g);
        p[3] = NormalizedFloatToByte(c.b);
        break;
    case kTexFormatRGB565:
    {
        // The quantized bytes are promoted to int before shifting, so no bits are lost: pure red
        // gives 31 << 11 = 0xF800.
        const uint16_t w = static_cast<uint16_t>(Quantize(c.r, 31.0f) << 11 | Quantize(c.g, 63.0f) << 5 |
                                                 Quantize(c.b, 31.0f));
        std::memcpy(p, &w, 2);
        break;
    }
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    {
        const float values[4] = {c.r, c.g, c.b, c.a};
        const int32_t count = format == kTexFormatRHalf ? 1 : (format == kTexFormatRGHalf ? 2 : 4);
        for (int32_t k = 0; k < count; ++k)
        {
            const uint16_t h = FloatToHalf(values[k]);
            std::memcpy(p + k * 2, &h, 2);
        }
        break;
    }
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
        // The format's pixel size decides how many leading floats are copied, so RFloat keeps r
        // and RGFloat keeps r and g.
        std::memcpy(p, &c, static_cast<size_t>(GetBytesFromTextureFormat(format)));
        break;
    default: // RGB9e5Float
    {
        const uint32_t w = EncodeRGB9e5(c.r, c.g, c.b);
        std::memcpy(p, &w, 4);
        break;
    }
    }
}

// Not the same set as the readable one: the one- and two-channel half and float formats can be
// written but not read, and BGRA32 can be read but not written. WritePixel encodes formats it has
// no case for as RGB9e5, so extend both together.
bool IsWritableUncompressed(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
    case kTexFormatRGB9e5Float:
        return true;
    default:
        return false;
    }
}
} // namespace

bool GetImagePixels(const uint8_t* data, int64_t dataSize, int32_t texWidth, int32_t texHeight,
                    TextureFormat format, int32_t x, int32_t y, int32_t width, int32_t height,
                    ColorRGBA* colors, int32_t instanceID)
{
    return GetPixels(data, dataSize, texWidth, texHeight, format, x, y, width, height, colors, instanceID);
}

bool GetImagePixels32(const uint8_t* data, int64_t dataSize, int32_t texWidth, int32_t texHeight,
                      TextureFormat format, int32_t x, int32_t y, int32_t width, int32_t height,
                      ColorRGBA8* colors, int32_t instanceID)
{
    return GetPixels(data, dataSize, texWidth, texHeight, format, x, y, width, height, colors, instanceID);
}

bool SetImagePixels(uint8_t* data, int32_t texWidth, int32_t texHeight, TextureFormat format, int32_t x,
                    int32_t y, int32_t width, int32_t height, int64_t colorCount, const ColorRGBA* colors,
                    int32_t instanceID)
{
    if (IsCompressedTextureFormat(format))
    {
        LogReport(kLogModeError, instanceID, "%s", kWriteFormatError);
        return false;
    }
    if (width <= 0 || height <= 0)
    {
        LogReport(kLogModeError, instanceID, "Width and height must be positive");
        return false;
    }
    // The product is 64-bit, so 65536 * 65536 isn't mistaken for 0. Surplus colors are allowed and
    // ignored.
    if (colorCount < static_cast<int64_t>(width) * height)
    {
        LogReport(kLogModeError, instanceID, "Array size must be at least width*height");
        return false;
    }
    // The negative checks come first, and the sums are widened so that a large offset can't wrap
    // back into range.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + width > texWidth ||
        static_cast<int64_t>(y) + height > texHeight)
    {
        LogReport(kLogModeError, instanceID, "Texture rectangle is out of bounds");
        return false;
    }
    if (!IsWritableUncompressed(format))
    {
        LogReport(kLogModeError, instanceID, "%s", kWriteFormatError);
        return false;
    }
    // From here on nothing can fail, so a rejected call leaves the texture data as it was.
    const int32_t bytes = GetBytesFromTextureFormat(format);
    const int64_t rowBytes = GetRowBytesFromWidthAndFormat(texWidth, format);
    for (int32_t j = 0; j < height; ++j)
    {
        uint8_t* row = data + (y + j) * rowBytes + static_cast<int64_t>(x) * bytes;
        for (int32_t i = 0; i < width; ++i)
            WritePixel(row + i * bytes, format, *colors++);
    }
    return true;
}
