/*
 * Draws a texture into a GUI rectangle while the repaint event is handled. The short DrawTexture
 * overloads pass on to the next longer one with defaults added, and the longest does the work: it
 * tests the event and the texture, picks a material, works out the two rectangles and fills one
 * argument record. That record goes by address through Graphics::Internal_DrawTexture to the
 * engine, so its layout has to match the engine's own. The current colour and the three materials
 * are fetched from the engine on each request and not kept here.
 */
#include "Managed/PlimoEngine/GUI/GUIDrawTexture.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mono/Bindings/DrawTextureArguments.h"

#include <cstddef>

using brenic::Ref;
using PlimoEngine::Color;
using PlimoEngine::Color32;
using PlimoEngine::Graphics;
using PlimoEngine::GUI;
using PlimoEngine::Internal_DrawTextureArguments;
using PlimoEngine::Material;
using PlimoEngine::Rect;
using PlimoEngine::ScaleMode;
using PlimoEngine::Texture;

namespace
{
using Arguments = Internal_DrawTextureArguments;
// Read by the engine as its own record: the same field at the same place.
static_assert(offsetof(Arguments, screenRect) == offsetof(DrawTextureArguments, screenRect));
// Moving a field, or resizing one in front of it, in just one of the two records shifts an offset
// and stops the build here.
static_assert(offsetof(Arguments, sourceRect) == offsetof(DrawTextureArguments, sourceRect));
static_assert(offsetof(Arguments, leftBorder) == offsetof(DrawTextureArguments, leftBorder));
static_assert(offsetof(Arguments, rightBorder) == offsetof(DrawTextureArguments, rightBorder));
static_assert(offsetof(Arguments, topBorder) == offsetof(DrawTextureArguments, topBorder));
static_assert(offsetof(Arguments, bottomBorder) == offsetof(DrawTextureArguments, bottomBorder));
static_assert(offsetof(Arguments, color) == offsetof(DrawTextureArguments, color));
static_assert(offsetof(Arguments, borderWidth) == offsetof(DrawTextureArguments, borderWidth));
static_assert(offsetof(Arguments, cornerRadius) == offsetof(DrawTextureArguments, cornerRadius));
static_assert(offsetof(Arguments, pass) == offsetof(DrawTextureArguments, pass));
static_assert(offsetof(Arguments, texture) == offsetof(DrawTextureArguments, texture));
static_assert(offsetof(Arguments, material) == offsetof(DrawTextureArguments, material));

// The material calls hand back a plain object pointer; the three getters below share this step,
// which wraps it and casts it to Material.
Ref<Material> MaterialOf(System::Object* wrapper)
{
    return brenic::CastClass<Material>(Ref<System::Object>::FromObject(wrapper));
}
} // namespace

Color GUI::get_color()
{
    // The engine writes the colour through the pointer, so the call itself returns nothing and the
    // local carries the result.
    Color color{};
    PLIMO_ICALL("PlimoEngine.GUI::INTERNAL_get_color(PlimoEngine.Color&)", void (*)(ColorRGBA*))(
        AsNative<ColorRGBA>(color));
    return color;
}

Ref<Material> GUI::get_blendMaterial()
{
    return MaterialOf(PLIMO_ICALL("PlimoEngine.GUI::get_blendMaterial()", System::Object * (*)())());
}

Ref<Material> GUI::get_blitMaterial()
{
    return MaterialOf(PLIMO_ICALL("PlimoEngine.GUI::get_blitMaterial()", System::Object * (*)())());
}

Ref<Material> GUI::get_roundedRectMaterial()
{
    return MaterialOf(PLIMO_ICALL("PlimoEngine.GUI::get_roundedRectMaterial()", System::Object * (*)())());
}

void GUI::DrawTexture(Rect position, Ref<Texture> image)
{
    DrawTexture(position, image, ScaleMode::StretchToFill);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, ScaleMode scaleMode)
{
    DrawTexture(position, image, scaleMode, true);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend)
{
    // An aspect of 0 is the signal to use the texture's own width and height ratio.
    DrawTexture(position, image, scaleMode, alphaBlend, 0.0f);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
{
    // The GUI colour is read here, before the longest overload looks at the event, so this call is
    // made for other events than repaint too. Both border values are 0, which leads to the blend
    // or blit material.
    DrawTexture(position, image, scaleMode, alphaBlend, imageAspect, get_color(), 0.0f, 0.0f);
}

void GUI::DrawTexture(Rect position, Ref<Texture> image, ScaleMode scaleMode, bool alphaBlend, float imageAspect,
                      Color color, float borderWidth, float borderRadius)
{
    GUIUtility::CheckOnGUI();
    // Layout and input events end here, before the texture is looked at, so a null texture is
    // reported on repaint only.
    if (Event::get_current()->get_type() != kEventRepaint)
        return;
    // The test goes through the engine object's own conversion instead of comparing the reference
    // with null. A failed test logs a warning and draws nothing; no exception is raised here.
    if (!PlimoEngine::Object::op_Implicit(image))
    {
        Debug::LogWarning(Ref<System::Object>::FromObject(
                              brenic::Strings::FromUtf8("GUI.DrawTexture: texture is null").GetObject()),
                          nullptr);
        return;
    }
    // A 200 by 100 texture gives 2. The casts come before the division because whole numbers would
    // turn 100 / 200 into 0.
    if (imageAspect == 0.0f)
        imageAspect = static_cast<float>(image->get_width()) / static_cast<float>(image->get_height());
    // Stays ahead of the reads of the static Mathf::Epsilon just below.
    Mathf::EnsureInitialized();
    Ref<Material> material;
    // A border width or a radius above Epsilon decides the material alone; alphaBlend then has no
    // effect.
    if (borderWidth > Mathf::Epsilon || borderRadius > Mathf::Epsilon)
        material = get_roundedRectMaterial();
    else
        material = alphaBlend ? get_blendMaterial() : get_blitMaterial();
    // The braces zero the whole record, and the four border fields and pass are left at that 0.
    Internal_DrawTextureArguments arguments{};
    arguments.color = Color32::op_Implicit(color);
    arguments.borderWidth = borderWidth;
    arguments.cornerRadius = borderRadius;
    arguments.texture = image;
    arguments.material = material;
    // Writes straight into the record, so both rectangles must be filled in before the draw call
    // below.
    CalculateScaledTextureRects(position, scaleMode, imageAspect, arguments.screenRect, arguments.sourceRect);
    Graphics::Internal_DrawTexture(arguments);
}

bool GUI::CalculateScaledTextureRects(Rect position, ScaleMode scaleMode, float imageAspect, Rect& outScreenRect,
                                      Rect& outSourceRect)
{
    // Width over height, compared below with the image's ratio: the larger of the two belongs to
    // the relatively wider shape.
    const float destAspect = position.width / position.height;
    switch (scaleMode)
    {
    case ScaleMode::StretchToFill:
        outScreenRect = position;
        outSourceRect = Rect::New(0.0f, 0.0f, 1.0f, 1.0f);
        return true;
    case ScaleMode::ScaleAndCrop:
        outScreenRect = position;
        // The rectangle is wider than the image, so the image fills the width and loses height. A
        // 200 by 100 rectangle with aspect 1 gives s = 0.5 and the source (0, 0.25, 1, 0.5), the
        // middle half.
        if (destAspect > imageAspect)
        {
            const float s = imageAspect / destAspect;
            outSourceRect = Rect::New(0.0f, (1.0f - s) * 0.5f, 1.0f, s);
        }
        else
        {
            // The image is relatively wider and loses its sides. A 100 by 100 rectangle with
            // aspect 2 gives s = 0.5 and the source (0.25, 0, 0.5, 1).
            const float s = destAspect / imageAspect;
            outSourceRect = Rect::New(0.5f - s * 0.5f, 0.0f, s, 1.0f);
        }
        return true;
    case ScaleMode::ScaleToFit:
        // Fitting shows the whole image and shrinks the screen rectangle instead of the source.
        outSourceRect = Rect::New(0.0f, 0.0f, 1.0f, 1.0f);
        if (destAspect > imageAspect)
        {
            // Free space is split between left and right. For (0, 0, 200, 100) and aspect 1, s =
            // 0.5 and the result is (50, 0, 100, 100).
            const float s = imageAspect / destAspect;
            outScreenRect = Rect::New(position.x + (1.0f - s) * position.width * 0.5f, position.y,
                                      s * position.width, position.height);
        }
        else
        {
            // Free space is split between top and bottom. For (0, 0, 100, 100) and aspect 2, s =
            // 0.5 and the result is (0, 25, 100, 50).
            const float s = destAspect / imageAspect;
            outScreenRect = Rect::New(position.x, position.y + (1.0f - s) * position.height * 0.5f, position.width,
                                      s * position.height);
        }
        return true;
    }
    // A value outside the three modes leaves both output rectangles as the caller passed them.
    return false;
}

void Graphics::Internal_DrawTexture(Internal_DrawTextureArguments& args)
{
    // The record is not converted, only viewed as the engine's type; the offset checks at the top
    // are what this relies on.
    PLIMO_ICALL("PlimoEngine.Graphics::Internal_DrawTexture(PlimoEngine.Internal_DrawTextureArguments&)",
                void (*)(DrawTextureArguments*))(AsNative<DrawTextureArguments>(args));
}

void PlimoEngine::DescribeGUIDrawTexture(brenic::Describer<GUI>& d)
{
    d.Method("get_color", &GUI::get_color);
    d.Method("get_blendMaterial", &GUI::get_blendMaterial);
    d.Method("get_blitMaterial", &GUI::get_blitMaterial);
    d.Method("get_roundedRectMaterial", &GUI::get_roundedRectMaterial);
    // The overloads share one registered name, so the cast to an exact signature is what selects
    // the function.
    d.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>)>(&GUI::DrawTexture));
    d.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, ScaleMode)>(&GUI::DrawTexture));
    d.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, ScaleMode, bool)>(&GUI::DrawTexture));
    d.Method("DrawTexture", static_cast<void (*)(Rect, Ref<Texture>, ScaleMode, bool, float)>(&GUI::DrawTexture));
    d.Method("DrawTexture",
             static_cast<void (*)(Rect, Ref<Texture>, ScaleMode, bool, float, Color, float, float)>(&GUI::DrawTexture));
    d.Method("CalculateScaledTextureRects", &GUI::CalculateScaledTextureRects);
}

PLIMO_DESCRIBE_ENUM(PlimoEngine::ScaleMode, kPlimoEngineImage, "PlimoEngine", "ScaleMode")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Internal_DrawTextureArguments, kPlimoEngineImage, "PlimoEngine",
                          "Internal_DrawTextureArguments")
{
    using A = PlimoEngine::Internal_DrawTextureArguments;
    // Every field is listed, including the borders and pass that the drawing code above leaves at
    // 0.
    d.Field("screenRect", &A::screenRect);
    d.Field("sourceRect", &A::sourceRect);
    d.Field("leftBorder", &A::leftBorder);
    d.Field("rightBorder", &A::rightBorder);
    d.Field("topBorder", &A::topBorder);
    d.Field("bottomBorder", &A::bottomBorder);
    d.Field("color", &A::color);
    d.Field("borderWidth", &A::borderWidth);
    d.Field("cornerRadius", &A::cornerRadius);
    d.Field("pass", &A::pass);
    d.Field("texture", &A::texture);
    d.Field("material", &A::material);
}
