/*
 * Keeps the one main display of the Metal device and answers which textures, queue and surfaces
 * stand for the screen. Its state is a single static record, filled by the init call and emptied
 * at shutdown; the frame calls in between do nothing while it is not initialized. A frame runs in
 * the order start, draw, present, end: the start takes a drawable, colour passes find its texture
 * through the link in the colour surface, and the end lets it go. When the record has a layer the
 * drawables come from there, otherwise the work goes to the platform's hooks, each tested for null
 * before it is called.
 */
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfacesMetal.h"

namespace
{
// Being static, its address never changes, so it can serve as the link in the colour surface and
// be recognised by comparison in MetalLinkedDrawableTexture.
MetalDisplaySurface s_Main;
bool s_Initialized = false;
int s_Width = 64;
int s_Height = 64;
} // namespace

// Read only by InitMetalDisplayRendering, so a call after that does not resize the running
// display.
void SetMetalDisplaySize(int width, int height)
{
    s_Width = width;
    s_Height = height;
}

MetalDisplaySurface* InitMetalDisplayRendering(mtl::Device* device, GfxDevice& gfxDevice)
{
    if (s_Initialized)
        return &s_Main;
    s_Main.width = s_Width;
    s_Main.height = s_Height;
    const GfxDevicePlatformHooksMetal* hooks = GetGfxDevicePlatformHooksMetal();
    // Serves until the platform display has a queue of its own.
    s_Main.commandQueue = device->newCommandQueue();
    // The platform display's layer hands out the drawables; the stand-in is only made without it.
    if (hooks == nullptr || hooks->drawableTexture == nullptr)
        s_Main.layer = new mtl::DrawableLayer(device, mtl::kPixelFormatBGRA8Unorm, s_Width, s_Height);
    const MetalDisplaySize size = {s_Width, s_Height, 1, 1, true};
    // The two records are made without textures of their own. The colour texture is filled in when
    // a pass asks for it, as the drawable can differ from frame to frame.
    s_Main.color = InitMetalDisplaySurface(gfxDevice, nullptr, true, 0, kMetalSurfaceNoTextures, size);
    s_Main.depth = InitMetalDisplaySurface(gfxDevice, nullptr, false, 0, kMetalSurfaceNoTextures, size);
    // This link is what leads GetMetalColorTextures from the surface to the drawable.
    static_cast<RenderColorSurfaceMetal*>(s_Main.color)->displaySurface = &s_Main;
    s_Initialized = true;
    return &s_Main;
}

MetalDisplaySurface* GetMainMetalDisplaySurface()
{
    return s_Initialized ? &s_Main : nullptr;
}

void StartMetalFrameRendering()
{
    if (!s_Initialized)
        return;
    if (s_Main.layer != nullptr)
    {
        // The drawable is kept for the whole frame, so repeated requests for its texture give the
        // same one. If none came, the texture is null and PresentMetalDrawable does nothing.
        mtl::Assign(s_Main.drawable, s_Main.layer->nextDrawable());
        return;
    }
    const GfxDevicePlatformHooksMetal* hooks = GetGfxDevicePlatformHooksMetal();
    if (hooks != nullptr && hooks->startFrame != nullptr)
        hooks->startFrame();
}

void MetalScreenTargets(MetalDisplaySurface* display, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    const GfxDevicePlatformHooksMetal* hooks = GetGfxDevicePlatformHooksMetal();
    RenderSurfaceBase* platformColor =
        hooks != nullptr && hooks->colorSurface != nullptr ? hooks->colorSurface() : nullptr;
    RenderSurfaceBase* platformDepth =
        hooks != nullptr && hooks->depthSurface != nullptr ? hooks->depthSurface() : nullptr;
    // The pair goes together: half of the platform's with half of the device's would mix sizes.
    if (platformColor != nullptr && platformDepth != nullptr)
    {
        *color = platformColor;
        *depth = platformDepth;
        return;
    }
    *color = display != nullptr ? display->color : nullptr;
    *depth = display != nullptr ? display->depth : nullptr;
}

bool SetMetalScreenAsTarget()
{
    const GfxDevicePlatformHooksMetal* hooks = GetGfxDevicePlatformHooksMetal();
    // The platform's target is set only once it really has a colour surface; a hook that returns
    // null counts as not offered.
    if (hooks == nullptr || hooks->setTarget == nullptr || hooks->colorSurface == nullptr ||
        hooks->colorSurface() == nullptr)
        return false;
    hooks->setTarget();
    return true;
}

// The surface must not be null. A 4 sample surface with a second texture keeps its own texture for
// drawing and resolves into the drawable, while a 1 sample surface draws into the drawable
// directly.
MetalColorTextures GetMetalColorTextures(const RenderSurfaceBase* surface)
{
    const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(surface);
    MetalColorTextures textures = {metal->texture, surface->samples >= 2 ? metal->secondTexture : nullptr};
    void* link = surface->colorSurface != 0
                     ? static_cast<const RenderColorSurfaceMetal*>(surface)->displaySurface
                     : nullptr;
    if (mtl::Texture* drawable = MetalLinkedDrawableTexture(link))
        (textures.resolve != nullptr ? textures.resolve : textures.texture) = drawable;
    return textures;
}

// Must come after PresentMetalDrawable, which needs the drawable that is cleared here.
void EndMetalFrameRendering()
{
    if (!s_Initialized)
        return;
    mtl::Clear(s_Main.drawable);
    const GfxDevicePlatformHooksMetal* hooks = GetGfxDevicePlatformHooksMetal();
    if (s_Main.layer == nullptr && hooks != nullptr && hooks->endFrame != nullptr)
        hooks->endFrame();
}

mtl::CommandQueue* MetalDisplayCommandQueue(MetalDisplaySurface* display)
{
    if (display == nullptr)
        return nullptr;
    const GfxDevicePlatformHooksMetal* hooks = GetGfxDevicePlatformHooksMetal();
    // Asked anew on each call, so the result can change from the device's queue to the platform's
    // while running. Callers should not keep it.
    mtl::CommandQueue* platform =
        hooks != nullptr && hooks->commandQueue != nullptr ? hooks->commandQueue() : nullptr;
    return platform != nullptr ? platform : display->commandQueue;
}

mtl::Texture* MetalDisplayDrawableTexture(MetalDisplaySurface* display)
{
    if (display == nullptr)
        return nullptr;
    if (display->layer == nullptr)
    {
        const GfxDevicePlatformHooksMetal* hooks = GetGfxDevicePlatformHooksMetal();
        // Null asks the hook for the platform's main display; MetalLinkedDrawableTexture passes a
        // particular display surface instead.
        return hooks != nullptr && hooks->drawableTexture != nullptr ? hooks->drawableTexture(nullptr)
                                                                     : nullptr;
    }
    return display->drawable != nullptr ? display->drawable->texture() : nullptr;
}

// The pointer is untyped because it can be this record or a platform object. It is compared and
// handed to the hook, but not dereferenced unless it is the record itself.
mtl::Texture* MetalLinkedDrawableTexture(void* display)
{
    if (display == nullptr)
        return nullptr;
    if (s_Initialized && display == &s_Main)
        return MetalDisplayDrawableTexture(&s_Main);
    const GfxDevicePlatformHooksMetal* hooks = GetGfxDevicePlatformHooksMetal();
    return hooks != nullptr && hooks->drawableTexture != nullptr ? hooks->drawableTexture(display) : nullptr;
}

void PresentMetalDrawable(mtl::CommandBuffer* commandBuffer)
{
    // With the platform's drawables s_Main.drawable stays null, so the call has no effect. It has
    // to be made before the command buffer is committed.
    if (s_Initialized && commandBuffer != nullptr && s_Main.drawable != nullptr)
        commandBuffer->presentDrawable(s_Main.drawable);
}

void ShutdownMetalDisplay(GfxDevice& gfxDevice)
{
    if (!s_Initialized)
        return;
    mtl::Clear(s_Main.drawable);
    mtl::Clear(s_Main.layer);
    mtl::Clear(s_Main.commandQueue);
    gfxDevice.DeallocRenderSurface(s_Main.color);
    gfxDevice.DeallocRenderSurface(s_Main.depth);
    // Resetting the record must wait until both surfaces are deallocated, as it wipes their
    // pointers. The set size is kept in its own variables, so a later init starts with it again.
    s_Main = MetalDisplaySurface();
    s_Initialized = false;
}
