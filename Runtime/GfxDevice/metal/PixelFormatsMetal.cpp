/*
 * Turns engine format codes into Metal pixel format numbers and answers questions about those
 * numbers. Sampled textures go through a searched table that also names the format the texels are
 * uploaded in, while render textures index a second table directly by their code. In both tables 0
 * means there is no Metal format, and the sRGB flag only picks between two stored values. The
 * remaining functions take a pixel format or depth code alone, and their switches and lists repeat
 * numbers from the tables, so a new table row may need an entry there too. Nothing here changes at
 * run time.
 */
#include "Runtime/GfxDevice/metal/PixelFormatsMetal.h"

namespace
{
struct TextureFormatRow
{
    TextureFormat format;
    // Differs from the source format where the texels must be rearranged or widened first: RGB24
    // has no 24-bit counterpart in Metal, so its row uploads as RGBA32.
    TextureFormat upload;
    mtl::PixelFormat linear;
    // Repeats the linear value where the row has no separate sRGB one, so an sRGB request then
    // quietly yields the linear format.
    mtl::PixelFormat srgb;
};

// Searched by the format column, so row order carries no meaning. The RGB and RGBA variants of an
// ASTC block size share their numbers, since ASTC has one Metal format per block size.
const TextureFormatRow kTextureFormats[] = {
    {kTexFormatAlpha8, kTexFormatAlpha8, 1, 1},
    {kTexFormatARGB4444, kTexFormatRGBA4444, 42, 42},
    {kTexFormatRGBA4444, kTexFormatRGBA4444, 42, 42},
    {kTexFormatRGB24, kTexFormatRGBA32, 70, 71},
    {kTexFormatARGB32, kTexFormatRGBA32, 70, 71},
    {kTexFormatBGR24, kTexFormatRGBA32, 70, 71},
    {kTexFormatRGBA32, kTexFormatRGBA32, 70, 71},
    {kTexFormatARGBFloat, kTexFormatARGBFloat, 125, 125},
    {kTexFormatRGBAFloat, kTexFormatRGBAFloat, 125, 125},
    {kTexFormatRGB565, kTexFormatRGB565, 40, 40},
    {kTexFormatAlpha16, kTexFormatAlpha16, 20, 20},
    {kTexFormatBGRA32, kTexFormatBGRA32, 80, 81},
    {kTexFormatRHalf, kTexFormatRHalf, 25, 25},
    {kTexFormatRGHalf, kTexFormatRGHalf, 65, 65},
    {kTexFormatRGBAHalf, kTexFormatRGBAHalf, 115, 115},
    {kTexFormatRFloat, kTexFormatRFloat, 55, 55},
    {kTexFormatRGFloat, kTexFormatRGFloat, 105, 105},
    {kTexFormatYUV, kTexFormatYUV, 240, 240},
    {kTexFormatRGB9e5Float, kTexFormatRGB9e5Float, 93, 93},
    {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGB2, 160, 161},
    {kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGBA2, 164, 165},
    {kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGB4, 162, 163},
    {kTexFormatPVRTC_RGBA4, kTexFormatPVRTC_RGBA4, 166, 167},
    {kTexFormatEAC_R, kTexFormatEAC_R, 170, 170},
    {kTexFormatEAC_R_SIGNED, kTexFormatEAC_R_SIGNED, 172, 172},
    {kTexFormatEAC_RG, kTexFormatEAC_RG, 174, 174},
    {kTexFormatEAC_RG_SIGNED, kTexFormatEAC_RG_SIGNED, 176, 176},
    {kTexFormatETC2_RGB, kTexFormatETC2_RGB, 180, 181},
    {kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA1, 182, 183},
    {kTexFormatETC2_RGBA8, kTexFormatETC2_RGBA8, 178, 179},
    {kTexFormatASTC_RGB_4x4, kTexFormatASTC_RGB_4x4, 204, 186},
    {kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGBA_4x4, 204, 186},
    {kTexFormatASTC_RGB_5x5, kTexFormatASTC_RGB_5x5, 206, 188},
    {kTexFormatASTC_RGBA_5x5, kTexFormatASTC_RGBA_5x5, 206, 188},
    {kTexFormatASTC_RGB_6x6, kTexFormatASTC_RGB_6x6, 208, 190},
    {kTexFormatASTC_RGBA_6x6, kTexFormatASTC_RGBA_6x6, 208, 190},
    {kTexFormatASTC_RGB_8x8, kTexFormatASTC_RGB_8x8, 212, 194},
    {kTexFormatASTC_RGBA_8x8, kTexFormatASTC_RGBA_8x8, 212, 194},
    {kTexFormatASTC_RGB_10x10, kTexFormatASTC_RGB_10x10, 216, 198},
    {kTexFormatASTC_RGBA_10x10, kTexFormatASTC_RGBA_10x10, 216, 198},
    {kTexFormatASTC_RGB_12x12, kTexFormatASTC_RGB_12x12, 218, 200},
    {kTexFormatASTC_RGBA_12x12, kTexFormatASTC_RGBA_12x12, 218, 200},
    {kTexFormatRG16, kTexFormatRG16, 30, 31},
    {kTexFormatR8, kTexFormatR8, 10, 11},
};

// The row number is the render-texture format code, so rows must keep their places: code 16 gives
// 10, or 11 for sRGB. Rows 1, 3 and 21 are zero and hold the places of codes without a colour
// format.
const mtl::PixelFormat kRenderTextureFormats[26][2] = {
    {80, 81},   {0, 0},     {115, 115}, {0, 0},     {40, 40}, {42, 42}, {41, 41},   {70, 71}, {90, 90},
    {92, 92},   {110, 110}, {125, 125}, {105, 105}, {65, 65}, {55, 55}, {25, 25},   {10, 11}, {123, 123},
    {103, 103}, {53, 53},   {80, 81},   {0, 0},     {92, 92}, {60, 60}, {113, 113}, {30, 31},
};
} // namespace

MetalTextureFormatInfo MetalPixelFormatForTextureFormat(TextureFormat format, bool sRGB)
{
    // For RGB24 with sRGB set this returns 71 and RGBA32.
    for (const TextureFormatRow& row : kTextureFormats)
        if (row.format == format)
            return {sRGB ? row.srgb : row.linear, row.upload};
    // A format without a row keeps itself as upload format, so callers must test the pixel format
    // for 0.
    return {0, format};
}

mtl::PixelFormat MetalPixelFormatForRenderTextureFormat(RenderTextureFormat format, bool sRGB)
{
    // The bounds match the 26 rows and must move with them, or the index would leave the table.
    if (format < 0 || format > 25)
        return 0;
    return kRenderTextureFormats[format][sRGB ? 1 : 0];
}

mtl::PixelFormat MetalDepthPixelFormat(int depthFormat)
{
    // Any nonzero code gets the same depth format. Code 1 therefore gives depth without stencil,
    // and code 2 gives both.
    return depthFormat != 0 ? mtl::PixelFormat(mtl::kPixelFormatDepth32Float) : mtl::PixelFormat(0);
}

mtl::PixelFormat MetalStencilPixelFormat(int depthFormat)
{
    return depthFormat == 2 ? mtl::PixelFormat(mtl::kPixelFormatStencil8) : mtl::PixelFormat(0);
}

TextureFormat ReadbackTextureFormatForPixelFormat(mtl::PixelFormat format)
{
    // The sRGB and linear members of a pair read back as one engine format, because the stored
    // bytes are copied without conversion.
    switch (format)
    {
    case 70:
    case 71:
        return kTexFormatRGBA32;
    case 115:
        return kTexFormatRGBAHalf;
    case 125:
        return kTexFormatRGBAFloat;
    default:
        // 80 and 81 arrive here, as does any value not listed above.
        return kTexFormatBGRA32;
    }
}

int MetalPixelFormatBlockWidth(mtl::PixelFormat format)
{
    switch (format)
    {
    // These four are the table's 2-bit PVRTC values and the next four its 4-bit ones. The result
    // is twice the PVRTC block width, which is 8 texels at 2 bits and 4 at 4 bits.
    case 160:
    case 161:
    case 164:
    case 165:
        return 16;
    case 162:
    case 163:
    case 166:
    case 167:
        return 8;
    case 170:
    case 172:
    case 174:
    case 176:
    case 178:
    case 179:
    case 180:
    case 181:
    case 182:
    case 183:
    case 186:
    case 204:
        return 4;
    case 188:
    case 206:
        return 5;
    case 190:
    case 208:
        return 6;
    case 194:
    case 212:
        return 8;
    case 198:
    case 216:
        return 10;
    case 200:
    case 218:
        return 12;
    // Without block compression each texel counts as its own block.
    default:
        return 1;
    }
}

bool IsUncompressedColorPixelFormat(mtl::PixelFormat format)
{
    // Membership is explicit: a value not listed, 0 and the compressed formats included, answers
    // false.
    static const mtl::PixelFormat kFormats[] = {10, 11, 20, 25, 40, 41, 42,  53,  55,  60,  65,  70,
                                                71, 80, 81, 90, 92, 93, 103, 105, 110, 115, 123, 125};
    for (mtl::PixelFormat f : kFormats)
        if (f == format)
            return true;
    return false;
}
