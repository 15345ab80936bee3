#pragma once

#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

struct EntryPointsGLES;
struct GraphicsCaps;
struct GraphicsCapsGLES;

// Fills the capabilities from the context current on the calling thread, before any resource exists.
// The requested level comes in and goes out lowered to what the context supports; it is also stored in
// the global capabilities, whose level the extension queries read. Writes the device description to the
// console.
void DetectCapsGLES(const EntryPointsGLES& gl, GraphicsCaps& caps, GLContextLevel& level);

// The four feature rules the detection shares with the device; "has" is QueryExtension at the level.
bool HasMultisampledRenderToTexture(const EntryPointsGLES& gl, GLContextLevel level, bool clamped);
// glesVersionNumber: the OpenGL ES major version read from the version string.
bool HasTextureStorage(const EntryPointsGLES& gl, GLContextLevel level, bool clamped, int glesVersionNumber);
bool HasMultipleRenderTargets(const EntryPointsGLES& gl, GLContextLevel level);
bool HasDisjointTimerQuery(const EntryPointsGLES& gl, GLContextLevel level, const GraphicsCapsGLES& vendor,
                           bool clamped);
