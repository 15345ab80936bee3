#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/ManagedGUITestSupport.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIDrawTexture.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Base/Texture.h"

#include <gtest/gtest.h>

#include <vector>

// GUI code drawing textures: only in the repaint pass, the image placed by its scale mode, the GUI
// material chosen by blending and rounding, and the record the engine draws from.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace
{
struct DrawnTexture
{
    Rectf rect;
    Rectf source;
    Texture* texture;
    int borders[4];
    ColorRGBA8 color;
    float scale;
    float borderWidth;
    float cornerRadius;
    Material* material;
    int pass;
};

std::vector<DrawnTexture> s_Drawn;

void RecordDraw(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top, int bottom,
                ColorRGBA8 color, float scale, float borderWidth, float cornerRadius, Material* material, int pass)
{
    s_Drawn.push_back({rect, source, texture, {left, right, top, bottom}, color, scale, borderWidth, cornerRadius,
                       material, pass});
}

// A pass of display 0 with the given event type, the draws recorded instead of reaching the device.
struct DrawPass : ManagedGUIStaticsReset
{
    explicit DrawPass(int32_t type)
    {
        s_Drawn.clear();
        m_Previous = SetGUITextureDrawFunction(&RecordDraw);
        PE::Event::Internal_MakeMasterEventCurrent(0);
        static_cast<InputEvent*>(PE::Event::get_current()->m_Native)->type = type;
        GetGUIState(0).guiDepth = 1;
    }
    ~DrawPass()
    {
        SetGUITextureDrawFunction(m_Previous);
        GetGUIState(0).color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    }
    GUITextureDrawFunction m_Previous;
};

Texture* Native(Ref<PE::Texture> texture)
{
    return Scripting::GetNativeObject<Texture>(texture.GetObject());
}

void ExpectRect(const Rectf& actual, const PE::Rect& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

PE::Rect R(float x, float y, float w, float h)
{
    return PE::Rect::New(x, y, w, h);
}
} // namespace

TEST(ManagedGUIDrawTexture, OnlyTheRepaintPassDrawsOrWarns)
{
    Ref<PE::Texture2D> texture = PE::Texture2D::New(4, 4);
    {
        // Layout and other events: nothing drawn, nothing said, not even for a missing image.
        DrawPass pass(8);
        LogCapture capture;
        PE::GUI::DrawTexture(R(0, 0, 10, 10), texture);
        PE::GUI::DrawTexture(R(0, 0, 10, 10), nullptr);
        EXPECT_TRUE(s_Drawn.empty());
        EXPECT_TRUE(capture.Entries().empty());
    }
    {
        DrawPass pass(7);
        LogCapture capture;
        PE::GUI::DrawTexture(R(0, 0, 10, 10), nullptr);
        EXPECT_TRUE(s_Drawn.empty());
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].message, "GUI.DrawTexture: texture is null");
        EXPECT_NE(capture.Entries()[0].mode & kLogModeWarning, 0);
        // A destroyed image is null too.
        Ref<PE::Texture2D> gone = PE::Texture2D::New(4, 4);
        PE::Object::DestroyImmediate(gone);
        PE::GUI::DrawTexture(R(0, 0, 10, 10), gone);
        EXPECT_TRUE(s_Drawn.empty());
        EXPECT_EQ(capture.Entries().size(), 2u);
    }
    // Outside a pass the check raises before anything else.
    ManagedGUIStaticsReset reset;
    EXPECT_EQ(RaisedBy([&] { PE::GUI::DrawTexture(R(0, 0, 10, 10), texture); }).type, "System.ArgumentException");
    PE::Object::DestroyImmediate(texture);
}

TEST(ManagedGUIDrawTexture, ScaleModesPlaceTheImage)
{
    const struct
    {
        int32_t width, height;
        int32_t mode;
        PE::Rect screen, source;
    } cases[] = {
        // Wider image than the square: fit leaves bands above and below, crop takes the middle.
        {200, 100, 0, R(0, 0, 100, 100), R(0, 0, 1, 1)},
        {200, 100, 1, R(0, 0, 100, 100), R(0.25f, 0, 0.5f, 1)},
        {200, 100, 2, R(0, 25, 100, 50), R(0, 0, 1, 1)},
        // Taller image: the other branch.
        {100, 200, 1, R(0, 0, 100, 100), R(0, 0.25f, 1, 0.5f)},
        {100, 200, 2, R(25, 0, 50, 100), R(0, 0, 1, 1)},
        // Equal aspects take the second branch with a scale of 1.
        {64, 64, 1, R(0, 0, 100, 100), R(0, 0, 1, 1)},
        {64, 64, 2, R(0, 0, 100, 100), R(0, 0, 1, 1)},
        // An unknown mode still draws, with both rectangles zero.
        {200, 100, 3, R(0, 0, 0, 0), R(0, 0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
        DrawPass pass(7);
        Ref<PE::Texture2D> texture = PE::Texture2D::New(c.width, c.height);
        PE::GUI::DrawTexture(R(0, 0, 100, 100), texture, static_cast<PE::ScaleMode>(c.mode));
        ASSERT_EQ(s_Drawn.size(), 1u);
        ExpectRect(s_Drawn[0].rect, c.screen, "screen");
        ExpectRect(s_Drawn[0].source, c.source, "source");
        EXPECT_EQ(s_Drawn[0].texture, Native(texture));
        PE::Object::DestroyImmediate(texture);
    }

    // A given aspect wins over the image's; an unknown mode leaves the caller's rectangles alone.
    DrawPass pass(7);
    Ref<PE::Texture2D> square = PE::Texture2D::New(8, 8);
    PE::GUI::DrawTexture(R(10, 20, 100, 100), square, PE::ScaleMode::ScaleToFit, true, 2.0f);
    ASSERT_EQ(s_Drawn.size(), 1u);
    ExpectRect(s_Drawn[0].rect, R(10, 45, 100, 50), "given aspect");
    PE::Rect screen = R(1, 2, 3, 4);
    PE::Rect source = R(5, 6, 7, 8);
    EXPECT_FALSE(PE::GUI::CalculateScaledTextureRects(R(0, 0, 10, 10), static_cast<PE::ScaleMode>(7), 1.0f, screen,
                                                      source));
    EXPECT_EQ(screen.width, 3.0f);
    EXPECT_EQ(source.height, 8.0f);
    PE::Object::DestroyImmediate(square);
}

TEST(ManagedGUIDrawTexture, TheMaterialFollowsBlendingAndRounding)
{
    Ref<PE::Texture2D> texture = PE::Texture2D::New(16, 8);
    Material* blend = GetGUITextureClipMaterial();
    Material* blit = GetGUITextureBlitMaterial();
    Material* rounded = GetGUIRoundedRectMaterial();
    const float tiny = 1e-39f; // below the float epsilon the GUI compares against
    const struct
    {
        bool alphaBlend;
        float borderWidth, cornerRadius;
        Material* material;
    } cases[] = {
        {true, 0, 0, blend},         {false, 0, 0, blit},   {false, 1.5f, 0, rounded}, {true, 0, 4.0f, rounded},
        {false, tiny, tiny, blit},   {true, -2.0f, 0, blend},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.alphaBlend << " " << c.borderWidth << " " << c.cornerRadius);
        DrawPass pass(7);
        const PE::Color color{0.0f, 0.5f, 1.0f, 0.25f};
        PE::GUI::DrawTexture(R(0, 0, 10, 10), texture, PE::ScaleMode::StretchToFill, c.alphaBlend, 0.0f, color,
                             c.borderWidth, c.cornerRadius);
        ASSERT_EQ(s_Drawn.size(), 1u);
        const DrawnTexture& drawn = s_Drawn[0];
        EXPECT_EQ(drawn.material, c.material);
        // The rest of the record as the engine receives it.
        EXPECT_EQ(drawn.borderWidth, c.borderWidth);
        EXPECT_EQ(drawn.cornerRadius, c.cornerRadius);
        EXPECT_EQ(drawn.color, ColorRGBA8(0, 127, 255, 63));
        EXPECT_EQ(drawn.scale, 1.0f);
        EXPECT_EQ(drawn.pass, 0);
        for (int border : drawn.borders)
            EXPECT_EQ(border, 0);
    }

    // The short forms blend with the GUI's colour.
    DrawPass pass(7);
    GetGUIState(0).color = ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f);
    PE::GUI::DrawTexture(R(0, 0, 10, 10), texture);
    ASSERT_EQ(s_Drawn.size(), 1u);
    EXPECT_EQ(s_Drawn[0].material, blend);
    EXPECT_EQ(s_Drawn[0].color, ColorRGBA8(255, 0, 0, 255));
    PE::Object::DestroyImmediate(texture);
}

// The engine's side takes the record as it is: references resolved, a missing texture reported by the
// drawing itself, every other field handed on.
TEST(ManagedGUIDrawTexture, TheBindingHandsTheRecordOn)
{
    DrawPass pass(7);
    Ref<PE::Texture2D> texture = PE::Texture2D::New(8, 8);
    PE::Internal_DrawTextureArguments args{};
    args.screenRect = R(1, 2, 3, 4);
    args.sourceRect = R(0.5f, 0.25f, 0.5f, 0.75f);
    args.leftBorder = 1;
    args.rightBorder = 2;
    args.topBorder = 3;
    args.bottomBorder = 4;
    args.color = PE::Color32::New(9, 8, 7, 6);
    args.borderWidth = 2.5f;
    args.cornerRadius = 3.5f;
    args.pass = 1;
    args.texture = texture;
    args.material = PE::GUI::get_blitMaterial();
    PE::Graphics::Internal_DrawTexture(args);
    ASSERT_EQ(s_Drawn.size(), 1u);
    const DrawnTexture& drawn = s_Drawn[0];
    ExpectRect(drawn.rect, args.screenRect, "screen");
    ExpectRect(drawn.source, args.sourceRect, "source");
    EXPECT_EQ(drawn.borders[0], 1);
    EXPECT_EQ(drawn.borders[3], 4);
    EXPECT_EQ(drawn.color, ColorRGBA8(9, 8, 7, 6));
    EXPECT_EQ(drawn.borderWidth, 2.5f);
    EXPECT_EQ(drawn.cornerRadius, 3.5f);
    EXPECT_EQ(drawn.pass, 1);
    EXPECT_EQ(drawn.texture, Native(texture));
    EXPECT_EQ(drawn.material, GetGUITextureBlitMaterial());

    // No material stays none; no texture is the drawing's own error.
    args.material = nullptr;
    PE::Graphics::Internal_DrawTexture(args);
    ASSERT_EQ(s_Drawn.size(), 2u);
    EXPECT_EQ(s_Drawn[1].material, nullptr);
    LogCapture capture;
    args.texture = nullptr;
    PE::Graphics::Internal_DrawTexture(args);
    EXPECT_EQ(s_Drawn.size(), 2u);
    EXPECT_TRUE(capture.Contains("DrawGUITexture: texture is null", kLogModeError));
    PE::Object::DestroyImmediate(texture);
}
