#pragma once

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads one level of a texture (one cube face, array layer or volume slice) back through a read
// framebuffer of its own, as GL_RGBA with the given type (GL_UNSIGNED_BYTE or GL_FLOAT), rows bottom-up.
// The read framebuffer binding is put back afterwards.
std::vector<uint8_t> ReadTextureLevelGLES(EntryPointsGLES& gl, uint32_t name, uint32_t target, int level,
                                          int faceOrLayer, int width, int height,
                                          uint32_t type = GL_UNSIGNED_BYTE);
