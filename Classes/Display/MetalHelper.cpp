#include "Classes/Display/MetalHelper.h"

#include "Classes/Display/CVTextureCache.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"

// False until PrepareRenderingMTL has run, so textures made before that get no explicit usage
// flags.
bool metalTextureUsageSupported = false;

namespace
{
// Prefers the real device and falls back to the unchecked one when there is none. The renderer
// check is what makes the downcast valid, so callers must handle null for another API's device.
GfxDeviceMetal* MetalDevice()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        device = GetUncheckedGfxDevice();
    if (device == nullptr || device->GetRenderer() != kGfxRendererMetal)
        return nullptr;
    return static_cast<GfxDeviceMetal*>(device);
}

// When the device resolves the handle to null, the surface passed in is itself taken as the
// record.
RenderSurfaceMetal* Record(GfxDevice& device, RenderSurfaceBase* surface)
{
    RenderSurfaceBase* real = device.ResolveRenderSurfaceHandle(surface);
    return static_cast<RenderSurfaceMetal*>(real != nullptr ? real : surface);
}

// Sample counts of 0 and 1 both become 1, so a display without multisampling still describes a
// valid surface; 4 stays 4.
SurfaceDesc TargetDesc(const PlimoDisplaySurfaceBase& surface)
{
    return {surface.renderWidth, surface.renderHeight, 1,
            surface.sampleCount > 1 ? uint32_t(surface.sampleCount) : 1u, 1};
}

SurfaceDesc SystemDesc(const PlimoDisplaySurfaceBase& surface)
{
    return {surface.drawableWidth, surface.drawableHeight, 1, 1, 1};
}

// The sample count the device makes textures with: counts it does not support become 4 (where it cannot
// say, only 1 and 4 count as supported).
size_t SupportedSampleCount(const mtl::Device& device, int32_t wanted)
{
    const size_t count = static_cast<size_t>(wanted);
    // The selector is checked before the call because a device may lack the method. Without it, a
    // request for 2 gives 4, while 4 stays 4.
    const bool supported = device.respondsToSelector("supportsTextureSampleCount:")
                               ? device.supportsTextureSampleCount(count)
                               : (count == 1 || count == 4);
    return supported ? count : 4;
}

// Makes a texture at the rendering size, or returns null without a device. The caller owns the
// result and gives it up with mtl::Clear.
mtl::Texture* NewTexture(const PlimoDisplaySurfaceMTL& surface, mtl::PixelFormat format, bool multisample,
                         uint32_t usage, const char* label)
{
    if (surface.device == nullptr)
        return nullptr;
    mtl::TextureDescriptor descriptor;
    descriptor.textureType = mtl::kTextureType2D;
    descriptor.pixelFormat = format;
    descriptor.width = surface.renderWidth;
    descriptor.height = surface.renderHeight;
    descriptor.depth = 1;
    descriptor.arrayLength = 1;
    descriptor.mipmapLevelCount = 1;
    // The flag alone is not enough: with a sample count of 1 the texture stays plain 2D, so depth
    // buffers can pass true in either case.
    if (multisample && surface.sampleCount > 1)
    {
        descriptor.textureType = mtl::kTextureType2DMultisample;
        descriptor.sampleCount = SupportedSampleCount(*surface.device, surface.sampleCount);
    }
    // A usage of 0 leaves the descriptor's default in place.
    if (metalTextureUsageSupported && usage != 0)
        descriptor.usage = usage;
    mtl::Texture* texture = surface.device->newTextureWithDescriptor(&descriptor);
    if (texture != nullptr && label != nullptr)
        texture->setLabel(label);
    return texture;
}

// The layer and the colour targets both take their format from here, which keeps them the same in
// sRGB and linear mode.
mtl::PixelFormat ColorFormat(const PlimoDisplaySurfaceMTL& surface)
{
    return surface.srgb ? mtl::kPixelFormatBGRA8Unorm_sRGB : mtl::kPixelFormatBGRA8Unorm;
}
} // namespace

void PrepareRenderingMTL()
{
    multisampleSupported = true;
    metalTextureUsageSupported = mtl::ClassHasProperty("MTLTextureDescriptor", "usage");
}

void BuildSystemSurfaceMTL(PlimoDisplaySurfaceMTL& surface)
{
    mtl::Clear(surface.drawableColorTexture);
    surface.colorFormat = ColorFormat(surface);
    if (mtl::MetalLayer* layer = surface.layer)
    {
        layer->presentsWithTransaction = false;
        layer->drawsAsynchronously = true;
        layer->backgroundColor = {0, 0, 0, 1};
        layer->opaque = true;
        layer->setDevice(surface.device);
        layer->setPixelFormat(surface.colorFormat);
        // Lets the drawable's texture be used for more than a render attachment, such as being
        // read or copied from.
        layer->framebufferOnly = false;
        layer->setDrawableSize(surface.drawableWidth, surface.drawableHeight);
    }
    // The old texture is released before the field is overwritten, as the plain assignment would
    // lose its reference. The new one stands in for the drawable at the start of each frame.
    mtl::Clear(surface.drawableColorRenderbuffer);
    surface.drawableColorRenderbuffer = NewTexture(surface, surface.colorFormat, false, 0, nullptr);
}

void ReleaseSystemSurfaceMTL(PlimoDisplaySurfaceMTL& surface)
{
    mtl::Clear(surface.drawableColorTexture);
}

// Chooses the colour targets. Rendering 1280x720 for a 1920x1080 drawable makes targetColorRT;
// equal sizes without a pixel buffer make none, and the engine then draws to the drawable's side.
// The old targets go first, so calling this again is fine.
void CreateRenderingSurfaceMTL(PlimoDisplaySurfaceMTL& surface)
{
    DestroyRenderingSurfaceMTL(surface);
    const bool offSize =
        surface.renderWidth != surface.drawableWidth || surface.renderHeight != surface.drawableHeight;
    if (offSize || surface.targetInPixelBuffer)
    {
        if (surface.targetInPixelBuffer)
            surface.cvTextureCache = CreateCVTextureCache();
        if (surface.cvTextureCache != nullptr)
        {
            surface.cvTextureCacheTexture =
                CreateReadableRTFromCVTextureCache(surface.cvTextureCache, surface.renderWidth,
                                                   surface.renderHeight, &surface.targetPixelBuffer);
            // The extra reference gives a texture from the cache the same ownership as one from
            // NewTexture, so DestroyRenderingSurfaceMTL can clear either in the same way.
            surface.targetColorRT = mtl::Retain(static_cast<mtl::Texture*>(
                surface.cvTextureCacheTexture != nullptr
                    ? GetMetalTextureFromCVTextureCache(surface.cvTextureCacheTexture)
                    : nullptr));
        }
        // A failed cache falls back to a plain texture.
        if (surface.targetColorRT == nullptr)
            surface.targetColorRT = NewTexture(surface, ColorFormat(surface), false,
                                               mtl::kTextureUsageShaderRead | mtl::kTextureUsageShaderWrite |
                                                   mtl::kTextureUsageRenderTarget,
                                               nullptr);
        if (surface.targetColorRT != nullptr)
            surface.targetColorRT->setLabel("targetColorRT");
    }
    // Independent of the choice above: with an off-size target the samples resolve into it,
    // otherwise into the drawable's texture.
    if (surface.sampleCount > 1)
        surface.targetAAColorRT = NewTexture(surface, ColorFormat(surface), true,
                                             mtl::kTextureUsageRenderTarget, "targetAAColorRT");
}

void DestroyRenderingSurfaceMTL(PlimoDisplaySurfaceMTL& surface)
{
    mtl::Clear(surface.targetColorRT);
    mtl::Clear(surface.targetAAColorRT);
    ReleaseCVTextureCacheObjects(surface);
}

void CreateSharedDepthbufferMTL(PlimoDisplaySurfaceMTL& surface)
{
    DestroySharedDepthbufferMTL(surface);
    // Depth and stencil use the same size and sample count rule as the multisample colour texture,
    // since Metal needs the attachments of one pass to agree on sample count.
    surface.depthRenderbuffer =
        NewTexture(surface, mtl::kPixelFormatDepth32Float, true, mtl::kTextureUsageRenderTarget, nullptr);
    surface.stencilRenderbuffer =
        NewTexture(surface, mtl::kPixelFormatStencil8, true, mtl::kTextureUsageRenderTarget, nullptr);
}

void DestroySharedDepthbufferMTL(PlimoDisplaySurfaceMTL& surface)
{
    mtl::Clear(surface.depthRenderbuffer);
    mtl::Clear(surface.stencilRenderbuffer);
}

// Must follow the creation of the colour targets and depth buffers, whose textures it wraps.
// Surfaces that already exist are passed back in to be reused.
void CreateRenderBuffersMTL(PlimoDisplaySurfaceMTL& surface)
{
    const SurfaceDesc target = TargetDesc(surface);
    const SurfaceDesc system = SystemDesc(surface);
    // With multisampling at the drawable's size targetColorRT is null here, so the resolve texture
    // is filled in by StartFrameRenderingMTL.
    if (surface.targetAAColorRT != nullptr)
        surface.engineColorSurface = WrapMetalColorSurface(
            surface.engineColorSurface, surface.targetAAColorRT, surface.targetColorRT, target);
    else if (surface.targetColorRT != nullptr)
        surface.engineColorSurface =
            WrapMetalColorSurface(surface.engineColorSurface, surface.targetColorRT, nullptr, target);
    else
        // Filled in at each frame start with the drawable's side.
        surface.engineColorSurface = CreateDummyRenderSurface(surface.engineColorSurface, true, system);
    surface.engineDepthSurface = WrapMetalDepthSurface(surface.engineDepthSurface, surface.depthRenderbuffer,
                                                       surface.stencilRenderbuffer, target);
    surface.systemColorBuffer = CreateDummyRenderSurface(surface.systemColorBuffer, true, system);
    surface.systemDepthBuffer = CreateDummyRenderSurface(surface.systemDepthBuffer, false, system);
}

void DestroyRenderBuffersMTL(PlimoDisplaySurfaceMTL& surface)
{
    for (RenderSurfaceBase** engine : {&surface.engineColorSurface, &surface.engineDepthSurface,
                                       &surface.systemColorBuffer, &surface.systemDepthBuffer})
    {
        // The loop holds the addresses of the fields so that each can be nulled; a stale pointer
        // would otherwise be handed to the next wrap as an existing surface.
        DestroyRenderSurface(*engine);
        *engine = nullptr;
    }
}

// The engine's surfaces go first because their records hold references to the textures released
// after them.
void ReleaseDisplaySurfaceMTL(PlimoDisplaySurfaceMTL& surface)
{
    DestroyRenderBuffersMTL(surface);
    EndFrameRenderingMTL(surface);
    DestroySharedDepthbufferMTL(surface);
    DestroyRenderingSurfaceMTL(surface);
    mtl::Clear(surface.drawableColorRenderbuffer);
}

void StartFrameRenderingMTL(PlimoDisplaySurfaceMTL& surface)
{
    mtl::Clear(surface.drawable);
    mtl::Assign(surface.drawableColorTexture, surface.drawableColorRenderbuffer);
    if (surface.drawableColorTexture == nullptr)
    {
        UnbindRenderSurfaceFromCameras(surface.engineColorSurface, surface.engineDepthSurface);
        return;
    }
    // Passing the display stores it in the record, which links the surface to the display whose
    // drawable is still to come.
    surface.systemColorBuffer = WrapMetalColorSurface(surface.systemColorBuffer, surface.drawableColorTexture,
                                                      nullptr, SystemDesc(surface), &surface);
    // An off-size target stays the same from frame to frame, so the wrap made by
    // CreateRenderBuffersMTL still holds. Without one, the engine's surface must be pointed at
    // this frame's texture again.
    if (surface.targetColorRT != nullptr)
        return;
    const SurfaceDesc target = TargetDesc(surface);
    surface.engineColorSurface =
        surface.targetAAColorRT != nullptr
            ? WrapMetalColorSurface(surface.engineColorSurface, surface.targetAAColorRT,
                                    surface.drawableColorTexture, target, &surface)
            : WrapMetalColorSurface(surface.engineColorSurface, surface.drawableColorTexture, nullptr, target,
                                    &surface);
}

// When the layer has no drawable to give, the colour texture stays as it was and is still
// returned. A non-null result is therefore no proof of a drawable; check surface->drawable for
// that.
mtl::Texture* AcquireDrawableMTL(PlimoDisplaySurfaceMTL* surface)
{
    if (surface == nullptr)
        return nullptr;
    if (surface->layer != nullptr)
    {
        mtl::Assign(surface->drawable, surface->layer->nextDrawable());
        if (surface->drawable != nullptr)
            mtl::Assign(surface->drawableColorTexture, surface->drawable->texture());
    }
    return surface->drawableColorTexture;
}

// Takes at most one drawable per frame: once one is held, later calls return its texture. After a
// failed attempt the next call tries again.
mtl::Texture* FrameDrawableTextureMTL(PlimoDisplaySurfaceMTL* surface)
{
    if (surface == nullptr)
        return nullptr;
    return surface->drawable != nullptr ? surface->drawableColorTexture : AcquireDrawableMTL(surface);
}

// Belongs after PresentMTL, which does nothing once the drawable is cleared.
void EndFrameRenderingMTL(PlimoDisplaySurfaceMTL& surface)
{
    mtl::Clear(surface.drawableColorTexture);
    mtl::Clear(surface.drawable);
}

void PreparePresentMTL(PlimoDisplaySurfaceMTL& surface)
{
    // Without an off-size target the engine has already drawn or resolved into the drawable's
    // side, so no blit is needed.
    if (surface.targetColorRT != nullptr)
    {
        // The blit is the first use of the drawable's side: the drawable is taken now.
        if (surface.drawable == nullptr && AcquireDrawableMTL(&surface) != nullptr &&
            surface.drawable != nullptr)
            surface.systemColorBuffer =
                WrapMetalColorSurface(surface.systemColorBuffer, surface.drawableColorTexture, nullptr,
                                      SystemDesc(surface), &surface);
        BlitToSystemBuffer(surface.engineColorSurface, surface.systemColorBuffer, surface.systemDepthBuffer);
    }
    SendFrameResolved();
}

void PresentMTL(PlimoDisplaySurfaceMTL& surface)
{
    // A frame that obtained no drawable is neither presented nor counted.
    if (surface.drawable == nullptr)
        return;
    GfxDeviceMetal* device = MetalDevice();
    mtl::CommandBuffer* commands = device != nullptr ? device->GetCommandHolder().commandBuffer : nullptr;
    if (commands == nullptr)
        return;
    // Only schedules the presentation, so it has to happen before this command buffer is
    // committed.
    commands->presentDrawable(surface.drawable);
    // The screen shows it; its pixels stay in the layer's texture.
    EAGLFrameSinkCountFrame(int(surface.drawableWidth), int(surface.drawableHeight));
}

RenderSurfaceBase* WrapMetalTexture(RenderSurfaceBase* existing, bool color, mtl::Texture* texture,
                                    const SurfaceDesc& desc)
{
    return color ? WrapMetalColorSurface(existing, texture, nullptr, desc)
                 : WrapMetalDepthSurface(existing, texture, nullptr, desc);
}

namespace
{
// Readies a new or reused record for the caller to fill with textures. The existing pointer is
// updated by reference, and the record is looked up again because initialisation may return a
// different surface.
RenderSurfaceMetal* WrapRecord(GfxDeviceMetal& device, RenderSurfaceBase*& existing, bool color,
                               const SurfaceDesc& desc)
{
    // The callers overwrite both texture fields, so the old references are given up first. To wrap
    // the same texture again, the caller must hold its own reference to it.
    if (existing != nullptr)
        ReleaseMetalSurfaceTextures(Record(device, existing));
    const MetalDisplaySize size = {int32_t(desc.width), int32_t(desc.height), int32_t(desc.depth),
                                   int32_t(desc.samples), false};
    existing = InitMetalDisplaySurface(device, existing, color, 0, 0, size);
    return Record(device, existing);
}
} // namespace

// Without a Metal device the existing surface comes back unchanged. The record keeps its own
// references to both textures; a null resolve texture means nothing is resolved.
RenderSurfaceBase* WrapMetalColorSurface(RenderSurfaceBase* existing, mtl::Texture* texture,
                                         mtl::Texture* resolveTexture, const SurfaceDesc& desc,
                                         PlimoDisplaySurfaceMTL* display)
{
    GfxDeviceMetal* device = MetalDevice();
    if (device == nullptr)
        return existing;
    RenderSurfaceMetal* record = WrapRecord(*device, existing, true, desc);
    record->texture = mtl::Retain(texture);
    record->secondTexture = mtl::Retain(resolveTexture);
    // Written on each wrap, so a reused record does not keep the display of an earlier one.
    static_cast<RenderColorSurfaceMetal*>(record)->displaySurface = display;
    return existing;
}

// Stencil goes into the second texture slot, the one a colour surface uses for its resolve
// texture.
RenderSurfaceBase* WrapMetalDepthSurface(RenderSurfaceBase* existing, mtl::Texture* depth,
                                         mtl::Texture* stencil, const SurfaceDesc& desc)
{
    GfxDeviceMetal* device = MetalDevice();
    if (device == nullptr)
        return existing;
    RenderSurfaceMetal* record = WrapRecord(*device, existing, false, desc);
    record->texture = mtl::Retain(depth);
    record->secondTexture = mtl::Retain(stencil);
    return existing;
}
