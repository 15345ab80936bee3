#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// What a context's framebuffer state needs of the device that owns it. The device implements it; tests
// give their own.
class FramebufferDeviceGLES
{
public:
    // Clears the bound target (kGfxClear* flags) with the write masks forced on, as the device's Clear does.
    virtual void ClearWithForcedMasks(uint32_t clearFlags, const float color[4], float depth,
                                      int stencil) = 0;
    // The GL name of the texture behind an engine id; 0 when there is no record or no GL texture.
    virtual uint32_t GetTextureName(TextureID texture) = 0;
    // Texture work held back until the next bind: the mip chains of surfaces rendered to before.
    virtual void ApplyDeferredTextureOperations() = 0;
    virtual void AddPendingMipmapSurface(RenderSurfaceBase* surface) = 0;
    virtual void RemovePendingMipmapSurface(RenderSurfaceBase* surface) = 0;
    // The active setup changed: its colour count and whether its first colour surface and its depth
    // surface have no storage, which the blend and depth setters read.
    virtual void OnActiveTargetChanged(int colorCount, bool colorIsPlaceholder, bool depthIsPlaceholder) = 0;
    // Frees a destroyed surface's own GL storage once no framebuffer refers to it.
    virtual void ReleaseSurfaceStorage(RenderSurfaceBase* surface) = 0;

protected:
    ~FramebufferDeviceGLES() = default;
};
