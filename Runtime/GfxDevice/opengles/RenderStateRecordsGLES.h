#pragma once

#include "Runtime/GfxDevice/GfxRenderStates.h"

#include <cstdint>

// The GL records the device makes once per distinct description: the description with its GL enums.

struct DepthStateGLES
{
    uint8_t write;
    uint8_t func;
    uint16_t glFunc;
};
static_assert(sizeof(DepthStateGLES) == 4, "depth records are compared as 4 bytes");

struct StencilFaceGLES
{
    uint16_t func;
    uint16_t pass;
    uint16_t fail;
    uint16_t zFail;
};

struct StencilStateGLES
{
    GfxStencilState desc;
    StencilFaceGLES front;
    StencilFaceGLES back;
};

struct RenderTargetBlendGLES
{
    uint16_t src;
    uint16_t dst;
    uint16_t srcAlpha;
    uint16_t dstAlpha;
    uint16_t op;
    uint16_t opAlpha;
    // Bit 0: min or max; bit 1: an advanced operation.
    uint16_t opClass;
};

enum
{
    kBlendOpClassMinMax = 1 << 0,
    kBlendOpClassAdvanced = 1 << 1,
};

struct BlendStateGLES
{
    GfxBlendState desc;
    RenderTargetBlendGLES targets[kMaxBlendRenderTargets];
    uint8_t blendingEnabled;
};

struct RasterStateGLES
{
    GfxRasterState desc;
};
