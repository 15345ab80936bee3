/*
 * Stands in for the device that a framebuffer state calls back into, noting its requests in public
 * lists. Clears are also carried out, on the same DeviceStateGLES that OnActiveTargetChanged
 * updates.
 */
#include "Runtime/GfxDevice/Testing/FramebufferTestDevice.h"

#include <algorithm>

void FramebufferTestDevice::ClearWithForcedMasks(uint32_t clearFlags, const float color[4], float depth,
                                                 int stencil)
{
    clears.push_back({clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil});
    ClearWithForcedMasksGLES(state, m_Layer, clearFlags, color, depth, stencil);
}

uint32_t FramebufferTestDevice::GetTextureName(TextureID texture)
{
    const auto found = textures.find(texture);
    // An unknown id gives 0, GL's name for no texture, and find keeps the lookup from adding an
    // entry.
    return found != textures.end() ? found->second : 0;
}

void FramebufferTestDevice::RemovePendingMipmapSurface(RenderSurfaceBase* surface)
{
    // Takes out every entry for the surface; one that was not pending changes nothing.
    pendingMipmaps.erase(std::remove(pendingMipmaps.begin(), pendingMipmaps.end(), surface),
                         pendingMipmaps.end());
}

void FramebufferTestDevice::OnActiveTargetChanged(int colorCount, bool colorIsPlaceholder,
                                                  bool depthIsPlaceholder)
{
    state.renderTargetCount = colorCount;
    state.colorSurfaceIsPlaceholder = colorIsPlaceholder;
    state.depthSurfaceIsPlaceholder = depthIsPlaceholder;
}
