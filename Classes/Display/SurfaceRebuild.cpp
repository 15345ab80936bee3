/*
 * Works out which parts of a display surface must be recreated for a new drawable size and new
 * settings, and updates the stored values on the way. Every change flag is computed before the
 * first store, because afterwards old and new would be equal and no size change would show.
 */
#include "Classes/Display/SurfaceRebuild.h"

SurfaceRebuild ApplyRenderingSurfaceParams(PlimoDisplaySurfaceBase& surface, bool hasSystemSurface,
                                           double drawableWidth, double drawableHeight,
                                           const RenderingSurfaceParams& params)
{
    // The fraction is dropped before comparing, so 750.0 and 750.6 both count as 750 and cause no
    // rebuild.
    const uint32_t newWidth = static_cast<uint32_t>(drawableWidth);
    const uint32_t newHeight = static_cast<uint32_t>(drawableHeight);
    const bool drawableChanged = surface.drawableWidth != newWidth || surface.drawableHeight != newHeight;
    const bool samplesChanged =
        multisampleSupported && surface.sampleCount != params.wantedSampleCount;
    // A wanted size of 0 or less follows the drawable: the old rendering size against the old drawable.
    const bool widthChanged = params.wantedWidth > 0
                                  ? static_cast<uint32_t>(params.wantedWidth) != surface.renderWidth
                                  : surface.renderWidth != surface.drawableWidth;
    const bool heightChanged = params.wantedHeight > 0
                                   ? static_cast<uint32_t>(params.wantedHeight) != surface.renderHeight
                                   : surface.renderHeight != surface.drawableHeight;
    const bool renderSizeChanged = widthChanged || heightChanged;
    const bool textureCacheChanged = (surface.targetInPixelBuffer != 0) != (params.targetInPixelBuffer != 0);
    const bool depthChanged = (surface.disableDepthAndStencil != 0) != (params.disableDepthAndStencil != 0);

    surface.disableDepthAndStencil = params.disableDepthAndStencil != 0 ? 1 : 0;
    surface.drawableWidth = newWidth;
    surface.drawableHeight = newHeight;
    // With a wanted width of 0 and a drawable going from 750 to 1334, a render width of 750 counts
    // as unchanged above yet becomes 1334 here; drawableChanged is what triggers the rebuild.
    surface.renderWidth = params.wantedWidth > 0 ? static_cast<uint32_t>(params.wantedWidth) : newWidth;
    surface.renderHeight = params.wantedHeight > 0 ? static_cast<uint32_t>(params.wantedHeight) : newHeight;
    surface.sampleCount = multisampleSupported ? params.wantedSampleCount : 0;
    surface.targetInPixelBuffer = params.targetInPixelBuffer != 0 ? 1 : 0;
    surface.srgb = params.srgb != 0 ? 1 : 0;

    SurfaceRebuild rebuild;
    rebuild.systemSurface = drawableChanged || !hasSystemSurface;
    rebuild.renderingSurface = samplesChanged || textureCacheChanged || drawableChanged || renderSizeChanged;
    // Depth shares the size and sample triggers with colour. Moving the target in or out of a
    // pixel buffer leaves depth alone, and a depth toggle leaves colour alone.
    rebuild.depthBuffer = samplesChanged || depthChanged || drawableChanged || renderSizeChanged;
    rebuild.engineSurfaces = rebuild.systemSurface || rebuild.renderingSurface;
    return rebuild;
}
