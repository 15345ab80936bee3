/*
 * Checks which look a GUI style picks and what it draws, by catching the quads on their way out
 * and comparing them with worked numbers. The fixture installs RecordQuad as the texture drawing
 * function, so a call to a style's drawing methods appends its quads to s_Drawn in drawing order,
 * and the cases read them back by index. Text leaves no quad there: it goes to the fixture's
 * FixedAdvanceText, whose characters are 7 wide and 14 high. Display state 0, the drawing
 * function, the text module and the default font are shared by the whole process, so TearDown has
 * to put back what a case changed. One case also runs on a device that records view matrices, and
 * the last one tests the rectangle helpers without the fixture.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIClipStack.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/PlayerLoop/Tests/GUIStyleTestSupport.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

using TextRendering::Font;

namespace
{
// One GUI quad as the drawing routine received it, with the clip rectangle in force.
struct DrawnQuad
{
    Rectf rect;
    Texture* texture;
    Rectf source;
    // Order is left, right, top, bottom, the order of RecordQuad's parameters.
    int borders[4];
    ColorRGBA8 color;
    Material* material;
    int pass;
    // Kept with each quad because the style puts the clip back before it returns, so a test could
    // not read it afterwards.
    Rectf clip;
};
// Shared by all cases: SetUp empties it, and a case that draws more than once clears it in between
// so that indices start at 0 again.
std::vector<DrawnQuad> s_Drawn;

// Has to match GUITextureDrawFunction. The three unnamed floats are accepted but not recorded, so
// no case can check them.
void RecordQuad(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top,
                int bottom, ColorRGBA8 color, float, float, float, Material* material, int pass)
{
    s_Drawn.push_back(
        {rect, texture, source, {left, right, top, bottom}, color, material, pass, GetCurrentGUIClipRect()});
}

// Uses EXPECT, not ASSERT, so one wrong rectangle reports all four of its numbers.
void ExpectDrawnRect(const Rectf& r, float x, float y, float w, float h, const char* label = "")
{
    EXPECT_FLOAT_EQ(r.x, x) << label;
    EXPECT_FLOAT_EQ(r.y, y) << label;
    EXPECT_FLOAT_EQ(r.width, w) << label;
    EXPECT_FLOAT_EQ(r.height, h) << label;
}

// Gives each case a repaint event, a default font, a text module with fixed metrics and eight
// distinct textures, all on display 0.
class GUIStyleDraw : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Drawn.clear();
        // Solid rectangles are drawn with the built-in white texture.
        GenerateBuiltinTextures();
        // The previous function is kept so that TearDown can reinstall it.
        m_Previous = SetGUITextureDrawFunction(&RecordQuad);
        m_Font =
            static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
        // If the font fails to load, the rest of SetUp and the test body are skipped, but TearDown
        // still runs.
        ASSERT_TRUE(m_Font->LoadFromFile(PLIMO_DEJAVU_SANS_FONT, 14));
        SetGUIDefaultFont(m_Font->GetInstanceID());
        SetITextRendering(&m_Text);
        for (Texture2D*& texture : m_Textures)
            texture = MakeTestTexture(8, 8);
        DisplayGUIState& state = GetGUIState(0);
        m_Event.type = InputEvent::kRepaint;
        // Lies inside the (10, 10, 10, 10) rectangle that the tooltip case draws its control in.
        m_Event.mousePosition = Vector2f(15.0f, 15.0f);
        SetStateEvent(state, &m_Event);
        // Large enough to hold every rectangle drawn here, so only a case that narrows it, or a
        // style that clips, changes the clip.
        state.clip.visibleRect = Rectf(0.0f, 0.0f, 1000.0f, 1000.0f);
        state.clip.mouseInsideClip = 1;
    }
    void TearDown() override
    {
        SetGUITextureDrawFunction(m_Previous);
        // The module is a member of the fixture, so the global pointer to it must go before the
        // fixture does.
        SetITextRendering(nullptr);
        SetGUIDefaultFont(0);
        DisplayGUIState& state = GetGUIState(0);
        // The state points at m_Event, which ends with the fixture.
        SetStateEvent(state, nullptr);
        // From here on, each field that some case changes gets its neutral value back; a case that
        // touches a new field of the state needs a line here too.
        state.color = state.contentColor = state.backgroundColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        state.enabled = 1;
        state.mouseUsed = 0;
        state.keyboardControl = 0;
        state.interaction->hotControl = 0;
        state.interaction->hoverAllowed = 1;
        state.clip.mouseInsideClip = 0;
        state.EndGUI();
        ++state.guiDepth;
        for (Texture2D* texture : m_Textures)
            Object::DestroyAndFree(texture);
        Object::DestroyAndFree(m_Font);
        // The GUI's materials and clip texture are made again by the next case.
        Object::DestroyAndFree(GetGUITextureClipMaterial());
        Object::DestroyAndFree(GetGUITextClipMaterial());
        Object::DestroyAndFree(GetGUIClipTexture());
        ResetGUIResources();
    }
    DisplayGUIState& State() { return GetGUIState(0); }
    // Styles and contents refer to textures by instance ID, while a recorded quad holds the
    // pointer. Hence cases set Texture(i) but compare with m_Textures[i].
    int32_t Texture(int i) const { return m_Textures[i]->GetInstanceID(); }

    GUITextureDrawFunction m_Previous = nullptr;
    // Keeps the last text and settings it was asked for, which is how the cases check text.
    FixedAdvanceText m_Text;
    Font* m_Font = nullptr;
    // One texture for each style state, so a quad's texture tells which state was drawn.
    // StateSelection indexes this by state, so kStateCount must not exceed 8.
    Texture2D* m_Textures[8] = {};
    InputEvent m_Event{0};
};
} // namespace

TEST_F(GUIStyleDraw, StateSelection)
{
    // Backgrounds on every state but hover; index of the state expected by its field.
    GUIStyle style;
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        style.GetState(i).m_Background = i == 1 ? 0 : Texture(i);
    struct Case
    {
        const char* label;
        bool enabled, hover, active, on, focus;
        const GUIStyleState* expected;
    };
    // Together the rows fix the order for an "on" control: active with hover, then focused, then
    // hover, then on-normal. With all four flags set the result is m_OnActive; without active it
    // is m_OnFocused. Disabling drops hover, active and focus but keeps "on", so it ends at
    // m_OnNormal or m_Normal.
    const Case cases[] = {
        {"normal", true, false, false, false, false, &style.m_Normal},
        {"hover without a background shows normal", true, true, false, false, false, &style.m_Normal},
        {"active needs hover", true, false, true, false, false, &style.m_Normal},
        {"hover and active", true, true, true, false, false, &style.m_Active},
        {"keyboard focus", true, false, false, false, true, &style.m_Focused},
        {"disabled never focused", false, true, true, false, true, &style.m_Normal},
        {"on", true, false, false, true, false, &style.m_OnNormal},
        {"on hover", true, true, false, true, false, &style.m_OnHover},
        {"on focused wins over hover", true, true, false, true, true, &style.m_OnFocused},
        {"on active", true, true, true, true, true, &style.m_OnActive},
        {"on, disabled", false, true, true, true, true, &style.m_OnNormal},
    };
    for (const Case& c : cases)
    {
        State().enabled = c.enabled ? 1 : 0;
        // Compares addresses, so two states with equal contents cannot be mistaken for each other.
        EXPECT_EQ(&style.SelectState(State(), c.hover, c.active, c.on, c.focus), c.expected) << c.label;
    }
    // On without an on-normal background falls back to normal.
    style.m_OnNormal.m_Background = 0;
    State().enabled = 1;
    EXPECT_EQ(&style.SelectState(State(), false, false, true, false), &style.m_Normal);
    // Focused without a background takes the hover look when that has one.
    style.m_Hover.m_Background = Texture(1);
    style.m_Focused.m_Background = 0;
    // Hover is passed as false, so m_Hover can only be reached through the focus fallback.
    EXPECT_EQ(&style.SelectState(State(), false, false, false, true), &style.m_Hover);
}

TEST_F(GUIStyleDraw, BackgroundAndContentColoursBordersAndHalfAlphaWhenDisabled)
{
    GUIStyle style;
    style.m_Normal.m_Background = Texture(0);
    style.m_Hover.m_Background = Texture(1);
    // The four values differ here and in the overflow below, so two swapped sides would show up in
    // the results.
    style.m_Border = {1, 2, 3, 4};
    style.m_Overflow = {5, 6, 7, 8};
    // Position 2 shows the image only.
    style.m_ImagePosition = 2;
    State().backgroundColor = ColorRGBA(1.0f, 0.5f, 1.0f, 1.0f);
    State().contentColor = ColorRGBA(0.0f, 1.0f, 1.0f, 1.0f);
    OwnedContent content("", "", Texture(2));
    style.Draw(State(), Rectf(10.0f, 20.0f, 30.0f, 40.0f), content.content, true, false, false, false);
    ASSERT_EQ(s_Drawn.size(), 2u);
    const DrawnQuad& background = s_Drawn[0];
    EXPECT_EQ(background.texture, m_Textures[1]);
    // The overflow (left 5, right 6, top 7, bottom 8) grows the rectangle outwards: x 10 - 5, y 20
    // - 7, width 30 + 5 + 6, height 40 + 7 + 8.
    ExpectDrawnRect(background.rect, 5.0f, 13.0f, 41.0f, 55.0f);
    ExpectDrawnRect(background.source, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(std::vector<int>(background.borders, background.borders + 4), (std::vector<int>{1, 2, 3, 4}));
    // The background takes backgroundColor and not contentColor; 0.5 * 255 = 127.5 rounds to 128.
    EXPECT_EQ(background.color, ColorRGBA8(255, 128, 255, 255));
    EXPECT_EQ(background.material, GetGUITextureClipMaterial());
    EXPECT_EQ(background.pass, -1);
    const DrawnQuad& image = s_Drawn[1];
    EXPECT_EQ(image.texture, m_Textures[2]);
    // The image keeps its own 8 x 8 size at the corner of the rectangle passed in; the overflow
    // does not move it.
    ExpectDrawnRect(image.rect, 10.0f, 20.0f, 8.0f, 8.0f);
    EXPECT_EQ(image.color, ColorRGBA8(0, 255, 255, 255));

    // Disabled: half alpha on both, and the normal look although hovered.
    s_Drawn.clear();
    State().enabled = 0;
    style.Draw(State(), Rectf(10.0f, 20.0f, 30.0f, 40.0f), content.content, true, false, false, false);
    ASSERT_EQ(s_Drawn.size(), 2u);
    EXPECT_EQ(s_Drawn[0].texture, m_Textures[0]);
    // Only alpha is halved, 255 to 128; the green of 128 comes from backgroundColor as before.
    EXPECT_EQ(s_Drawn[0].color, ColorRGBA8(255, 128, 255, 128));
    EXPECT_EQ(s_Drawn[1].color, ColorRGBA8(0, 255, 255, 128));

    // Hover is only shown while the GUI allows it; fixed sizes replace the drawn size.
    s_Drawn.clear();
    State().enabled = 1;
    State().interaction->hoverAllowed = 0;
    style.m_FixedWidth = 12.0f;
    style.Draw(State(), Rectf(10.0f, 20.0f, 30.0f, 40.0f), content.content, true, false, false, false);
    EXPECT_EQ(s_Drawn[0].texture, m_Textures[0]);
    // The overflow is added to the fixed width: 12 + 5 + 6 = 23. The height has no fixed value and
    // stays 55.
    ExpectDrawnRect(s_Drawn[0].rect, 5.0f, 13.0f, 23.0f, 55.0f);
}

TEST_F(GUIStyleDraw, TextClippingToTheContentRectangle)
{
    GUIStyle style;
    style.m_TextClipping = 1;
    style.m_Padding = {2, 2, 2, 2};
    style.m_ContentOffset = Vector2f(1.0f, 0.0f);
    style.m_ClipOffset = Vector2f(0.0f, 3.0f);
    style.m_ImagePosition = 1;
    // The image above 10 characters (70 wide) in a 50 x 16 content rectangle: fitted into the 2 pixels
    // the text leaves, it is drawn, and the content is clipped as it is wider than the rectangle.
    OwnedContent content("0123456789", "", Texture(0));
    style.Draw(State(), Rectf(10.0f, 10.0f, 54.0f, 20.0f), content.content, false, false, false, false);
    ASSERT_EQ(s_Drawn.size(), 1u);
    // The text takes 14 of the 16 pixels of height, so the 8 x 8 image shrinks to 2 x 2. It is
    // centred over the 70 wide text: 12 + (70 - 2) / 2 = 46, and the content offset adds 1.
    ExpectDrawnRect(s_Drawn[0].rect, 47.0f, 12.0f, 2.0f, 2.0f);
    // The content rectangle is (12, 12, 50, 16) after padding. The content offset moves the clip 1
    // right and the clip offset 3 down; the image above is not moved by the clip offset.
    ExpectDrawnRect(s_Drawn[0].clip, 13.0f, 15.0f, 50.0f, 16.0f);
    EXPECT_EQ(m_Text.lastText, "0123456789");
    // The clip set for the content is undone before Draw returns, so controls drawn later are not
    // cut by it.
    ExpectDrawnRect(GetCurrentGUIClipRect(), 0.0f, 0.0f, 1000.0f, 1000.0f);

    // The visible part empty: neither text nor image is drawn.
    s_Drawn.clear();
    // Does not overlap the content rectangle at all, so the clip comes out empty.
    State().clip.visibleRect = Rectf(500.0f, 500.0f, 10.0f, 10.0f);
    style.Draw(State(), Rectf(10.0f, 10.0f, 54.0f, 20.0f), content.content, false, false, false, false);
    EXPECT_TRUE(s_Drawn.empty());
    State().clip.visibleRect = Rectf(0.0f, 0.0f, 1000.0f, 1000.0f);
}

TEST_F(GUIStyleDraw, ControlsUnderTheMouseMarkItUsedAndRecordTooltips)
{
    GUIStyle style;
    style.m_Normal.m_Background = Texture(0);
    style.m_Hover.m_Background = Texture(1);
    style.m_Active.m_Background = Texture(2);
    style.m_Focused.m_Background = Texture(3);
    OwnedContent content("", "tip");
    const Rectf inside(10.0f, 10.0f, 10.0f, 10.0f);
    struct Case
    {
        const char* label;
        // IDs: the control holding the mouse, the one with keyboard focus and the one being drawn.
        // 0 in the first two means none.
        int32_t hot, keyboard, id;
        bool mouseInsideClip;
        // Index into m_Textures of the expected background: 0 normal, 1 hover, 2 active, 3
        // focused.
        int texture;
        bool used, mouseTip, keyboardTip;
    };
    // A control held by another ID (9 against 5) loses its hover look, yet still marks the mouse
    // used and records its tooltip. Keyboard focus records the keyboard tooltip even with the
    // mouse outside the clip.
    const Case cases[] = {
        {"hovered during a repaint", 0, 0, 5, true, 1, true, true, false},
        {"held by this control", 5, 0, 5, true, 2, true, true, false},
        {"held by another", 9, 0, 5, true, 0, true, true, false},
        {"mouse outside the clip", 0, 0, 5, false, 0, false, false, false},
        {"keyboard focus", 0, 5, 5, false, 3, false, false, true},
    };
    for (const Case& c : cases)
    {
        s_Drawn.clear();
        DisplayGUIState& state = State();
        // Run before each row so that a tooltip recorded by one row is not seen by the next;
        // TearDown uses the same pair.
        state.EndGUI();
        ++state.guiDepth;
        // Otherwise the 1 left by the first rows would fail the rows that expect 0.
        state.mouseUsed = 0;
        state.interaction->hotControl = c.hot;
        state.keyboardControl = c.keyboard;
        state.clip.mouseInsideClip = c.mouseInsideClip ? 1 : 0;
        style.DrawWithControlID(state, inside, content.content, c.id, false);
        ASSERT_FALSE(s_Drawn.empty()) << c.label;
        EXPECT_EQ(s_Drawn[0].texture, m_Textures[c.texture]) << c.label;
        EXPECT_EQ(state.mouseUsed, c.used ? 1 : 0) << c.label;
        EXPECT_EQ(state.mouseTooltip != nullptr, c.mouseTip) << c.label;
        EXPECT_EQ(state.keyboardTooltip != nullptr, c.keyboardTip) << c.label;
    }
}

TEST_F(GUIStyleDraw, SelectionCursorAndCompositionUnderline)
{
    GUIStyle style;
    style.m_Padding = {2, 2, 2, 2};
    const float K = style.GetLineHeight();
    ASSERT_GT(K, 0.0f);
    // The state's alpha multiplies the cursor and selection colours, which is why both are
    // expected with alpha 128.
    State().color = ColorRGBA(1.0f, 1.0f, 1.0f, 0.5f);
    const ColorRGBA cursor(1.0f, 0.0f, 0.0f, 1.0f), selection(0.0f, 0.0f, 1.0f, 1.0f);
    // The newline is character 3, so index 6 falls on the second line after "de", at x 12 + 2 * 7
    // = 26.
    OwnedContent content("abc\ndefg");
    const Rectf r(10.0f, 10.0f, 100.0f, 40.0f);
    // Characters 7 wide, lines 14 high, from the padded corner (12, 12).
    auto select = [&](bool composition, int32_t first, int32_t last, bool focus = true)
    {
        s_Drawn.clear();
        style.DrawWithTextSelection(State(), r, content.content, false, false, false, focus, composition,
                                    first, last, cursor, selection);
    };

    select(false, 1, 3);
    ASSERT_EQ(s_Drawn.size(), 1u);
    // From 12 + 7 = 19 to 12 + 21 = 33 is 14 wide; a selection is drawn one pixel wider.
    ExpectDrawnRect(s_Drawn[0].rect, 19.0f, 12.0f, 15.0f, K, "one line");
    EXPECT_EQ(s_Drawn[0].texture, GetWhiteTexture());
    EXPECT_EQ(s_Drawn[0].color, ColorRGBA8(0, 0, 255, 128));

    // The ends are given in reverse and must be put in order: the selection still runs from index
    // 2 on the first line to index 6 on the second.
    select(false, 6, 2);
    ASSERT_EQ(s_Drawn.size(), 3u);
    // The first line is filled from index 2 to the right edge of the padded rectangle, 10 + 100 -
    // 2 = 108.
    ExpectDrawnRect(s_Drawn[0].rect, 26.0f, 12.0f, 108.0f - 26.0f, K, "first line");
    // Covers the full 96 pixels of content width and runs from the foot of the first strip, 12 +
    // K, to the top of the last at 26.
    ExpectDrawnRect(s_Drawn[1].rect, 12.0f, 12.0f + K, 96.0f, 14.0f - K, "between");
    ExpectDrawnRect(s_Drawn[2].rect, 12.0f, 26.0f, 15.0f, K, "last line");

    // Equal ends mean no selection: a cursor one pixel wide is drawn instead, in the cursor
    // colour.
    select(false, 3, 3);
    ASSERT_EQ(s_Drawn.size(), 1u);
    ExpectDrawnRect(s_Drawn[0].rect, 33.0f, 12.0f, 1.0f, K, "cursor");
    EXPECT_EQ(s_Drawn[0].color, ColorRGBA8(255, 0, 0, 128));

    // Without keyboard focus only the content is drawn (here: nothing but text).
    select(false, 1, 3, false);
    EXPECT_TRUE(s_Drawn.empty());

    // The composition underline from 1 to 6, then the cursor at 6.
    select(true, 1, 6);
    // Never thinner than a pixel: the 3% only counts once K is above 33.
    const float thickness = std::max(K * 0.03f, 1.0f);
    // Puts the lower edge of the underline at 95% of the line height.
    const float drop = K * 0.95f - thickness;
    ASSERT_EQ(s_Drawn.size(), 3u);
    ExpectDrawnRect(s_Drawn[0].rect, 19.0f, 12.0f + drop, 108.0f - 19.0f + 1.0f, thickness,
                    "underline, first line");
    // The underline moves down by its own step, the line height rounded up, and not by the text
    // module's 14. The cursor below does use the module's position, y 26.
    ExpectDrawnRect(s_Drawn[1].rect, 12.0f, 12.0f + std::ceil(K) + drop, 26.0f - 12.0f + 1.0f, thickness,
                    "underline, last");
    ExpectDrawnRect(s_Drawn[2].rect, 26.0f, 26.0f, 1.0f, K, "cursor after the composition");

    // A cursor after the last character at the right edge is drawn a pixel to the left.
    OwnedContent narrow("abcd");
    s_Drawn.clear();
    style.DrawWithTextSelection(State(), Rectf(10.0f, 10.0f, 30.0f, 40.0f), narrow.content, false, false,
                                false, true, false, 4, 4, cursor, selection);
    ASSERT_EQ(s_Drawn.size(), 1u);
    // Four characters end at 12 + 28 = 40, which is also the right edge 10 + 30, so the cursor
    // moves back to 39.
    EXPECT_FLOAT_EQ(s_Drawn[0].rect.x, 12.0f + 28.0f - 1.0f);
    s_Drawn.clear();
    style.DrawCursor(State(), r, content.content, 5, cursor);
    ASSERT_EQ(s_Drawn.size(), 1u);
    // Index 5 is one character into the second line: x 12 + 7, y 12 + 14.
    ExpectDrawnRect(s_Drawn[0].rect, 19.0f, 26.0f, 1.0f, K, "cursor drawn on its own");

    // Disabled: neither selection nor cursor.
    State().enabled = 0;
    select(false, 1, 3);
    style.DrawCursor(State(), r, content.content, 1, cursor);
    EXPECT_TRUE(s_Drawn.empty());
}

// Without a font the line height is 0: the underline would never leave its first line.
TEST_F(GUIStyleDraw, NoUnderlineWithoutALineHeight)
{
    SetGUIDefaultFont(0);
    GUIStyle style;
    OwnedContent content("ab\ncd");
    LogCapture capture;
    // Indices 0 and 4 are on different lines, so an underline would have to step down by the line
    // height to reach its end.
    style.DrawWithTextSelection(State(), Rectf(0.0f, 0.0f, 100.0f, 40.0f), content.content, false, false,
                                false, true, true, 0, 4, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f),
                                ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    // Only the cursor at the end of the composition, zero high.
    ASSERT_EQ(s_Drawn.size(), 1u);
    EXPECT_EQ(s_Drawn[0].rect.height, 0.0f);
}

// The test program has no GUI shaders, so only the colour can be read back from the text material.
TEST_F(GUIStyleDraw, TextMaterialIsWhite)
{
    m_Font->SetTexture(m_Textures[4]);
    GUIStyle style;
    OwnedContent content("abc");
    style.Draw(State(), Rectf(0.0f, 0.0f, 100.0f, 40.0f), content.content, false, false, false, false);
    Material* text = GetGUITextClipMaterial();
    // White although the text itself is black, as the request checked below shows.
    EXPECT_EQ(text->GetColor(FastPropertyName::IDFromString("_Color")), ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    // Drawing only reads the font's texture and must not replace it.
    EXPECT_EQ(m_Font->GetTexture(), m_Textures[4]);
    // The text colour travels in the request, not the material.
    EXPECT_EQ(m_Text.lastSettings.color, ColorRGBA8(0, 0, 0, 255));
    // A null texture is reported by the drawing routine.
    LogCapture capture;
    DrawGUITexture(Rectf(0.0f, 0.0f, 1.0f, 1.0f), nullptr, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0,
                   ColorRGBA8(255, 255, 255, 255), 1.0f, 0.0f, 0.0f, text, -1);
    EXPECT_TRUE(capture.Contains("DrawGUITexture: texture is null", kLogModeError));
}

namespace
{
// Remembers every view matrix it is given.
class ViewRecordingDevice final : public NullGfxDevice
{
public:
    void SetViewMatrix(const Matrix4x4f& view) override
    {
        // Records first, then passes the matrix on, so that GetViewMatrix on the base class still
        // returns the current one.
        views.push_back(view);
        NullGfxDevice::SetViewMatrix(view);
    }
    std::vector<Matrix4x4f> views;
};

GfxDevice* MakeViewRecordingDevice(int)
{
    return PLIMO_NEW(ViewRecordingDevice, kMemGfxDevice)();
}
} // namespace

// Text is drawn from its anchor point: the view matrix moves there for the text and is put back.
TEST_F(GUIStyleDraw, TextMovesTheViewToItsAnchorAndRestoresIt)
{
    CreateJobSystemQueue();
    // Has to be set before CreateGfxDevice, which builds the device through it; the cast below is
    // valid only because this factory made the device.
    SetGfxDeviceFactory(&MakeViewRecordingDevice);
    SetSelectedRenderingAPI(3);
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    ViewRecordingDevice& device = static_cast<ViewRecordingDevice&>(*GetUncheckedGfxDevice());
    Matrix4x4f before;
    before.SetIdentity();
    // The view and world matrices get offsets of 7 and 3 so that putting them back can be told
    // from resetting them to identity.
    before.Get(0, 3) = 7.0f;
    device.SetViewMatrix(before);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(1, 3) = 3.0f;
    device.SetWorldMatrix(world);
    // Drops the view set by the test itself, leaving only those set while drawing.
    device.views.clear();

    GUIStyle style;
    style.m_Alignment = 4;
    OwnedContent content("abcd");
    // The drawn rectangle snaps to (10, 20, 101, 40), the centred 28 x 14 text to (47, 33): its anchor is
    // the middle of its top edge.
    style.Draw(State(), Rectf(10.0f, 20.0f, 100.6f, 40.0f), content.content, false, false, false, false);
    // One view for the text and one to put the old view back.
    ASSERT_EQ(device.views.size(), 2u);
    // 47 + 28 / 2 = 61. It replaces the earlier view and is not added to its offset of 7.
    EXPECT_FLOAT_EQ(device.views[0].Get(0, 3), 61.0f);
    EXPECT_FLOAT_EQ(device.views[0].Get(1, 3), 33.0f);
    EXPECT_FLOAT_EQ(device.GetViewMatrix().Get(0, 3), 7.0f);
    EXPECT_FLOAT_EQ(device.GetWorldMatrix().Get(1, 3), 3.0f);

    // Undoes the setup in reverse; the reference to the device is dead after this, so every check
    // on it comes before.
    DestroyGfxDevice();
    SetGfxDeviceFactory(nullptr);
    SetSelectedRenderingAPI(0);
    DestroyJobSystemQueue();
}

TEST(GUIDrawingHelpers, PixelSnapAndIntersection)
{
    SetGUIDrawingScale(1.0f);
    // The edges are rounded, not the size: left 1.4 to 1 and right 11.6 to 12 give a width of 11,
    // where rounding 10.2 would give 10.
    const Rectf snapped = PixelSnapRect(Rectf(1.4f, 2.6f, 10.2f, 3.3f));
    ExpectDrawnRect(snapped, 1.0f, 3.0f, 11.0f, 3.0f);
    EXPECT_EQ(PixelSnapPoint(Vector2f(0.49f, -0.6f)), Vector2f(0.0f, -1.0f));
    SetGUIDrawingScale(2.0f);
    // At scale 2 points snap to half units: 1.3 * 2 = 2.6 rounds to 3, giving 1.5, and 1.2 * 2 =
    // 2.4 rounds to 2, giving 1.
    EXPECT_EQ(PixelSnapPoint(Vector2f(1.3f, 1.2f)), Vector2f(1.5f, 1.0f));
    // The scale is global, so it goes back to 1 for the tests that follow.
    SetGUIDrawingScale(1.0f);
    Rectf r(0.0f, 0.0f, 10.0f, 10.0f);
    IntersectRect(r, Rectf(5.0f, -5.0f, 10.0f, 10.0f));
    ExpectDrawnRect(r, 5.0f, 0.0f, 5.0f, 5.0f);
    // Rectangles that do not meet give a width and height of exactly 0, never negative ones.
    IntersectRect(r, Rectf(100.0f, 100.0f, 1.0f, 1.0f));
    EXPECT_EQ(r.width, 0.0f);
    EXPECT_EQ(r.height, 0.0f);
}
