#pragma once

#include <cstdint>

class GfxDevice;

// A read-only view of a device's built-in value block in the index order of the built-in name tables:
// four floats per vector, sixteen per matrix, five words per texture (texture id, dimension, declared
// dimension, auxiliary value, default texture name).
struct BuiltinShaderValues
{
    const float* vectors;
    const float* matrices;
    const int32_t* textures;
};

BuiltinShaderValues GetBuiltinShaderValues(const GfxDevice& device);
