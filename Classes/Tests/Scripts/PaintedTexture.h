#pragma once

#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoPlayerTests
{
// A 16 x 16 RGBA32 texture whose texel (x, y) has the colour the function gives, applied.
inline brenic::Ref<PlimoEngine::Texture2D> PaintedTexture(PlimoEngine::Color (*texel)(int x, int y))
{
    brenic::Ref<PlimoEngine::Texture2D> texture =
        PlimoEngine::Texture2D::New(16, 16, PlimoEngine::TextureFormat::RGBA32, false);
    brenic::Ref<brenic::Array<PlimoEngine::Color>> texels = brenic::NewArrayOf<PlimoEngine::Color>(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels->Data()[y * 16 + x] = texel(x, y);
    texture->SetPixels(texels);
    texture->Apply(false, false);
    return texture;
}
} // namespace PlimoPlayerTests
