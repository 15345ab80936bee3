#pragma once

#include <cstdint>

namespace mtl
{
class CommandBuffer;
class CommandQueue;
class Device;
class Drawable;
class DrawableLayer;
} // namespace mtl
class GfxDevice;
struct RenderSurfaceBase;

// The main display as the Metal device sees it: its back-buffer surface records, its command queue and
// the drawable of the frame, which the display's layer hands out.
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

// The display's size before rendering starts (64 x 64 unless set).
void SetMetalDisplaySize(int width, int height);
// Prepares the main display for rendering with the device: queue, layer and back-buffer records.
MetalDisplaySurface* InitMetalDisplayRendering(mtl::Device* device, GfxDevice& gfxDevice);
MetalDisplaySurface* GetMainMetalDisplaySurface();
// The frame's drawable is taken at the start and let go at the end of frame rendering.
void StartMetalFrameRendering();
void EndMetalFrameRendering();
// Presents the frame's drawable on the command buffer (what the platform does while presenting).
void PresentMetalDrawable(mtl::CommandBuffer* commandBuffer);
void ShutdownMetalDisplay(GfxDevice& gfxDevice);
