#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstddef>
#include <cstdint>

// The stage texts of one pass, split from the single text that holds them all between
// "#ifdef <STAGE>" blocks; each trimmed, empty when the pass has no such stage.
struct GlslStageSourcesGLES
{
    core::string vertex;
    core::string fragment;
    core::string geometry;
    core::string hull;
    core::string domain;
};

// The text outside every block is common to all stages: vertex and fragment always get it, the other
// stages only when their own body is more than two characters (a stray line break is not a stage).
void SplitGlslStages(const core::string& source, GlslStageSourcesGLES& stages);

// Where a line may be inserted: after the leading blank space, "#" lines, "//" lines and "/* */"
// comments, since "#version" must stay first.
size_t FindGlslPreambleEnd(const core::string& text);
void InsertAfterGlslPreamble(core::string& text, const char* line);

// Gives a text that declares no default float precision one, after its preamble.
void AddDefaultFloatPrecision(core::string& text, bool highPrecision);

// Empties the "#extension" line naming GL_OES_EGL_image_external, which some drivers refuse in vertex
// shaders; a text without such a directive is left alone.
void RemoveExternalImageExtension(core::string& text);

// The clip-distance planes the vertex text writes: the numbers after each "HLSLcc_ClipDistances_", ORed.
uint32_t ReadClipDistanceMask(const core::string& vertexSource);
