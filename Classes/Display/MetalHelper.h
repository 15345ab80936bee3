#pragma once

#include "Classes/Display/DisplaySurface.h"

#include <cstdint>

namespace mtl
{
class CommandQueue;
class Device;
class Drawable;
class MetalLayer;
class Texture;
} // namespace mtl
class GfxDeviceMetal;

// One screen the game draws to, on Metal: the layer and its drawable of the frame, a fallback texture in
// its place until one is taken, an off-size (or pixel-buffer) target with its multisample texture, and
// depth and stencil textures. Every texture and the drawable are retained by the record.
struct PlimoDisplaySurfaceMTL : PlimoDisplaySurfaceBase
{
    mtl::MetalLayer* layer = nullptr;
    mtl::Device* device = nullptr;
    mtl::CommandQueue* commandQueue = nullptr;
    // The frame's drawable once taken; null outside a frame.
    mtl::Drawable* drawable = nullptr;
    // At the rendering size, standing in for the drawable until one is taken.
    mtl::Texture* drawableColorRenderbuffer = nullptr;
    // The fallback at frame start, the drawable's texture once taken, null after the frame.
    mtl::Texture* drawableColorTexture = nullptr;
    mtl::Texture* targetColorRT = nullptr;
    mtl::Texture* targetAAColorRT = nullptr;
    mtl::Texture* depthRenderbuffer = nullptr;
    mtl::Texture* stencilRenderbuffer = nullptr;
    // 80, or 81 with srgb.
    uint32_t colorFormat = 0;
    uint32_t reserved = 0;
};

// Whether texture descriptors take a usage; set by PrepareRenderingMTL.
extern bool metalTextureUsageSupported;

void PrepareRenderingMTL();
void BuildSystemSurfaceMTL(PlimoDisplaySurfaceMTL& surface);
void ReleaseSystemSurfaceMTL(PlimoDisplaySurfaceMTL& surface);
void CreateRenderingSurfaceMTL(PlimoDisplaySurfaceMTL& surface);
void DestroyRenderingSurfaceMTL(PlimoDisplaySurfaceMTL& surface);
// Depth and stencil are made whatever disableDepthAndStencil says.
void CreateSharedDepthbufferMTL(PlimoDisplaySurfaceMTL& surface);
void DestroySharedDepthbufferMTL(PlimoDisplaySurfaceMTL& surface);
void CreateRenderBuffersMTL(PlimoDisplaySurfaceMTL& surface);
void DestroyRenderBuffersMTL(PlimoDisplaySurfaceMTL& surface);
// Everything the record holds, the layer, queue and device excepted.
void ReleaseDisplaySurfaceMTL(PlimoDisplaySurfaceMTL& surface);

void StartFrameRenderingMTL(PlimoDisplaySurfaceMTL& surface);
void EndFrameRenderingMTL(PlimoDisplaySurfaceMTL& surface);
// The layer's next drawable, whose texture becomes the system colour texture; the system colour texture
// (the fallback while the layer has none to give) is answered. Null without a surface.
mtl::Texture* AcquireDrawableMTL(PlimoDisplaySurfaceMTL* surface);
// The frame's drawable texture for the first use of a colour surface that stands for it: taken on the
// first call of a frame (AcquireDrawableMTL), answered again until the frame ends. Null without a surface.
mtl::Texture* FrameDrawableTextureMTL(PlimoDisplaySurfaceMTL* surface);
void PreparePresentMTL(PlimoDisplaySurfaceMTL& surface);
void PresentMTL(PlimoDisplaySurfaceMTL& surface);

// The Metal device's surface for a texture (a new one when existing is null); the record retains it.
RenderSurfaceBase* WrapMetalTexture(RenderSurfaceBase* existing, bool color, mtl::Texture* texture,
                                    const SurfaceDesc& desc);
// A colour wrap that also holds its resolve texture (or none). Linked to a display surface it stands for
// that display's drawable: the device takes the drawable when it first draws into it, and its texture
// replaces the resolve texture (multisampled) or the texture.
RenderSurfaceBase* WrapMetalColorSurface(RenderSurfaceBase* existing, mtl::Texture* texture,
                                         mtl::Texture* resolveTexture, const SurfaceDesc& desc,
                                         PlimoDisplaySurfaceMTL* display = nullptr);
// A depth wrap that also holds the stencil texture.
RenderSurfaceBase* WrapMetalDepthSurface(RenderSurfaceBase* existing, mtl::Texture* depth,
                                         mtl::Texture* stencil, const SurfaceDesc& desc);
