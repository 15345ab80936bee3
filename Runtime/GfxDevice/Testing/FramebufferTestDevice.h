#pragma once

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferDeviceGLES.h"

#include <map>
#include <vector>

// The device side of a framebuffer state for tests: clears go through the render-state clear with forced
// masks, texture names come from a table the case fills, and everything else is noted.
class FramebufferTestDevice final : public FramebufferDeviceGLES
{
public:
    struct Clear
    {
        uint32_t flags;
        float color[4];
        float depth;
        int stencil;
    };

    explicit FramebufferTestDevice(CallLayerGLES& layer) : m_Layer(layer) {}

    // The render states the clears force their masks on; made current by the call layer's reset.
    void ResetRenderStates(ContextDefaultsGLES& defaults) { ResetDeviceState(defaults, state, m_Layer); }

    void ClearWithForcedMasks(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    uint32_t GetTextureName(TextureID texture) override;
    void ApplyDeferredTextureOperations() override { ++deferredTextureRuns; }
    void AddPendingMipmapSurface(RenderSurfaceBase* surface) override { pendingMipmaps.push_back(surface); }
    void RemovePendingMipmapSurface(RenderSurfaceBase* surface) override;
    void OnActiveTargetChanged(int colorCount, bool colorIsPlaceholder, bool depthIsPlaceholder) override;
    void ReleaseSurfaceStorage(RenderSurfaceBase* surface) override { released.push_back(surface); }

    DeviceStateGLES state;
    std::map<TextureID, uint32_t> textures;
    std::vector<Clear> clears;
    std::vector<RenderSurfaceBase*> pendingMipmaps;
    std::vector<RenderSurfaceBase*> released;
    int deferredTextureRuns = 0;

private:
    CallLayerGLES& m_Layer;
};
