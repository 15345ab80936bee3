#pragma once

#include <cstdint>

// The device-independent descriptions of fixed-function state. Devices compare them byte for byte, so
// every byte, padding included, is part of the key: build them zero-filled.

enum
{
    kMaxBlendRenderTargets = 8,
};

// Blend factors and operations by their engine numbers (the GL tables are indexed by them).
enum BlendFactor : uint8_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
};

enum BlendOperation : uint8_t
{
    kBlendOpAdd = 0,
    kBlendOpSubtract = 1,
    kBlendOpReverseSubtract = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpFirstAdvanced = 21,
    kBlendOpLastAdvanced = 35,
};

enum BlendStateFlags : uint32_t
{
    kBlendSeparatePerTarget = 1u << 0,
    kBlendAlphaToCoverage = 1u << 1,
};

struct GfxRenderTargetBlendState
{
    // Bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha.
    uint8_t writeMask;
    uint8_t srcBlend;
    uint8_t dstBlend;
    uint8_t srcBlendAlpha;
    uint8_t dstBlendAlpha;
    uint8_t blendOp;
    uint8_t blendOpAlpha;
    uint8_t padding;
};

struct GfxBlendState
{
    GfxRenderTargetBlendState renderTarget[kMaxBlendRenderTargets];
    uint32_t flags;
};
static_assert(sizeof(GfxBlendState) == 68, "blend descriptions are compared as 68 bytes");

// Compare functions: 0 is "no test", then never, less, equal, less-equal, greater, not-equal,
// greater-equal, always.
struct GfxDepthState
{
    uint8_t depthWrite;
    uint8_t depthFunc;
};

struct GfxStencilFaceState
{
    uint8_t func;
    uint8_t pass;
    uint8_t fail;
    uint8_t zFail;
};

struct GfxStencilState
{
    uint8_t enabled;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t padding;
    GfxStencilFaceState front;
    GfxStencilFaceState back;
};
static_assert(sizeof(GfxStencilState) == 12, "stencil descriptions are compared as 12 bytes");

// Cull modes: 0 off, 1 front, 2 back.
struct GfxRasterState
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeScaledDepthBias;
};
static_assert(sizeof(GfxRasterState) == 12, "raster descriptions are compared as 12 bytes");
