#pragma once

#include <cstdint>

class Texture;

// How a texture is bound to a shader texture property, taken in one step from the texture.
struct TextureBindingInfo
{
    // 0: no texture, the rest is meaningless.
    uint32_t textureID = 0;
    uint32_t dimension = 0;
    uint32_t auxiliary = 0;
    // 1 / width, 1 / height, width, height.
    float texelSize[4] = {0, 0, 0, 0};
    float decode[4] = {0, 0, 0, 0};
};

// useStoredID takes the texture's stored device identifier and its uploaded size (what a frame in flight
// binds), else the identifier its query returns and its data size. A null texture clears only textureID.
void FillTextureBindingInfo(TextureBindingInfo& out, const Texture* texture, bool useStoredID);
