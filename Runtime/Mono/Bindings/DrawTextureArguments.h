#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

// The record GUI code fills for a texture drawn at once; managed code hands its own value of the same
// layout by address.
struct DrawTextureArguments
{
    Rectf screenRect;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBA8 color;
    float borderWidth;
    float cornerRadius;
    int32_t pass;
    ScriptingObjectPtr texture;
    ScriptingObjectPtr material;
};
static_assert(offsetof(DrawTextureArguments, sourceRect) == 16);
static_assert(offsetof(DrawTextureArguments, leftBorder) == 32);
static_assert(offsetof(DrawTextureArguments, color) == 48);
static_assert(offsetof(DrawTextureArguments, borderWidth) == 52);
static_assert(offsetof(DrawTextureArguments, cornerRadius) == 56);
static_assert(offsetof(DrawTextureArguments, pass) == 60);
static_assert(offsetof(DrawTextureArguments, texture) == 64);
static_assert(offsetof(DrawTextureArguments, material) == 72);
static_assert(sizeof(DrawTextureArguments) == 80);

// Null or gone references stay null: the drawing reports a missing texture itself.
void DrawTextureFromArguments(const DrawTextureArguments& args);
