#pragma once

#include <cstdint>

// Storage formats of texture data by their serialized numbers; 1000 and up describe CPU images only.
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUV = 21,
    kTexFormatRGB9e5Float = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatETC_RGB4_Alt = 60,
    kTexFormatETC_RGBA8_Alt = 61,
    kTexFormatRG16 = 62,
    kTexFormatR8 = 63,
    kTexFormatTotalCount = 64,

    kTexFormatABGR32 = 1000,
    kTexFormatLuminance8 = 1001,
    kTexFormatARGB1555 = 1002,
};

// The format a render texture is asked for; kRTFormatCount means none.
typedef int32_t RenderTextureFormat;
enum : int32_t
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowmap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatARGB2101010 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGB64 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatBGRA32 = 20,
    kRTFormatVideo = 21,
    kRTFormatRGB111110Float = 22,
    kRTFormatRG32 = 23,
    kRTFormatRGBAUShort = 24,
    kRTFormatRG16 = 25,
    kRTFormatCount = 26,
    kRenderTextureFormatCount = kRTFormatCount,
};

// Bytes of one pixel; 0 for block formats and unassigned numbers.
int32_t GetBytesFromTextureFormat(TextureFormat format);
int32_t GetRowBytesFromWidthAndFormat(int32_t width, TextureFormat format);
// 4 for the formats stored in 4x4 blocks, 1 for every other (PVRTC and ASTC included).
int32_t GetTextureFormatBlockSize(TextureFormat format);

bool IsCompressedTextureFormat(TextureFormat format);
// Whether a CPU image of the format may carry pixels.
bool IsValidImageFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
bool IsFloatTextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsHDRTextureFormat(TextureFormat format);

// Bytes of one width x height image; 0 for an empty size and for the crunched formats.
int64_t ComputeTextureSize(int32_t width, int32_t height, TextureFormat format);
int64_t ComputeMipLevelSize(int32_t width, int32_t height, TextureFormat format, int32_t level);
// The first levelCount levels together, which is also where level levelCount starts.
int64_t ComputeMipChainSize(int32_t width, int32_t height, TextureFormat format, int32_t levelCount);
int64_t ComputeTextureSizeWithMips(int32_t width, int32_t height, TextureFormat format);
// 1 + floor(log2) of the largest side; 0 when all three are 0.
int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth);
// floor(log2 value) from the highest set bit; -1 for 0.
int32_t HighestBit(uint32_t value);

// Block side and block bytes of a block-compressed format, as the padding of compressed images counts
// them: the ASTC side for ASTC, else 4; 8 bytes for the half-size families, else 16.
int32_t GetCompressedBlockSide(TextureFormat format);
int32_t GetCompressedBlockBytes(TextureFormat format);

bool IsDepthRenderTextureFormat(RenderTextureFormat format);
bool IsHDRRenderTextureFormat(RenderTextureFormat format);
