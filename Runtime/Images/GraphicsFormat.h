#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

// Device-level formats by their engine numbers, 0 to 141; 0 is none. Texture and render-texture
// formats map into them; the descriptor table tells block geometry, channels, kind and fallback.
typedef int32_t GraphicsFormat;
enum : int32_t
{
    kGraphicsFormatNone = 0,
    kFormatR8_SRGB = 1,
    kFormatR8G8B8A8_SRGB = 4,
    kFormatR8_UNorm = 5,
    kFormatR8G8_UNorm = 6,
    kFormatR8G8B8A8_UNorm = 8,
    kFormatR8G8_SNorm = 10,
    kFormatR16G16B16A16_SFloat = 48,
    kFormatYUV = 136,
    kFormatVideo = 141,
    kGraphicsFormatCount = 142,
};

enum GraphicsFormatFlags : uint32_t
{
    kFormatCompressed = 0x1,
    kFormatPacked = 0x2,
    kFormatSRGB = 0x4,
    kFormatNormalized = 0x8,
    kFormatUnsigned = 0x10,
    kFormatSigned = 0x20,
    kFormatInteger = 0x40,
    kFormatIEEE754 = 0x80,
    kFormatDepth = 0x100,
    kFormatStencil = 0x200,
    kFormatBlockMinimumSize = 0x400,
};

// Channel selectors of the swizzle.
enum FormatSwizzle : int32_t
{
    kSwizzleR = 0,
    kSwizzleG = 1,
    kSwizzleB = 2,
    kSwizzleA = 3,
    kSwizzleZero = 4,
    kSwizzleOne = 5,
};

struct GraphicsFormatDesc
{
    uint8_t blockSize;
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    int32_t swizzle[4];
    GraphicsFormat fallbackFormat;
    GraphicsFormat alphaFormat;
    TextureFormat textureFormat;
    RenderTextureFormat renderTextureFormat;
    uint8_t colorComponents;
    uint8_t alphaComponents;
    const char* name;
    uint32_t flags;
};

// None of these checks the range: callers pass 0..141.
const GraphicsFormatDesc& GetGraphicsFormatDesc(GraphicsFormat format);
uint32_t GetBlockSize(GraphicsFormat format);
uint32_t GetColorComponentCount(GraphicsFormat format);
uint32_t GetAlphaComponentCount(GraphicsFormat format);
TextureFormat GetTextureFormatFromGraphicsFormat(GraphicsFormat format);

bool IsCompressedFormat(GraphicsFormat format);
bool IsDepthFormat(GraphicsFormat format);
bool IsStencilFormat(GraphicsFormat format);
bool IsIEEE754Format(GraphicsFormat format);
bool IsSRGBFormat(GraphicsFormat format);
bool IsAlphaOnlyFormat(GraphicsFormat format);
bool Is32BitFloatFormat(GraphicsFormat format);
bool Is16BitFloatFormat(GraphicsFormat format);
// Float formats pass this test too.
bool IsIntegerLikeFormat(GraphicsFormat format);

// Formats of one copy class copy into each other on the GPU (normalised, float, signed and unsigned
// integer); depth, stencil and compressed formats are in none (0).
enum FormatCopyClass : int32_t
{
    kCopyClassNone = 0,
    kCopyClassNormalized = 1,
    kCopyClassFloat = 2,
    kCopyClassSignedInteger = 3,
    kCopyClassUnsignedInteger = 4,
};
FormatCopyClass GetFormatCopyClass(GraphicsFormat format);
// The component count and the widest component's bits, compared when a copy may narrow a format; both 0
// for depth, stencil and compressed formats.
void GetFormatComponentFigures(GraphicsFormat format, int32_t& componentCount, int32_t& componentBits);

// The largest block side when no level may be smaller than a block, else 1.
uint32_t GetMinimumImageSize(GraphicsFormat format);
uint64_t ComputeGraphicsFormatImageSize(int32_t width, int32_t height, GraphicsFormat format);
uint64_t ComputeGraphicsFormatVolumeSize(int32_t width, int32_t height, int32_t depth, GraphicsFormat format);
core::string GetGraphicsFormatName(GraphicsFormat format);

// The sRGB member when asked and one exists, else the linear one.
GraphicsFormat GetGraphicsFormatFromTextureFormat(TextureFormat format, bool sRGB);
GraphicsFormat GetGraphicsFormatFromRenderTextureFormat(RenderTextureFormat format, bool sRGB);

// Anti-aliasing index 0..3 to the device usage bit and sample count.
struct MSAAUsage
{
    int32_t usageBit;
    int32_t sampleCount;
};
const MSAAUsage* GetMSAAUsage(int32_t index);
