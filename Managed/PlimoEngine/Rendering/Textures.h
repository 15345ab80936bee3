#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Textures and render textures.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine
{
class Texture : public Object
{
    PLIMO_CLASS(Texture, Object)
};

class Texture2D : public Texture
{
    PLIMO_CLASS(Texture2D, Texture)
};

class RenderTexture : public Texture
{
    PLIMO_CLASS(RenderTexture, Texture)
};

class CustomRenderTexture : public RenderTexture
{
    PLIMO_CLASS(CustomRenderTexture, RenderTexture)
};

struct CustomRenderTextureUpdateZone
{
    PLIMO_VALUE_TYPE(CustomRenderTextureUpdateZone)
};

class ProceduralPropertyDescription : public System::Object
{
    PLIMO_CLASS(ProceduralPropertyDescription, System::Object)
};
} // namespace PlimoEngine
