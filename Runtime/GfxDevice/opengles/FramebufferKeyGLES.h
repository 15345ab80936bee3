#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// A render-target setup reduced to what makes its framebuffer distinct: the GL storage of each counted
// colour surface in order, the depth storage when the depth surface has any, and mip, slice and face.
struct FramebufferKeyGLES
{
    struct Color
    {
        uint32_t texture;
        uint32_t renderbuffer;
    };

    uint32_t colorCount = 0;
    Color colors[kMaxColorRenderTargets] = {};
    bool hasDepth = false;
    uint32_t depthTexture = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    uint32_t mipLevel = 0;
    int32_t slice = 0;
    int32_t face = 0;

    // Only the counted colours, and the depth values only with depth, take part.
    bool operator<(const FramebufferKeyGLES& other) const;
    bool operator==(const FramebufferKeyGLES& other) const { return !(*this < other) && !(other < *this); }
    bool operator!=(const FramebufferKeyGLES& other) const { return !(*this == other); }

    // Whether the key names the surface's storage (non-zero values only).
    bool RefersTo(TextureID texture, uint32_t renderbuffer, uint32_t stencilRenderbuffer) const;
};

// A single colour surface without storage counts as no colour at all.
FramebufferKeyGLES BuildFramebufferKey(const GfxRenderTargetSetup& setup);
