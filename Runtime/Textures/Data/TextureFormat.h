#pragma once

#include "Runtime/GfxDevice/ImageReference.h"

#include <cstdint>

// Texture formats by their serialized numbers. Only what the pixel-data records need.
enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatRGB565 = 7,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormatRGB9e5Float = 22,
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
    kTexFormatASTC_RGBA_12x12 = 59,
};

// Formats 10-12, 24-36 and 41-59 are stored in blocks.
bool IsCompressedTextureFormat(int32_t format);
// Bytes of one pixel; 0 for compressed and unknown formats.
int32_t GetBytesFromTextureFormat(int32_t format);
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format);
// Bytes of one width x height image, block formats rounded up to whole blocks.
int64_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
// Bytes of mip levels 0..mipLevel-1 of a width x height image.
int64_t CalculateMipOffset(int32_t width, int32_t height, int32_t format, int32_t mipLevel);
