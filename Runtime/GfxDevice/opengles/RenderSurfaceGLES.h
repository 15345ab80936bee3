#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// Create flags the OpenGL ES back end reads beyond the shared ones.
enum RenderSurfaceFlagsGLES : uint32_t
{
    kSurfaceMipmaps = 1u << 1,
    // With kSurfaceMipmaps: the mip chain is regenerated once rendering to the surface ends.
    kSurfaceAutoGenerateMips = 1u << 7,
    // No storage of its own: attachments skip it and clears leave it alone.
    kSurfacePlaceholder = 1u << 6,
    kSurfaceMultiview = 1u << 10,
};

// Load and store actions as the framebuffer state reads them.
enum
{
    kSurfaceLoadKeep = 0,
    kSurfaceLoadDontCare = 2,
    kSurfaceStoreKeep = 0,
    kSurfaceStoreDiscard = 1,
};

// A colour or depth surface of the OpenGL ES device: the shared record, then the GL storage behind it
// (a renderbuffer when the surface has no texture, and a separate stencil renderbuffer where packed
// depth-stencil is missing).
struct RenderSurfaceGLES : RenderSurfaceBase
{
    // Sharers of one surface's storage count here; null until storage is made.
    int32_t* sharedCount;
    uint8_t renderbufferOnly;
    uint8_t depthHasStencil;
    uint32_t renderbuffer;
    GraphicsFormat format;
    uint32_t stencilRenderbuffer;
};

inline bool IsPlaceholderSurface(const RenderSurfaceBase* surface)
{
    return (surface->flags & kSurfacePlaceholder) != 0;
}

// The depth and stencil graphics formats: 16-bit, 24-bit and 32-bit float depth, the latter two also with
// 8-bit stencil, and stencil alone.
enum
{
    kGraphicsFormatD16 = 83,
    kGraphicsFormatD24 = 84,
    kGraphicsFormatD24S8 = 85,
    kGraphicsFormatD32F = 86,
    kGraphicsFormatD32FS8 = 87,
    kGraphicsFormatS8 = 88,
};

inline bool GraphicsFormatHasDepth(GraphicsFormat format)
{
    return format >= kGraphicsFormatD16 && format <= kGraphicsFormatD32FS8;
}

inline bool GraphicsFormatHasStencil(GraphicsFormat format)
{
    return format == kGraphicsFormatD24S8 || format == kGraphicsFormatD32FS8 || format == kGraphicsFormatS8;
}
