#pragma once

#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Textures drawn by GUI code: how an image fills its rectangle, and the record the engine's texture
// drawing reads.

namespace PlimoEngine
{
class Texture;
class Material;
class GUI;

enum class ScaleMode : int32_t
{
    StretchToFill = 0,
    ScaleAndCrop = 1,
    ScaleToFit = 2,
};

// Handed by address to the engine, which reads it with its own record of the same layout.
struct Internal_DrawTextureArguments
{
    PLIMO_VALUE_TYPE(Internal_DrawTextureArguments)
public:
    Rect screenRect;
    Rect sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    Color32 color;
    float borderWidth;
    float cornerRadius;
    int32_t pass;
    brenic::Ref<Texture> texture;
    brenic::Ref<Material> material;
};

// The texture drawing's methods in GUI's description.
void DescribeGUIDrawTexture(brenic::Describer<GUI>& d);
} // namespace PlimoEngine
PLIMO_DECLARE_ENUM(PlimoEngine::ScaleMode)
