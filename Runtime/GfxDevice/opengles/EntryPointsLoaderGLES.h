#pragma once

#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLProcAddress.h"

struct EntryPointsGLES;

// Fills the table for the level being requested, with its context current: every core name first, then
// the alternatives that the level and the driver's extensions allow. Nothing is reported: an absent
// function leaves its slot as it was. The extension conditions are asked at the level of the global
// capabilities, as the capability detection does.
void LoadGLEntryPoints(EntryPointsGLES& gl, GLContextLevel level,
                       const GLProcResolver& resolver = GLProcResolver());
