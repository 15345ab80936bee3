#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

struct EntryPointsGLES;

// Whether the current context advertises the extension: false whenever the command line holds
// "no-extensions"; at level 1 the name must be a whole space-separated entry of GL_EXTENSIONS (any
// occurrence, not only the first); at other levels an exact entry of the indexed list. The first form
// asks at the level of the global capabilities.
bool QueryExtension(const EntryPointsGLES& gl, const char* name);
bool QueryExtension(const EntryPointsGLES& gl, GLContextLevel level, const char* name);

// The extension list for the log: GL_EXTENSIONS at level 1, else " " before each indexed entry.
core::string GetExtensionsString(const EntryPointsGLES& gl);
core::string GetExtensionsString(const EntryPointsGLES& gl, GLContextLevel level);

enum GLStringIndex
{
    kGLStringVendor = 0,
    kGLStringRenderer = 1,
    kGLStringVersion = 2,
    kGLStringExtensions = 3,
};
// glGetString of GL_VENDOR + index; null for an index outside 0 to 3 or an empty slot.
const char* GetGLString(const EntryPointsGLES& gl, int index);
