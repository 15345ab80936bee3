#pragma once

// Plain values of the Metal-shaped layer: regions, enumerations by their published numbers, and what a
// pixel format's bytes look like.

#include <cstddef>
#include <cstdint>

namespace mtl
{
struct Origin
{
    size_t x, y, z;
};

struct Size
{
    size_t width, height, depth;
};

struct Region
{
    Origin origin;
    Size size;
};

inline Region MakeRegion(size_t x, size_t y, size_t width, size_t height)
{
    return {{x, y, 0}, {width, height, 1}};
}

typedef uint32_t PixelFormat;
enum : uint32_t
{
    kPixelFormatInvalid = 0,
    kPixelFormatRGBA8Unorm = 70,
    kPixelFormatRGBA8Unorm_sRGB = 71,
    kPixelFormatBGRA8Unorm = 80,
    kPixelFormatBGRA8Unorm_sRGB = 81,
    kPixelFormatRGBA16Float = 115,
    kPixelFormatRGBA32Float = 125,
    kPixelFormatDepth32Float = 252,
    kPixelFormatStencil8 = 253,
};

enum TextureType : uint32_t
{
    kTextureType1D = 0,
    kTextureType1DArray = 1,
    kTextureType2D = 2,
    kTextureType2DArray = 3,
    kTextureType2DMultisample = 4,
    kTextureTypeCube = 5,
    kTextureTypeCubeArray = 6,
    kTextureType3D = 7,
};

enum StorageMode : uint32_t
{
    kStorageModeShared = 0,
    kStorageModeManaged = 1,
    kStorageModePrivate = 2,
    kStorageModeMemoryless = 3,
};

enum TextureUsage : uint32_t
{
    kTextureUsageShaderRead = 1,
    kTextureUsageShaderWrite = 2,
    kTextureUsageRenderTarget = 4,
    kTextureUsagePixelFormatView = 16,
};

enum LoadAction : uint32_t
{
    kLoadActionDontCare = 0,
    kLoadActionLoad = 1,
    kLoadActionClear = 2,
};

enum StoreAction : uint32_t
{
    kStoreActionDontCare = 0,
    kStoreActionStore = 1,
    kStoreActionMultisampleResolve = 2,
    kStoreActionStoreAndMultisampleResolve = 3,
};

enum PrimitiveType : uint32_t
{
    kPrimitiveTypePoint = 0,
    kPrimitiveTypeLine = 1,
    kPrimitiveTypeLineStrip = 2,
    kPrimitiveTypeTriangle = 3,
    kPrimitiveTypeTriangleStrip = 4,
};

enum CullMode : uint32_t
{
    kCullModeNone = 0,
    kCullModeFront = 1,
    kCullModeBack = 2,
};

enum Winding : uint32_t
{
    kWindingClockwise = 0,
    kWindingCounterClockwise = 1,
};

enum TriangleFillMode : uint32_t
{
    kTriangleFillModeFill = 0,
    kTriangleFillModeLines = 1,
};

enum IndexType : uint32_t
{
    kIndexTypeUInt16 = 0,
    kIndexTypeUInt32 = 1,
};

enum SamplerFilter : uint32_t
{
    kSamplerMinMagFilterNearest = 0,
    kSamplerMinMagFilterLinear = 1,
    kSamplerMipFilterNotMipmapped = 0,
    kSamplerMipFilterNearest = 1,
    kSamplerMipFilterLinear = 2,
};

enum SamplerAddressMode : uint32_t
{
    kSamplerAddressModeClampToEdge = 0,
    kSamplerAddressModeMirrorClampToEdge = 1,
    kSamplerAddressModeRepeat = 2,
    kSamplerAddressModeMirrorRepeat = 3,
};

enum CommandBufferStatus : uint32_t
{
    kCommandBufferStatusNotEnqueued = 0,
    kCommandBufferStatusEnqueued = 1,
    kCommandBufferStatusCommitted = 2,
    kCommandBufferStatusScheduled = 3,
    kCommandBufferStatusCompleted = 4,
};

// The highest buffer index an encoder takes.
const uint32_t kMaxBufferIndex = 30;

// How a pixel format stores its texels: blocks of blockWidth x blockHeight texels of blockBytes each;
// uncompressed formats have 1 x 1 blocks. minBlocks is the smallest block count per side a level takes
// (PVRTC's two). Zero bytes: not a format this layer knows.
struct PixelFormatLayout
{
    uint32_t blockBytes;
    uint32_t blockWidth;
    uint32_t blockHeight;
    uint32_t minBlocks;
};
PixelFormatLayout GetPixelFormatLayout(PixelFormat format);
// Bytes of one width x height image of the format; row bytes of one row of blocks.
size_t PixelFormatImageBytes(PixelFormat format, size_t width, size_t height);
size_t PixelFormatRowBytes(PixelFormat format, size_t width);
} // namespace mtl
