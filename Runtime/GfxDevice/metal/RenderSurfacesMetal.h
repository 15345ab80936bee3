#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace mtl
{
class Texture;
class TextureDescriptor;
} // namespace mtl
class GfxDevice;

// The Metal part of a render surface record: the main texture, the device's flags word and a second
// texture (a multisampled colour surface's resolve texture, a depth surface's stencil texture).
struct RenderSurfaceMetal : RenderSurfaceBase
{
    mtl::Texture* texture;
    uint32_t flagsWord;
    mtl::Texture* secondTexture;
};

struct RenderColorSurfaceMetal : RenderSurfaceMetal
{
    // The display whose drawable this surface stands for (the device's own display record, or the
    // platform's display surface), null for an ordinary surface: the drawable is taken on first use.
    void* displaySurface;
};

struct RenderDepthSurfaceMetal : RenderSurfaceMetal
{
    int32_t depthFormat;
    mtl::Texture* singleSampleDepth;
    mtl::Texture* singleSampleStencil;
};

enum : uint32_t
{
    kMetalSurfaceMipMaps = 0x2,
    kMetalSurfaceSRGB = 0x4,
    kMetalSurfaceNoTextures = 0x40,
    kMetalSurfaceMemoryless = 0x2000,
    // Flags-word bit: single-sample textures only.
    kMetalSurfaceWordSingleSample = 0x4,
};

// What the display's size record says about a display surface.
struct MetalDisplaySize
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t antiAliasing;
    bool backBuffer;
};

void CreateMetalColorSurface(GfxDevice& device, RenderColorSurfaceMetal* surface, RenderTextureFormat format);
void CreateMetalDepthSurface(GfxDevice& device, RenderDepthSurfaceMetal* surface, int depthFormat);
void CreateSingleSampleDepthTextures(GfxDevice& device, RenderDepthSurfaceMetal* surface, int depthFormat);
void DestroyMetalSurface(RenderSurfaceMetal* surface);
// Releases the surface's textures and forgets them; its texture id stays registered.
void ReleaseMetalSurfaceTextures(RenderSurfaceMetal* surface);
// Makes destination stand for source: the record with every texture retained. Onto a surface of the same
// size the destination keeps its own flags word (and depth format).
void AliasMetalSurface(RenderSurfaceMetal* destination, const RenderSurfaceMetal* source);
void SetMetalSurfaceFlagsWord(RenderSurfaceMetal* surface, uint32_t word);
bool MetalSurfaceHasNoTextures(const RenderSurfaceBase* surface);
uint32_t GetMetalSurfacePixelFormat(const RenderSurfaceMetal* surface);
uint32_t GetMetalSurfaceStencilPixelFormat(const RenderSurfaceMetal* surface);
RenderSurfaceBase* InitMetalDisplaySurface(GfxDevice& device, RenderSurfaceBase* surface, bool color,
                                           TextureID texture, uint32_t flags, const MetalDisplaySize& size);
TextureID RegisterPlatformMetalTexture(GfxDevice& device, TextureID* slot, mtl::Texture* texture);
