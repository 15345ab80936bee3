#pragma once

#include "Classes/Display/GlesHelper.h"

// Which parts of a display surface a rebuild redoes: only what the new drawable size and parameters
// change.
struct SurfaceRebuild
{
    bool systemSurface = false;
    bool renderingSurface = false;
    bool depthBuffer = false;
    bool engineSurfaces = false;
    bool Any() const { return systemSurface || renderingSurface || depthBuffer || engineSurfaces; }
};

// Compares the surface with the new drawable size (in pixels) and parameters, then stores them in it;
// hasSystemSurface says whether the drawable's buffers exist.
SurfaceRebuild ApplyRenderingSurfaceParams(PlimoDisplaySurfaceBase& surface, bool hasSystemSurface,
                                           double drawableWidth, double drawableHeight,
                                           const RenderingSurfaceParams& params);
