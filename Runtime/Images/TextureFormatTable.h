#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

// The constant facts of the 64 texture formats: every size, class and graphics-format answer about a
// texture format is read from here.

enum TextureFormatClass : uint8_t
{
    kTexClassCompressed = 1 << 0,
    kTexClassImage = 1 << 1,
    kTexClassAlpha = 1 << 2,
    kTexClassFloat = 1 << 3,
    kTexClassHalf = 1 << 4,
    kTexClassHDR = 1 << 5,
    kTexClassBlock4 = 1 << 6,
};

// How the data size of one image is counted.
enum TextureFormatSizing : uint8_t
{
    // width x height x bytesPerPixel.
    kSizePixels,
    // Whole blocks of blockWidth x blockHeight, blockAmount bytes each.
    kSizeBlocks,
    // blockAmount bits per pixel over at least blockWidth x blockHeight pixels, rounded up to a byte.
    kSizeBits,
};

struct TextureFormatInfo
{
    int8_t bytesPerPixel;
    TextureFormatSizing sizing;
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockAmount;
    int16_t linearGraphicsFormat;
    int16_t sRGBGraphicsFormat;
    uint8_t classes;
};

namespace texformat_table
{
constexpr uint8_t C = kTexClassCompressed;
constexpr uint8_t I = kTexClassImage;
constexpr uint8_t A = kTexClassAlpha;
constexpr uint8_t F = kTexClassFloat;
constexpr uint8_t H = kTexClassHalf;
constexpr uint8_t R = kTexClassHDR;
constexpr uint8_t B = kTexClassBlock4;

constexpr TextureFormatInfo Pixels(int8_t bytes, int16_t linear, int16_t sRGB, uint8_t classes)
{
    return {bytes, kSizePixels, 1, 1, 0, linear, sRGB, classes};
}
constexpr TextureFormatInfo Blocks(uint8_t side, uint8_t bytes, int16_t linear, int16_t sRGB, uint8_t classes)
{
    return {0, kSizeBlocks, side, side, bytes, linear, sRGB, classes};
}
constexpr TextureFormatInfo Bits(uint8_t minWidth, uint8_t minHeight, uint8_t bits, int16_t linear,
                                 int16_t sRGB, uint8_t classes)
{
    return {0, kSizeBits, minWidth, minHeight, bits, linear, sRGB, classes};
}

inline constexpr TextureFormatInfo kInfo[kTexFormatTotalCount] = {
    Pixels(0, 0, 0, 0),                 // 0 none
    Pixels(1, 61, 0, I | A),            // Alpha8
    Pixels(2, 75, 0, I | A),            // ARGB4444
    Pixels(3, 7, 3, I),                 // RGB24
    Pixels(4, 8, 4, I | A),             // RGBA32
    Pixels(4, 81, 80, I | A),           // ARGB32
    Pixels(16, 82, 0, I | A | F | R),   // ARGBFloat
    Pixels(2, 53, 0, I),                // RGB565
    Pixels(3, 65, 63, I),               // BGR24
    Pixels(2, 62, 0, A),                // Alpha16
    Blocks(4, 8, 90, 89, C | B),        // DXT1
    Blocks(4, 16, 92, 91, C | A | B),   // DXT3
    Blocks(4, 16, 94, 93, C | A | B),   // DXT5
    Pixels(2, 55, 0, I | A),            // RGBA4444
    Pixels(4, 66, 64, I | A),           // BGRA32
    Pixels(2, 45, 0, I | H | R),        // RHalf
    Pixels(4, 46, 0, I | H | R),        // RGHalf
    Pixels(8, 48, 0, I | A | H | R),    // RGBAHalf
    Pixels(4, 49, 0, I | F | R),        // RFloat
    Pixels(8, 50, 0, I | F | R),        // RGFloat
    Pixels(16, 52, 0, I | A | F | R),   // RGBAFloat
    Pixels(2, 136, 0, I),               // YUV
    Pixels(4, 59, 0, I | R),            // RGB9e5Float
    Pixels(12, 51, 0, I | F | R),       // RGBFloat
    Blocks(4, 16, 99, 0, C | R | B),    // BC6H
    Blocks(4, 16, 102, 101, C | A | B), // BC7
    Blocks(4, 8, 95, 0, C | B),         // BC4
    Blocks(4, 16, 97, 0, C | B),        // BC5
    // The crunched formats have variable-length data: no size.
    Pixels(0, 90, 89, C | B),         // DXT1Crunched
    Pixels(0, 94, 93, C | B),         // DXT5Crunched
    Bits(16, 8, 2, 104, 103, C),      // PVRTC_RGB2
    Bits(16, 8, 2, 108, 107, C | A),  // PVRTC_RGBA2
    Bits(8, 8, 4, 106, 105, C),       // PVRTC_RGB4
    Bits(8, 8, 4, 110, 109, C | A),   // PVRTC_RGBA4
    Bits(4, 4, 4, 113, 114, C | B),   // ETC_RGB4
    Blocks(4, 8, 111, 0, C | B),      // ATC_RGB4
    Blocks(4, 16, 112, 0, C | A | B), // ATC_RGBA8
    Pixels(0, 0, 0, 0),               // 37 unassigned
    Pixels(0, 0, 0, 0),               // 38 unassigned
    Pixels(0, 0, 0, 0),               // 39 unassigned
    Pixels(0, 0, 0, 0),               // 40 unassigned
    Bits(4, 4, 4, 120, 0, C | B),     // EAC_R
    Bits(4, 4, 4, 121, 0, C | B),     // EAC_R_SIGNED
    Bits(4, 4, 8, 122, 0, C | B),     // EAC_RG
    Bits(4, 4, 8, 123, 0, C | B),     // EAC_RG_SIGNED
    Bits(4, 4, 4, 115, 114, C | B),   // ETC2_RGB
    Bits(4, 4, 4, 117, 116,
         C | A | B), // ETC2_RGBA1
    Bits(4, 4, 8, 119, 118,
         C | A | B),                 // ETC2_RGBA8
    Blocks(4, 16, 125, 124, C),      // ASTC_RGB_4x4
    Blocks(5, 16, 127, 126, C),      // ASTC_RGB_5x5
    Blocks(6, 16, 129, 128, C),      // ASTC_RGB_6x6
    Blocks(8, 16, 131, 130, C),      // ASTC_RGB_8x8
    Blocks(10, 16, 133, 132, C),     // ASTC_RGB_10x10
    Blocks(12, 16, 135, 134, C),     // ASTC_RGB_12x12
    Blocks(4, 16, 125, 124, C | A),  // ASTC_RGBA_4x4
    Blocks(5, 16, 127, 126, C | A),  // ASTC_RGBA_5x5
    Blocks(6, 16, 129, 128, C | A),  // ASTC_RGBA_6x6
    Blocks(8, 16, 131, 130, C | A),  // ASTC_RGBA_8x8
    Blocks(10, 16, 133, 132, C | A), // ASTC_RGBA_10x10
    Blocks(12, 16, 135, 134, C | A), // ASTC_RGBA_12x12
    // Sized and mapped like ETC_RGB4 and ETC2_RGBA8, but outside every class.
    Bits(4, 4, 4, 113, 0, 0), // ETC_RGB4_Alt
    Bits(4, 4, 8, 119, 0, A), // ETC_RGBA8_Alt
    Pixels(2, 6, 2, I),       // RG16
    Pixels(1, 5, 1, I),       // R8
};
} // namespace texformat_table

inline constexpr const TextureFormatInfo (&kTextureFormatInfo)[kTexFormatTotalCount] = texformat_table::kInfo;

// Null outside 0..63.
const TextureFormatInfo* GetTextureFormatInfo(TextureFormat format);
