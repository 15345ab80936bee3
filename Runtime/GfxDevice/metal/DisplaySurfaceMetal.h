#pragma once

#include <cstdint>

namespace mtl
{
class CommandBuffer;
class CommandQueue;
class Device;
class Drawable;
class DrawableLayer;
class Texture;
} // namespace mtl
class GfxDevice;
struct RenderSurfaceBase;

// The main display as the Metal device sees it: its back-buffer surface records, its command queue and
// the drawable of the frame. With the platform's hooks installed the queue and the drawable are the
// platform display's; otherwise a stand-in layer of the device's own hands drawables out.
struct MetalDisplaySurface
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    mtl::CommandQueue* commandQueue = nullptr;
    mtl::Drawable* drawable = nullptr;
    mtl::DrawableLayer* layer = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The screen's colour and depth surfaces the device's back-buffer records stand for this frame: the
// platform display's when its hooks give them, else the display's own records.
void MetalScreenTargets(MetalDisplaySurface* display, RenderSurfaceBase** color, RenderSurfaceBase** depth);
// Makes the screen the active target before it is read: through the platform when it offers it. False
// when the device must do it with its own back-buffer records.
bool SetMetalScreenAsTarget();

// The textures a colour pass draws into and resolves into. A surface linked to a display stands for its
// drawable: the drawable's texture takes the resolve slot of a multisampled surface, else the main one.
struct MetalColorTextures
{
    mtl::Texture* texture;
    mtl::Texture* resolve;
};
MetalColorTextures GetMetalColorTextures(const RenderSurfaceBase* surface);

// The display's size before rendering starts (64 x 64 unless set).
void SetMetalDisplaySize(int width, int height);
// Prepares the main display for rendering with the device: queue, layer and back-buffer records.
MetalDisplaySurface* InitMetalDisplayRendering(mtl::Device* device, GfxDevice& gfxDevice);
MetalDisplaySurface* GetMainMetalDisplaySurface();
// The stand-in takes its drawable at the start of frame rendering; the platform's displays start their
// frame (their drawables are taken on first use).
void StartMetalFrameRendering();
// After presenting: the frame's drawable is let go (the platform display's through its hooks).
void EndMetalFrameRendering();
// The platform display's queue once it has one, else the device's own.
mtl::CommandQueue* MetalDisplayCommandQueue(MetalDisplaySurface* display);
// The texture the screen's colour surface draws into this frame; null while there is none.
mtl::Texture* MetalDisplayDrawableTexture(MetalDisplaySurface* display);
// The drawable's texture of the display a colour surface is linked to: the device's own display, or a
// platform display surface asked through the hooks. Null without a link or drawable.
mtl::Texture* MetalLinkedDrawableTexture(void* display);
// Presents the stand-in's drawable on the command buffer; the platform presents its own.
void PresentMetalDrawable(mtl::CommandBuffer* commandBuffer);
void ShutdownMetalDisplay(GfxDevice& gfxDevice);
