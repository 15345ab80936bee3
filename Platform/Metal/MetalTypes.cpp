#include "Platform/Metal/MetalTypes.h"

#include <algorithm>

namespace mtl
{
PixelFormatLayout GetPixelFormatLayout(PixelFormat format)
{
    switch (format)
    {
    case 1:  // A8
    case 10: // R8
    case 11:
    case 253: // stencil 8
        return {1, 1, 1, 1};
    case 20: // R16 unorm
    case 25: // R16 float
    case 30: // RG8
    case 31:
    case 40: // B5G6R5
    case 41: // A1BGR5
    case 42: // ABGR4
        return {2, 1, 1, 1};
    case 53: // R32 uint
    case 55: // R32 float
    case 60: // RG16 unorm
    case 65: // RG16 float
    case 70: // RGBA8
    case 71:
    case 80: // BGRA8
    case 81:
    case 90:  // RGB10A2
    case 92:  // RG11B10 float
    case 93:  // RGB9E5
    case 252: // depth 32 float
        return {4, 1, 1, 1};
    case 103: // RG32 uint
    case 105: // RG32 float
    case 110: // RGBA16 unorm
    case 113:
    case 115: // RGBA16 float
        return {8, 1, 1, 1};
    case 123: // RGBA32 uint
    case 125: // RGBA32 float
        return {16, 1, 1, 1};
    case 240: // GBGR 4:2:2, two texels a block
        return {4, 2, 1, 1};
    case 160: // PVRTC 2 bpp
    case 161:
    case 164:
    case 165:
        return {8, 8, 4, 2};
    case 162: // PVRTC 4 bpp
    case 163:
    case 166:
    case 167:
        return {8, 4, 4, 2};
    case 170: // EAC R11, ETC2 RGB8 and RGB8A1
    case 172:
    case 180:
    case 181:
    case 182:
    case 183:
        return {8, 4, 4, 1};
    case 174: // EAC RG11, EAC RGBA8
    case 176:
    case 178:
    case 179:
        return {16, 4, 4, 1};
    case 186:
    case 204:
        return {16, 4, 4, 1};
    case 188:
    case 206:
        return {16, 5, 5, 1};
    case 190:
    case 208:
        return {16, 6, 6, 1};
    case 194:
    case 212:
        return {16, 8, 8, 1};
    case 198:
    case 216:
        return {16, 10, 10, 1};
    case 200:
    case 218:
        return {16, 12, 12, 1};
    default:
        return {0, 1, 1, 1};
    }
}

size_t PixelFormatRowBytes(PixelFormat format, size_t width)
{
    const PixelFormatLayout layout = GetPixelFormatLayout(format);
    const size_t blocks =
        std::max<size_t>((width + layout.blockWidth - 1) / layout.blockWidth, layout.minBlocks);
    return blocks * layout.blockBytes;
}

size_t PixelFormatImageBytes(PixelFormat format, size_t width, size_t height)
{
    const PixelFormatLayout layout = GetPixelFormatLayout(format);
    const size_t rows =
        std::max<size_t>((height + layout.blockHeight - 1) / layout.blockHeight, layout.minBlocks);
    return rows * PixelFormatRowBytes(format, width);
}
} // namespace mtl
