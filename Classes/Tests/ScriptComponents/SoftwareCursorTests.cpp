/*
 * Runs a managed script's OnGUI through whole player frames while a recording function stands in
 * for the GUI texture draw. Each step publishes one touch, runs a frame and compares the single
 * recorded rectangle with the touch. The recorder and the test share s_Draws, and the draw
 * function is global, so the test puts the previous one back at the end.
 */
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Touch/TouchTable.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Textures/Base/Texture.h"

#include <gtest/gtest.h>

#include <vector>

// A game's software cursor: each frame its OnGUI draws a texture centred on the pointer, which touches
// move. Through the player's frames, the draws follow the touches and nothing is said.

namespace CursorCases
{
class SoftwareCursor : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SoftwareCursor, PlimoEngine::MonoBehaviour)
public:
    // OnGUI uses the texture without a check, so this has to have run before the first GUI pass.
    void Start() { cursor = PlimoEngine::Texture2D::New(32, 16); }
    void OnGUI()
    {
        namespace PE = PlimoEngine;
        const PE::Vector2 pointer = PE::Event::get_current()->get_mousePosition();
        const float width = static_cast<float>(cursor->get_width());
        const float height = static_cast<float>(cursor->get_height());
        // The rectangle starts half a texture up and left of the pointer: a pointer at x 40 with a
        // width of 32 gives a left edge of 24.
        PE::GUI::DrawTexture(PE::Rect::New(pointer.x - width / 2.0f, pointer.y - height / 2.0f, width, height),
                             cursor);
    }

    brenic::Ref<PlimoEngine::Texture2D> cursor;
};
} // namespace CursorCases

PLIMO_DESCRIBE(CursorCases::SoftwareCursor, kScriptComponentTestImage, "CursorCases", "SoftwareCursor")
{
    d.Field("cursor", &CursorCases::SoftwareCursor::cursor);
}

namespace
{
struct CursorDraw
{
    Rectf rect;
    Texture* texture;
    Material* material;
};
std::vector<CursorDraw> s_Draws;

// The parameters have to match the draw function type; the unnamed ones are ignored. Nothing is
// drawn while this is installed.
void RecordDraw(const Rectf& rect, Texture* texture, const Rectf&, int, int, int, int, ColorRGBA8, float, float,
                float, Material* material, int)
{
    s_Draws.push_back({rect, texture, material});
}
} // namespace

TEST(SoftwareCursor, EachFrameDrawsTheTextureCentredOnThePointer)
{
    s_Draws.clear();
    const GUITextureDrawFunction previous = SetGUITextureDrawFunction(&RecordDraw);
    GameObject& object = NewGameObject("Cursor");
    AddScript(object, brenic::ClassOf<CursorCases::SoftwareCursor>());
    LogCapture capture;

    const float screenHeight = static_cast<float>(GetScreenManager().GetHeight());
    // Covers a fractional position, a touch that stays in place for a frame, and the corner, where
    // the rectangle starts at x -16.
    const float path[][2] = {{40.0f, 30.0f}, {41.5f, 60.0f}, {300.0f, 200.0f}, {300.0f, 200.0f}, {0.0f, 0.0f}};
    TouchRecord touch{};
    touch.tapCount = 1;
    Texture* drawn = nullptr;
    for (size_t i = 0; i < std::size(path); ++i)
    {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        touch.position[0] = path[i][0];
        touch.position[1] = path[i][1];
        touch.phase = i == 0 ? kTouchBegan : kTouchMoved;
        PublishTouches(&touch, 1);
        // Cleared just before the frame, so the count below covers this frame alone.
        s_Draws.clear();
        RunFrames(1);
        // One draw per frame, from the repaint pass, through the GUI's blending material.
        ASSERT_EQ(s_Draws.size(), 1u);
        const CursorDraw& draw = s_Draws[0];
        EXPECT_FLOAT_EQ(draw.rect.x + draw.rect.width / 2.0f, path[i][0]);
        // Touches measure y from the bottom and the GUI from the top. On a screen 480 high, a
        // touch at y 30 gives a centre at 450.
        EXPECT_FLOAT_EQ(draw.rect.y + draw.rect.height / 2.0f, screenHeight - path[i][1]);
        EXPECT_EQ(draw.rect.width, 32.0f);
        EXPECT_EQ(draw.rect.height, 16.0f);
        EXPECT_EQ(draw.material, GetGUITextureClipMaterial());
        ASSERT_NE(draw.texture, nullptr);
        // The same texture every frame.
        EXPECT_EQ(draw.texture, drawn != nullptr ? drawn : draw.texture);
        drawn = draw.texture;
    }
    // Withdraws the touch and lets a frame take that in, so later tests do not start with a finger
    // down.
    PublishTouches(nullptr, 0);
    RunFrames(1);
    for (const LogCapture::Entry& entry : capture.Entries())
        ADD_FAILURE() << "logged: " << entry.message;

    SetGUITextureDrawFunction(previous);
    DestroyImmediate(&object);
}
