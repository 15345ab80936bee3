#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDeviceGLES;
struct RenderSurfaceGLES;

// Surface flags of the storage code beyond the framebuffer state's. Display surfaces carry
// kSurfacePlaceholder: their storage, if any, is the platform's.
enum : uint32_t
{
    kSurfaceSRGB = 1u << 2,
    kSurfaceShadowSampling = 1u << 3,
};

// The graphics format of a colour surface: the sRGB member of the format's family when asked and one
// exists, else the linear one.
GraphicsFormat GetColorSurfaceFormat(GraphicsFormat format, bool srgb);
// Depth-buffer kinds 0 none, 1 16-bit, 2 24-bit with stencil; none for others.
GraphicsFormat GetDepthSurfaceFormat(DepthBufferFormat kind);

// The GL storage behind a colour or depth surface: a texture when the surface has a texture id, else a
// renderbuffer, with a separate stencil renderbuffer where packed depth-stencil is missing. Display
// surfaces get none (the platform made theirs).
void CreateColorSurfaceStorage(GfxDeviceGLES& device, RenderSurfaceGLES& surface, GraphicsFormat format);
void CreateDepthSurfaceStorage(GfxDeviceGLES& device, RenderSurfaceGLES& surface, GraphicsFormat format);
// One more holder of the surface's storage; a non-zero id also names the surface's GL texture.
void ShareRenderSurface(RenderSurfaceGLES& surface, TextureID newTexture);
// One holder less: the last one deletes the texture and the renderbuffers, the others only forget their
// texture id.
void DestroyRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface);

// What the platform layer says of a display buffer it wraps.
struct DisplaySurfaceDescGLES
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    // The buffer is a renderbuffer only, never sampled.
    bool renderbufferOnly;
};

// A display surface record of the description, without storage of its own.
RenderSurfaceGLES* CreateDisplaySurfaceRecord(GfxDeviceGLES& device, bool color,
                                              const DisplaySurfaceDescGLES& desc);
// The surface (a new one when null) standing for a GL texture or renderbuffer the platform made.
RenderSurfaceGLES* WrapDisplaySurface(GfxDeviceGLES& device, RenderSurfaceGLES* surface, bool color,
                                      int dimension, TextureID texture, uint32_t renderbuffer,
                                      uint32_t glInternalFormat, uint32_t flags,
                                      const DisplaySurfaceDescGLES& desc);
// The texture id under which the surface's GL texture is known (a new id for a GL name the surface does not
// name yet); 0 when there is neither.
TextureID WrapDisplayTexture(GfxDeviceGLES& device, RenderSurfaceGLES* surface, uint32_t glTexture);
