#pragma once

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstdint>

struct SerializedTextureProperty;

namespace ShaderLab
{
// What a texture property shows while no texture is assigned: the dimension it declares and the
// built-in texture named by its default.
struct DefaultTextureDesc
{
    int32_t textureID = 0;
    int32_t texDim = 0;
    int32_t defaultName = -1;

    explicit DefaultTextureDesc(const SerializedTextureProperty& property);

    // The form the property sheet takes when it adds the texture property.
    ShaderPropertySheet::TextureDefault ToTextureDefault() const { return {texDim, 0, defaultName}; }
};
} // namespace ShaderLab
