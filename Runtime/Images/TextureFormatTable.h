/*
 * Holds one constant row per texture format number, giving its pixel size, how its data is
 * counted, its graphics-format numbers and its class bits. The rows are built by three constexpr
 * helpers, one for each way of counting, so that fields a format doesn't use get fixed values.
 * Readers index the array by the format number itself, which makes the row order part of the data.
 * GetTextureFormatInfo does the bounds check before handing out a row.
 */
#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

// The constant facts of the 64 texture formats: every size, class and graphics-format answer about a
// texture format is read from here.

enum TextureFormatClass : uint8_t
{
    // Set on the block-compressed, PVRTC and crunched rows. No row carries both this and
    // kTexClassImage, while Alpha16, the two _Alt rows and the empty rows carry neither.
    kTexClassCompressed = 1 << 0,
    kTexClassImage = 1 << 1,
    kTexClassAlpha = 1 << 2,
    // Float and half are exclusive in the table: a row has one of them or neither.
    kTexClassFloat = 1 << 3,
    kTexClassHalf = 1 << 4,
    // Wider than the two bits above: each float or half row has it, and so do RGB9e5Float and
    // BC6H, which have neither of those bits.
    kTexClassHDR = 1 << 5,
    // Drives GetTextureFormatBlockSize and GetCompressedBlockBytes. ASTC rows leave it out even at
    // 4x4, so testing blockWidth == 4 is not the same as testing this bit.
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

// One table row. The meaning of the block fields depends on sizing, so read that first.
struct TextureFormatInfo
{
    // 0 wherever size can't be told per pixel: block-counted, bit-counted and crunched rows, and
    // also the unassigned numbers.
    int8_t bytesPerPixel;
    TextureFormatSizing sizing;
    // For kSizeBits this is the smallest footprint that is charged, not a block side. PVRTC_RGB2
    // has 16x8 here, so a 4x4 image still costs 16 * 8 * 2 bits = 32 bytes.
    uint8_t blockWidth;
    uint8_t blockHeight;
    // Bytes per block under kSizeBlocks but bits per pixel under kSizeBits: 8 means 8 bytes in the
    // DXT1 row and 8 bits in the ETC2_RGBA8 row. Pixel-counted rows leave it 0.
    uint8_t blockAmount;
    // The values reach 136, more than an int8_t can hold.
    int16_t linearGraphicsFormat;
    // 0 in rows that give no sRGB number, such as the float and half ones.
    int16_t sRGBGraphicsFormat;
    // An OR of TextureFormatClass bits; seven of the eight bits are taken.
    uint8_t classes;
};

namespace texformat_table
{
// Short names that keep the table rows readable. The named namespace keeps such single letters out
// of the scope of each file that includes this header.
constexpr uint8_t C = kTexClassCompressed;
constexpr uint8_t I = kTexClassImage;
constexpr uint8_t A = kTexClassAlpha;
constexpr uint8_t F = kTexClassFloat;
constexpr uint8_t H = kTexClassHalf;
constexpr uint8_t R = kTexClassHDR;
constexpr uint8_t B = kTexClassBlock4;

// A row counted by whole pixels, with a 1x1 block and no block amount. Passing 0 bytes makes
// ComputeTextureSize return 0, which is how the crunched rows get no size.
constexpr TextureFormatInfo Pixels(int8_t bytes, int16_t linear, int16_t sRGB, uint8_t classes)
{
    return {bytes, kSizePixels, 1, 1, 0, linear, sRGB, classes};
}
// Takes one side because the block-counted formats here are all square. A 100x100 image in ASTC
// 6x6 needs 17 * 17 blocks of 16 bytes, 4624 in all.
constexpr TextureFormatInfo Blocks(uint8_t side, uint8_t bytes, int16_t linear, int16_t sRGB, uint8_t classes)
{
    return {0, kSizeBlocks, side, side, bytes, linear, sRGB, classes};
}
// Width and height are separate since the two-bit PVRTC minimum is 16x8, not square.
constexpr TextureFormatInfo Bits(uint8_t minWidth, uint8_t minHeight, uint8_t bits, int16_t linear, int16_t sRGB,
                                 uint8_t classes)
{
    return {0, kSizeBits, minWidth, minHeight, bits, linear, sRGB, classes};
}
} // namespace texformat_table

// Row n must describe format number n. Leaving out a row shifts each later format onto its
// neighbour's facts, and the array would still compile with a zeroed row at the end, so numbers
// without a format keep a placeholder. A new format also needs kTexFormatTotalCount raised, which
// sets both the array length and the bounds check. Being inline, the table is a single object
// shared by all files that include it.
inline constexpr TextureFormatInfo kTextureFormatInfo[kTexFormatTotalCount] = {
    texformat_table::Pixels(0, 0, 0, 0),                                     // 0 none
    texformat_table::Pixels(1, 61, 0, texformat_table::I | texformat_table::A), // Alpha8
    texformat_table::Pixels(2, 75, 0, texformat_table::I | texformat_table::A), // ARGB4444
    texformat_table::Pixels(3, 7, 3, texformat_table::I),                    // RGB24
    texformat_table::Pixels(4, 8, 4, texformat_table::I | texformat_table::A), // RGBA32
    texformat_table::Pixels(4, 81, 80, texformat_table::I | texformat_table::A), // ARGB32
    texformat_table::Pixels(16, 82, 0,
                            texformat_table::I | texformat_table::A | texformat_table::F | texformat_table::R), // ARGBFloat
    texformat_table::Pixels(2, 53, 0, texformat_table::I),                   // RGB565
    texformat_table::Pixels(3, 65, 63, texformat_table::I),                  // BGR24
    texformat_table::Pixels(2, 62, 0, texformat_table::A),                   // Alpha16
    texformat_table::Blocks(4, 8, 90, 89, texformat_table::C | texformat_table::B), // DXT1
    texformat_table::Blocks(4, 16, 92, 91, texformat_table::C | texformat_table::A | texformat_table::B), // DXT3
    texformat_table::Blocks(4, 16, 94, 93, texformat_table::C | texformat_table::A | texformat_table::B), // DXT5
    texformat_table::Pixels(2, 55, 0, texformat_table::I | texformat_table::A), // RGBA4444
    texformat_table::Pixels(4, 66, 64, texformat_table::I | texformat_table::A), // BGRA32
    texformat_table::Pixels(2, 45, 0, texformat_table::I | texformat_table::H | texformat_table::R), // RHalf
    texformat_table::Pixels(4, 46, 0, texformat_table::I | texformat_table::H | texformat_table::R), // RGHalf
    texformat_table::Pixels(8, 48, 0,
                            texformat_table::I | texformat_table::A | texformat_table::H | texformat_table::R), // RGBAHalf
    texformat_table::Pixels(4, 49, 0, texformat_table::I | texformat_table::F | texformat_table::R), // RFloat
    texformat_table::Pixels(8, 50, 0, texformat_table::I | texformat_table::F | texformat_table::R), // RGFloat
    texformat_table::Pixels(16, 52, 0,
                            texformat_table::I | texformat_table::A | texformat_table::F | texformat_table::R), // RGBAFloat
    texformat_table::Pixels(2, 136, 0, texformat_table::I),                  // YUV
    texformat_table::Pixels(4, 59, 0, texformat_table::I | texformat_table::R), // RGB9e5Float
    texformat_table::Pixels(12, 51, 0, texformat_table::I | texformat_table::F | texformat_table::R), // RGBFloat
    texformat_table::Blocks(4, 16, 99, 0, texformat_table::C | texformat_table::R | texformat_table::B), // BC6H
    texformat_table::Blocks(4, 16, 102, 101, texformat_table::C | texformat_table::A | texformat_table::B), // BC7
    texformat_table::Blocks(4, 8, 95, 0, texformat_table::C | texformat_table::B), // BC4
    texformat_table::Blocks(4, 16, 97, 0, texformat_table::C | texformat_table::B), // BC5
    // The crunched formats have variable-length data: no size.
    texformat_table::Pixels(0, 90, 89, texformat_table::C | texformat_table::B), // DXT1Crunched
    texformat_table::Pixels(0, 94, 93, texformat_table::C | texformat_table::B), // DXT5Crunched
    texformat_table::Bits(16, 8, 2, 104, 103, texformat_table::C),           // PVRTC_RGB2
    texformat_table::Bits(16, 8, 2, 108, 107, texformat_table::C | texformat_table::A), // PVRTC_RGBA2
    texformat_table::Bits(8, 8, 4, 106, 105, texformat_table::C),            // PVRTC_RGB4
    texformat_table::Bits(8, 8, 4, 110, 109, texformat_table::C | texformat_table::A), // PVRTC_RGBA4
    texformat_table::Bits(4, 4, 4, 113, 114, texformat_table::C | texformat_table::B), // ETC_RGB4
    texformat_table::Blocks(4, 8, 111, 0, texformat_table::C | texformat_table::B), // ATC_RGB4
    texformat_table::Blocks(4, 16, 112, 0, texformat_table::C | texformat_table::A | texformat_table::B), // ATC_RGBA8
    texformat_table::Pixels(0, 0, 0, 0),                                     // 37 unassigned
    texformat_table::Pixels(0, 0, 0, 0),                                     // 38 unassigned
    texformat_table::Pixels(0, 0, 0, 0),                                     // 39 unassigned
    texformat_table::Pixels(0, 0, 0, 0),                                     // 40 unassigned
    texformat_table::Bits(4, 4, 4, 120, 0, texformat_table::C | texformat_table::B), // EAC_R
    texformat_table::Bits(4, 4, 4, 121, 0, texformat_table::C | texformat_table::B), // EAC_R_SIGNED
    texformat_table::Bits(4, 4, 8, 122, 0, texformat_table::C | texformat_table::B), // EAC_RG
    texformat_table::Bits(4, 4, 8, 123, 0, texformat_table::C | texformat_table::B), // EAC_RG_SIGNED
    texformat_table::Bits(4, 4, 4, 115, 114, texformat_table::C | texformat_table::B), // ETC2_RGB
    texformat_table::Bits(4, 4, 4, 117, 116, texformat_table::C | texformat_table::A | texformat_table::B), // ETC2_RGBA1
    texformat_table::Bits(4, 4, 8, 119, 118, texformat_table::C | texformat_table::A | texformat_table::B), // ETC2_RGBA8
    texformat_table::Blocks(4, 16, 125, 124, texformat_table::C),            // ASTC_RGB_4x4
    texformat_table::Blocks(5, 16, 127, 126, texformat_table::C),            // ASTC_RGB_5x5
    texformat_table::Blocks(6, 16, 129, 128, texformat_table::C),            // ASTC_RGB_6x6
    texformat_table::Blocks(8, 16, 131, 130, texformat_table::C),            // ASTC_RGB_8x8
    texformat_table::Blocks(10, 16, 133, 132, texformat_table::C),           // ASTC_RGB_10x10
    texformat_table::Blocks(12, 16, 135, 134, texformat_table::C),           // ASTC_RGB_12x12
    texformat_table::Blocks(4, 16, 125, 124, texformat_table::C | texformat_table::A), // ASTC_RGBA_4x4
    texformat_table::Blocks(5, 16, 127, 126, texformat_table::C | texformat_table::A), // ASTC_RGBA_5x5
    texformat_table::Blocks(6, 16, 129, 128, texformat_table::C | texformat_table::A), // ASTC_RGBA_6x6
    texformat_table::Blocks(8, 16, 131, 130, texformat_table::C | texformat_table::A), // ASTC_RGBA_8x8
    texformat_table::Blocks(10, 16, 133, 132, texformat_table::C | texformat_table::A), // ASTC_RGBA_10x10
    texformat_table::Blocks(12, 16, 135, 134, texformat_table::C | texformat_table::A), // ASTC_RGBA_12x12
    // Sized and mapped like ETC_RGB4 and ETC2_RGBA8, but outside every class.
    texformat_table::Bits(4, 4, 4, 113, 0, 0),                               // ETC_RGB4_Alt
    texformat_table::Bits(4, 4, 8, 119, 0, texformat_table::A),              // ETC_RGBA8_Alt
    texformat_table::Pixels(2, 6, 2, texformat_table::I),                    // RG16
    texformat_table::Pixels(1, 5, 1, texformat_table::I),                    // R8
};

// Null outside 0..63.
const TextureFormatInfo* GetTextureFormatInfo(TextureFormat format);
